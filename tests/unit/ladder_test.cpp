// Whole runs of the program with scripted input: the 1P ladder of level 0 to its
// ending, a 2P match retried from its result, and options saved at exit.
#include <functional>
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr int kPassLimit = 30000;  // far beyond any road here; stops a run that went astray

// The play state at the first pass of each scene the run went through.
struct Visit {
  int scene, stage, left, right, cpu;
  bool operator==(const Visit&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Visit& v) {
  return os << "{scene " << v.scene << " stage " << v.stage << " score " << v.left << ":"
            << v.right << " cpu " << v.cpu << "}";
}

std::vector<int> ScenesOf(const std::vector<Visit>& visits) {
  std::vector<int> out;
  for (const Visit& v : visits) out.push_back(v.scene);
  return out;
}

const char* kSettings =
    "5\r\n1\r\n1\r\n1\r\n"
    "3\r\n0\r\n1\r\n2\r\n4\r\n5\r\n6\r\n"
    "3\r\n0\r\n1\r\n2\r\n4\r\n5\r\n6\r\n\r\n";

class LadderTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    dir_.Write("setting/myset.dat", kSettings);
    path_ = dir_.Path("setting/myset.dat");
    SettingsPath = path_.c_str();
    // Every answer 0: each serve goes to the right side and the computer
    // neither dashes, jumps nor swings, so the left side wins every point.
    rec::QueueRand(std::vector<int>(200000, 0));
    rec::OnMovie([this](const std::string& path) { movies_.push_back(path); });
  }

  // Runs the program. Each pass, before its handler, `input` sets the keys and
  // joypads for the scene about to run; it returns false to close the window.
  void Run(std::function<bool(int pass, int scene)> input) {
    rec::OnPass([this, input](int pass) {
      rec::ClearLog();
      if (pass == 1) return;  // the loading screen's
      if (visits_.empty() || visits_.back().scene != CurrentScene)
        visits_.push_back({CurrentScene, Stage, LeftScore, RightScore, CpuCharacter});
      rec::ReleaseAll();
      if (pass > kPassLimit || !input(pass, CurrentScene)) rec::CloseWindow();
    });
    WinMain(nullptr, nullptr, nullptr, 0);
  }

  int VisitsOf(int scene) const {
    int n = 0;
    for (const Visit& v : visits_) n += v.scene == scene;
    return n;
  }

  // A press every other pass, so each one is new.
  static bool PressFrame(int pass) { return pass % 2 == 0; }

  TempDir dir_;
  std::string path_;
  std::vector<Visit> visits_;
  std::vector<std::string> movies_;
};

TEST_F(LadderTest, OnePlayerLadderOfLevelZeroToItsEndingAndBack) {
  Run([&](int pass, int scene) {
    if (scene == TitleScene && VisitsOf(EndingScene) > 0) return false;
    bool menu = scene == TitleScene || scene == LevelSelectScene ||
                scene == PlayerSelect1PScene || scene == WinScene;
    if (menu && PressFrame(pass)) rec::SetKey(KeyReturn, true);
    return true;
  });
  const std::vector<Visit> want = {
      {TitleScene, 1, 0, 0, 0},   {LevelSelectScene, 1, 0, 0, 0}, {PlayerSelect1PScene, 1, 0, 0, 0},
      {VsIntroScene, 1, 0, 0, 0}, {Match1PScene, 1, 0, 0, 0},     {WinScene, 1, 5, 0, 0},
      {VsIntroScene, 2, 0, 0, 1}, {Match1PScene, 2, 0, 0, 1},     {WinScene, 2, 5, 0, 1},
      {VsIntroScene, 3, 0, 0, 2}, {Match1PScene, 3, 0, 0, 2},     {WinScene, 3, 5, 0, 2},
      {EndingScene, 4, 0, 0, 2},  {TitleScene, 1, 0, 0, 0},
  };
  EXPECT_EQ(visits_, want);
  EXPECT_EQ(movies_, (std::vector<std::string>{"./dat/movie/logo.wmv", "./dat/movie/ending.wmv"}));
  EXPECT_EQ(Level, 0);
}

TEST_F(LadderTest, TwoPlayerMatchEndsOnTheResultAndIsRetried) {
  Run([&](int pass, int scene) {
    if (VisitsOf(Match2PScene) == 2) return false;  // the retried match has begun
    if (!PressFrame(pass)) return true;
    if (scene == TitleScene) rec::SetKey(TitleCursor == 0 ? KeyDown : KeyReturn, true);
    if (scene == PlayerSelect2PScene) {
      rec::SetKey(KeyZ, true);      // the left player's hit key confirms
      rec::SetKey(KeyComma, true);  // and the right player's
    }
    if (scene == Result2PScene) rec::SetKey(KeyReturn, true);  // retry, the first answer
    return true;
  });
  const std::vector<int> want = {TitleScene, PlayerSelect2PScene, VsIntroScene, Match2PScene,
                                 Result2PScene, VsIntroScene, Match2PScene};
  ASSERT_EQ(ScenesOf(visits_), want);
  EXPECT_EQ(visits_[4].left, 5) << "the left side reached the win points";
  const Visit& retried = visits_[6];
  EXPECT_EQ(retried.left, 0);
  EXPECT_EQ(retried.right, 0);
  EXPECT_EQ(retried.stage, 1);
  EXPECT_EQ(TwoPlayerMode, 1);
  EXPECT_EQ(CountdownDigit, 3) << "the retried match starts with its countdown";
}

TEST_F(LadderTest, OptionsAndButtonsChangedInARunReachTheFileAtExit) {
  // One entry per pass: keys, then joypad 1's mask; every entry is followed by
  // an idle pass so each press is new.
  struct Step {
    std::vector<int> keys;
    int pad1;
  };
  std::vector<Step> script = {
      {{KeyDown}, 0}, {{KeyDown}, 0}, {{KeyDown}, 0}, {{KeyReturn}, 0},  // title item 3
      {{KeyDown}, 0}, {{KeyDown}, 0}, {{KeyRight}, 0},                   // 10 win points
      {{KeyDown}, 0}, {{KeyUp}, 0}, {{KeyUp}, 0}, {{KeyRight}, 0},       // effects off
      {{KeyDown}, 0}, {{KeyDown}, 0}, {{KeyDown}, 0}, {{KeyReturn}, 0},  // joypad 1's screen
  };
  for (int bit = 8; bit <= 14; ++bit) script.push_back({{}, 1 << bit});
  script.push_back({{}, 1 << 12});                       // the new decide saves
  script.push_back({{KeyDown}, 0});                      // title item 4
  script.push_back({{KeyReturn}, 0});                    // quit
  size_t next = 0;
  Run([&](int pass, int) {
    if (next >= script.size()) return pass < 400;  // the quit ends the run before this
    if (pass % 2 == 1) return true;
    for (int k : script[next].keys) rec::SetKey(k, true);
    rec::SetPad(1, script[next].pad1);
    ++next;
    return true;
  });
  EXPECT_EQ(next, script.size());
  EXPECT_EQ(ScenesOf(visits_), (std::vector<int>{TitleScene, OptionScene, KeyConfig1Scene,
                                                 TitleScene, QuitScene}));
  EXPECT_EQ(dir_.Read("setting/myset.dat"),
            "10\r\n1\r\n0\r\n1\r\n"
            "8\r\n11\r\n9\r\n10\r\n12\r\n13\r\n14\r\n"
            "3\r\n0\r\n1\r\n2\r\n4\r\n5\r\n6\r\n\r\n");
}

}  // namespace
