// Start-up's loading through the real platform, headless: LoadAssets itself, then
// until every image and sound is ready to use, and the memory the data tree takes.
// Run in the staged game folder: bench/load_bench GAME_DIR [benchmark flags].
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "match/match.h"
#include "platform/decode_budget.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "shell/shell.h"

namespace {

long ResidentKb() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

std::vector<GraphicHandle> EveryImage() {
  std::vector<GraphicHandle> all;
  auto add = [&all](const GraphicHandle* cells, int n) { all.insert(all.end(), cells, cells + n); };
  for (const CharacterSheet& sheet : CharacterSheets) add(sheet, kSheetCells);
  add(Ball.cells, 12);
  add(DigitCells, 10);
  add(MenuButtonCells, 5);
  add(CursorCells, 6);
  add(YesNoCells, 2);
  add(WinLoseCells, 2);
  add(PlayerWinCells, 2);
  add(LevelCells, 3);
  add(StageTitleCells, 4);
  add(VsPortraitCells, 10);
  add(KeyConfigButtonCells, 7);
  add(OptionButtonCells, 6);
  add(OnOffCells, 2);
  add(WindowModeCells, 2);
  add(WinPointCells, 3);
  for (GraphicHandle h : {MenuBackground, LevelSelectBackground, PlayerSelectBackground, HelpBackground,
                          CourtBackground, CreditBackground, VsIntroBackground, OptionBackground,
                          KeyConfigBackground, VsMarkImage, RetryImage, PauseImage, NetImage, MatchPointImage,
                          ParaImage, VsBandImage1, VsBandImage2, SaveButtonImage})
    all.push_back(h);
  return all;
}

std::vector<SoundHandle> EverySound() {
  return {MusicSlots[0], MusicSlots[1], MusicSlots[2], MusicSlots[3], StartSound, HitSound, JumpSound,
          AttackSound,   MissSound,     SelectSound,   OkSound,       CancelSound, PauseSound, VsSound};
}

// Every handle put to a first use, which waits for whatever is still decoding.
void UseEverything() {
  int w = 0, h = 0;
  for (GraphicHandle g : EveryImage()) GetGraphSize(g, &w, &h);
  for (SoundHandle s : EverySound()) benchmark::DoNotOptimize(platform_testing::SoundLengthFrames(s));
}

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// One repetition: the platform opened, the data tree loaded and used, the platform closed.
void BM_LoadAssets(benchmark::State& state) {
  for (auto _ : state) {
    DxLib_Init();
    SetDrawScreen(kBackScreen);
    const auto start = std::chrono::steady_clock::now();
    LoadAssets();
    const auto loaded = std::chrono::steady_clock::now();
    UseEverything();
    const auto ready = std::chrono::steady_clock::now();
    state.SetIterationTime(Ms(ready - start) / 1000);
    state.counters["call_ms"] = Ms(loaded - start);
    state.counters["ready_ms"] = Ms(ready - start);
    state.counters["rss_mb"] = double(ResidentKb()) / 1024;
    size_t frames = 0;  // of the sounds held decoded whole; streamed music is held compressed
    for (SoundHandle s : EverySound())
      if (!platform_testing::SoundIsStreamed(s)) frames += platform_testing::SoundLengthFrames(s);
    state.counters["sound_mb"] = double(frames) * 4 / (1 << 20);
    state.counters["budget_mb"] = double(platform_budget::DecodedInUse()) / (1 << 20);
    DxLib_End();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || chdir(argv[1]) != 0) {
    std::fprintf(stderr, "usage: %s GAME_DIR [benchmark flags]\n", argv[0]);
    return 2;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_testing::SetHeadless(true);
  benchmark::RegisterBenchmark("headless/load_assets", BM_LoadAssets)
      ->Iterations(1)
      ->UseManualTime()
      ->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
