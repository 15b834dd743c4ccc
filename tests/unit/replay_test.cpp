// Recorded matches played again through the real match code: the final scores,
// the scene handed over to and the motion of ball and players must all come
// out as they were recorded. A change here means the game plays differently.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/replay.h"

namespace {

namespace fs = std::filesystem;

fs::path ReplayDir() {
  if (const char* source = std::getenv("QUILLBY_SOURCE_DIR")) return fs::path(source) / "tests/replays";
  return fs::path(__FILE__).parent_path().parent_path() / "replays";
}

std::vector<fs::path> Fixtures() {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(ReplayDir(), error))
    if (entry.path().extension() == ".txt") out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

replay::Replay Load(const fs::path& path) {
  replay::Replay r;
  std::string error;
  EXPECT_TRUE(replay::Parse(ReadText(path), r, error)) << path << ": " << error;
  return r;
}

using ReplayTest = GameTest;

TEST_F(ReplayTest, EveryRecordedMatchPlaysTheSame) {
  auto fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty()) << "no replays in " << ReplayDir();
  for (const fs::path& path : fixtures) {
    SCOPED_TRACE(path.filename().string());
    replay::Replay r = Load(path);
    replay::Outcome got = replay::Play(r);
    EXPECT_EQ(got.scene, r.expected.scene);
    EXPECT_EQ(got.left, r.expected.left);
    EXPECT_EQ(got.right, r.expected.right);
    EXPECT_EQ(got.frames, r.expected.frames);
    EXPECT_EQ(got.checksum, r.expected.checksum) << "the ball or a player moved differently";
  }
}

// The net is only as good as the matches it holds: a 1P match against the
// level 2 computer and a 2P match, each played to its end.
TEST_F(ReplayTest, RecordedMatchesCoverBothModesToTheEnd) {
  bool againstLevelTwo = false, twoPlayers = false;
  for (const fs::path& path : Fixtures()) {
    SCOPED_TRACE(path.filename().string());
    replay::Replay r = Load(path);
    EXPECT_TRUE(r.expected.left == r.settings.winPoints || r.expected.right == r.settings.winPoints);
    againstLevelTwo |= !r.settings.twoPlayers && r.settings.level == 2;
    twoPlayers |= r.settings.twoPlayers;
  }
  EXPECT_TRUE(againstLevelTwo);
  EXPECT_TRUE(twoPlayers);
}

// A replay compares, it never steers: one frame of input taken away, or another
// seed, and the recorded motion no longer comes out.
TEST_F(ReplayTest, ADifferentInputOrSeedIsCaught) {
  auto fixtures = Fixtures();
  ASSERT_FALSE(fixtures.empty());
  replay::Replay r = Load(fixtures.front());
  replay::Replay otherSeed = r;
  otherSeed.settings.seed += 1;
  EXPECT_NE(replay::Play(otherSeed).checksum, r.expected.checksum);
  replay::Replay shifted = r;
  shifted.runs.front().frames += 1;
  EXPECT_NE(replay::Play(shifted).checksum, r.expected.checksum);
}

TEST_F(ReplayTest, TextFormRoundTrips) {
  replay::Replay r;
  r.settings.seed = 42;
  r.settings.twoPlayers = true;
  r.settings.level = 1;
  r.settings.stage = 3;
  r.settings.player1 = 4;
  r.settings.player2 = 2;
  r.settings.winPoints = 15;
  r.settings.soundOn = 0;
  r.settings.pad2Buttons = {9, 8, 7, 6, 5, 4, 3};
  r.runs = {{3, {{}, 0, 0}}, {1, {{KeyZ, KeyLeft}, 2, 1 << 15}}};
  r.expected = {Result2PScene, 15, 7, 4, 0xfedcba9876543210ull};
  replay::Replay back;
  std::string error;
  ASSERT_TRUE(replay::Parse(replay::Write(r, "# a comment\n"), back, error)) << error;
  EXPECT_EQ(back.settings.seed, 42u);
  EXPECT_TRUE(back.settings.twoPlayers);
  EXPECT_EQ(back.settings.stage, 3);
  EXPECT_EQ(back.settings.player1, 4);
  EXPECT_EQ(back.settings.winPoints, 15);
  EXPECT_EQ(back.settings.soundOn, 0);
  EXPECT_EQ(back.settings.pad2Buttons, r.settings.pad2Buttons);
  ASSERT_EQ(back.runs.size(), 2u);
  EXPECT_EQ(back.runs[1].frames, 1);
  EXPECT_EQ(back.runs[1].input, r.runs[1].input);
  EXPECT_EQ(back.expected, r.expected);
}

TEST_F(ReplayTest, MalformedLinesAreRefused) {
  const std::vector<std::string> texts = {
      "seed 1\nmode 3p\ninput\n",
      "seed 1\ncolour 2\ninput\n",
      "seed 1\ninput\n0 - 0 0\n",
      "seed 1\ninput\n5 44,,203 0 0\n",
      "seed 1\ninput\n5 300 0 0\n",
      "seed 1\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    replay::Replay r;
    std::string error;
    EXPECT_FALSE(replay::Parse(text, r, error));
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
