// Every file of the staged data tree, cut short at many points and with bits
// flipped thousands of times, loaded, drawn and played through the real
// platform headless: each damaged file loads within its limits or fails like a
// missing one, and nothing crashes, leaks or reads out of bounds (the sanitizer
// build runs this too). The sweep is deterministic; QUILLBY_SWEEP_SCALE
// multiplies its size for a longer run.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<char>;

constexpr int kShards = 8;  // the tree is swept in this many tests, which ctest runs side by side
constexpr int kMaxImageSide = 4096;
constexpr size_t kMaxSoundFrames = (size_t(64) << 20) / 4;  // 64 MiB of 16-bit stereo
constexpr int kLoadsPerPlatform = 120;  // the platform is restarted after this many, freeing their memory

// How hard each kind of file is swept: movies decode whole at every try, so fewer.
struct Effort {
  int cuts;   // truncation points, spread over the file
  int flips;  // single bit flips at random places
};
constexpr Effort kImageEffort = {24, 96};
constexpr Effort kSoundEffort = {24, 96};
constexpr Effort kMovieEffort = {12, 24};

// Movies are paced by SDL's clock; in this program that clock leaps ahead at
// every look, so a damaged movie plays as fast as it decodes.
Uint64 gFakeMs = 0;
constexpr Uint64 kLeapMs = 40;

int Scale() {
  const char* v = std::getenv("QUILLBY_SWEEP_SCALE");
  return v ? std::max(1, std::atoi(v)) : 1;
}

Bytes ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const Bytes& bytes, size_t size) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(size));
}

// The data files in a fixed order, so every shard takes the same ones each run.
std::vector<fs::path> DataFiles() {
  std::vector<fs::path> files;
  const char* stage = std::getenv("QUILLBY_STAGE_DIR");
  if (!stage || !fs::exists(fs::path(stage) / "dat")) return files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(stage) / "dat"))
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

enum class Kind { Image, Sound, Movie, Other };

Kind KindOf(const fs::path& p) {
  const std::string ext = p.extension().string();
  if (ext == ".png") return Kind::Image;
  if (ext == ".wav" || ext == ".ogg") return Kind::Sound;
  if (ext == ".wmv") return Kind::Movie;
  return Kind::Other;
}

// One damaged file through the loader of its kind, then drawn or played.
void LoadImage(const std::string& path) {
  GraphicHandle h = LoadGraph(path.c_str(), 0);
  int w = 0, hgt = 0;
  GetGraphSize(h, &w, &hgt);
  EXPECT_TRUE(w >= 0 && hgt >= 0 && w <= kMaxImageSide && hgt <= kMaxImageSide) << w << "x" << hgt;
  DrawGraph(0, 0, h, 1);
  DrawRotaGraph(320, 240, 0.7, 1.0, h, 1, 0);
  GraphicHandle cells[6] = {};
  if (LoadDivGraph(path.c_str(), 6, 2, 3, 16, 16, cells, 0) == 0)
    for (GraphicHandle c : cells) DrawGraph(10, 10, c, 1);
}

void LoadSound(const std::string& path) {
  SoundHandle h = LoadSoundMem(path.c_str(), 3, -1);
  EXPECT_LE(platform_testing::SoundLengthFrames(h), kMaxSoundFrames);
  PlaySoundMem(h, kPlayOnce, 1);
  int16_t mixed[2 * 256];
  platform_testing::MixForTest(mixed, 256);
  StopSoundMem(h);
}

void LoadMovie(const std::string& path) { PlayMovie(path.c_str(), 1, kPlayOnce); }

void Load(Kind kind, const std::string& path) {
  if (kind == Kind::Image) LoadImage(path);
  if (kind == Kind::Sound) LoadSound(path);
  if (kind == Kind::Movie) LoadMovie(path);
}

Effort EffortFor(Kind kind) {
  Effort e = kind == Kind::Image ? kImageEffort : kind == Kind::Sound ? kSoundEffort : kMovieEffort;
  return {e.cuts * Scale(), e.flips * Scale()};
}

class CorruptionSweepTest : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { StartPlatform(); }
  void TearDown() override { DxLib_End(); }

  void StartPlatform() {
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
    SetDrawScreen(kBackScreen);
  }

  // Every so many loads the platform starts afresh, so kept handles do not pile up.
  void Count() {
    if (++loads_ % kLoadsPerPlatform != 0) return;
    DxLib_End();
    StartPlatform();
  }

  // The file cut short at evenly spread points, the empty file included.
  void SweepCuts(Kind kind, const Bytes& bytes, int cuts) {
    for (int i = 0; i < cuts; ++i) {
      size_t size = bytes.size() * size_t(i) / size_t(cuts);
      SCOPED_TRACE("cut to " + std::to_string(size) + " bytes");
      WriteBytes(damaged_, bytes, size);
      Load(kind, damaged_);
      Count();
    }
  }

  // One bit flipped at a time; half of the flips land in the first 4 KiB,
  // where the headers that the limits guard are.
  void SweepFlips(Kind kind, Bytes bytes, int flips, std::mt19937& rng) {
    for (int i = 0; i < flips && !bytes.empty(); ++i) {
      size_t span = i % 2 == 0 ? std::min<size_t>(bytes.size(), 4096) : bytes.size();
      size_t at = std::uniform_int_distribution<size_t>(0, span - 1)(rng);
      char bit = char(1 << std::uniform_int_distribution<int>(0, 7)(rng));
      SCOPED_TRACE("bit flipped at byte " + std::to_string(at));
      bytes[at] ^= bit;
      WriteBytes(damaged_, bytes, bytes.size());
      Load(kind, damaged_);
      bytes[at] ^= bit;
      Count();
    }
  }

  TempDir dir_;
  std::string damaged_;
  int loads_ = 0;
};

TEST_P(CorruptionSweepTest, DamagedDataFilesLoadWithinLimitsOrFailCleanly) {
  const std::vector<fs::path> files = DataFiles();
  if (files.empty()) GTEST_SKIP() << "no staged data tree in QUILLBY_STAGE_DIR";
  int swept = 0;
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    const fs::path& file = files[i];
    const Kind kind = KindOf(file);
    if (kind == Kind::Other) continue;
    SCOPED_TRACE(file.string());
    damaged_ = dir_.Path("damaged" + file.extension().string());
    const Bytes bytes = ReadBytes(file);
    std::mt19937 rng(static_cast<unsigned>(i) * 7919u + 1u);
    const Effort effort = EffortFor(kind);
    SweepCuts(kind, bytes, effort.cuts);
    SweepFlips(kind, bytes, effort.flips, rng);
    ++swept;
  }
  std::printf("shard %d: %d files, %d damaged loads\n", GetParam(), swept, loads_);
}

INSTANTIATE_TEST_SUITE_P(Shards, CorruptionSweepTest, ::testing::Range(0, kShards));

}  // namespace

// The platform's calls resolve to these before SDL's own.
extern "C" Uint64 SDL_GetTicks64(void) { return gFakeMs += kLeapMs; }
extern "C" Uint32 SDL_GetTicks(void) { return Uint32(gFakeMs += kLeapMs); }
extern "C" void SDL_Delay(Uint32 ms) { gFakeMs += ms; }
