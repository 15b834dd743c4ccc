// The work of one main-loop pass in every scene (messages, clear, counters, handler,
// readout, present) through the real platform: headless by default, on a real
// window when QUILLBY_BENCH_WINDOW is set (run it under an X server).
// Run in the staged game folder: bench/scene_bench GAME_DIR [benchmark flags].
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "match/match.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "screens/screens.h"
#include "shell/shell.h"

namespace {

constexpr unsigned kSeed = 2024;
constexpr int kEndlessPoints = 1 << 30;   // the benchmark's matches never end
constexpr int kVsIntroLastFrame = 455;    // restarted before it hands over to the match
constexpr int kRallyFrames = 45;          // a match measured with the ball in flight

int g_passes = 600;  // per repetition; QUILLBY_BENCH_PASSES changes it

struct Scene {
  const char* name;
  int id;
  void (*prepare)();
};

// One pass as the main loop makes it, without its wait.
void Pass() { RunFramePass(); }

void StartOver() {
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
  WinPoints = kEndlessPoints;
  FpsValue = 0;
  FpsFrameIndex = 0;
}

void RunScene(int id, int passes) {
  CurrentScene = id;
  for (int i = 0; i < passes; ++i) Pass();
}

void NoPreparation() {}
void PrepareSelect2P() { TwoPlayerMode = 1; }
void PrepareVsIntro() { ResetVsIntro(); }
void PrepareMatch1P() {
  Player1Character = 1;
  ResetRally();
  RunScene(Match1PScene, kRallyFrames);
}
void PrepareMatch2P() {
  TwoPlayerMode = 1;
  Player2Character = 3;
  ResetRally();
  RunScene(Match2PScene, kRallyFrames);
}
void PrepareWinOrLose() {
  PrepareMatch1P();
  CaptureBackdrop();
}
void PrepareResult2P() {
  PrepareMatch2P();
  CaptureBackdrop();
}

const Scene kScenes[] = {
    {"title", TitleScene, NoPreparation},
    {"level_select", LevelSelectScene, NoPreparation},
    {"select_1p", PlayerSelect1PScene, NoPreparation},
    {"select_2p", PlayerSelect2PScene, PrepareSelect2P},
    {"vs_intro", VsIntroScene, PrepareVsIntro},
    {"match_1p", Match1PScene, PrepareMatch1P},
    {"match_2p", Match2PScene, PrepareMatch2P},
    {"win", WinScene, PrepareWinOrLose},
    {"lose", LoseScene, PrepareWinOrLose},
    {"result_2p", Result2PScene, PrepareResult2P},
    {"pause_1p", Pause1PScene, PrepareWinOrLose},
    {"pause_2p", Pause2PScene, PrepareResult2P},
    {"help", HelpScene, NoPreparation},
    {"option", OptionScene, NoPreparation},
    {"key_config_1", KeyConfig1Scene, NoPreparation},
    {"key_config_2", KeyConfig2Scene, NoPreparation},
    {"credits", CreditsScene, NoPreparation},
};

void Prepare(const Scene& scene) {
  StartOver();
  platform_testing::SeedRand(kSeed);
  scene.prepare();
  CurrentScene = scene.id;
}

// The scene must stay itself: the intro is restarted before it ends, any scene
// that left is prepared again.
bool KeepScene(const Scene& scene) {
  if (CurrentScene == scene.id && !(scene.id == VsIntroScene && VsIntroFrame >= kVsIntroLastFrame)) return true;
  Prepare(scene);
  return false;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// One repetition: g_passes passes, each timed; a pass that held the pause after a
// point (its scores changed) is the game's designed wait and is set apart.
void BM_Pass(benchmark::State& state, const Scene* scene) {
  Prepare(*scene);
  for (auto _ : state) {
    std::vector<double> ms;
    int pauses = 0;
    while (int(ms.size()) < g_passes) {
      const int points = LeftScore + RightScore;
      const auto start = std::chrono::steady_clock::now();
      Pass();
      const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
      const bool kept = KeepScene(*scene);
      if (LeftScore + RightScore != points) ++pauses;
      else if (kept) ms.push_back(took);
    }
    double total = 0;
    for (double v : ms) total += v;
    state.SetIterationTime(total / 1000 / double(ms.size()));
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
    state.counters["max_ms"] = Percentile(ms, 1.0);
    state.counters["pauses"] = pauses;
  }
}

double Smallest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Largest(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: %s GAME_DIR [benchmark flags]\n", argv[0]);
    return 2;
  }
  if (const char* passes = std::getenv("QUILLBY_BENCH_PASSES")) g_passes = std::max(10, std::atoi(passes));
  const bool window = std::getenv("QUILLBY_BENCH_WINDOW") != nullptr;
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_testing::SetHeadless(!window);
  ReadSettings();
  ChangeWindowMode(1);
  if (DxLib_Init() != 0) return 1;
  SetDrawScreen(kBackScreen);
  LoadAssets();
  const std::string mode = window ? "window/" : "headless/";
  for (const Scene& scene : kScenes)
    benchmark::RegisterBenchmark((mode + scene.name).c_str(), BM_Pass, &scene)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond)
        ->ComputeStatistics("min", Smallest)
        ->ComputeStatistics("max", Largest);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DxLib_End();
  return 0;
}
