// The simulation rate: match passes of the game logic on the recording platform
// with its log off, one core, the human idle or both sides pressing keys at random.
#include <benchmark/benchmark.h>

#include <random>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/recording/recording.h"
#include "tests/support/game_test.h"

namespace {

constexpr int kEndlessPoints = 1 << 30;  // the benchmark's matches never end
constexpr unsigned kSeed = 7;

// One pass as the main loop makes it; the recording platform's clock stands in for the wait.
void Pass() { RunFramePass(); }

void StartMatch(int scene) {
  rec::Reset();
  ResetGameGlobals();
  rec::SetLogging(false);
  rec::SeedRand(kSeed);
  DxLib_Init();
  SetDrawScreen(kBackScreen);
  LoadAssets();
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
  WinPoints = kEndlessPoints;
  TwoPlayerMode = scene == Match2PScene;
  Player1Character = 1;
  Player2Character = 2;
  ResetRally();
  CurrentScene = scene;
}

void BM_MatchFrames(benchmark::State& state) {
  const int scene = int(state.range(0));
  const bool keys = state.range(1) != 0;
  StartMatch(scene);
  std::mt19937 chance(kSeed);
  const int pressable[] = {KeyLeft, KeyRight, KeyUp, KeyZ, KeyD, KeyG, KeyR, KeySemicolon, KeyComma};
  for (auto _ : state) {
    if (keys) rec::SetKey(pressable[chance() % 9], chance() % 2 == 0);
    Pass();
    if (CurrentScene != scene) CurrentScene = scene;  // nothing leaves the match here but a pause key
  }
  state.counters["frames_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["points"] = LeftScore + RightScore;
}

}  // namespace

BENCHMARK(BM_MatchFrames)
    ->ArgNames({"scene", "keys"})
    ->Args({Match1PScene, 0})
    ->Args({Match1PScene, 1})
    ->Args({Match2PScene, 1});

BENCHMARK_MAIN();
