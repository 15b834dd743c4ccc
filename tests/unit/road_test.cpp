// The whole road from the title into the first frame of a match, through the
// real dispatch with keys and buttons scripted frame by frame, as a player goes.
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

constexpr int32_t kButtons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 11};  // the shipped settings

// One press on the road: a keyboard key, or a joypad action of pad 1.
struct Press {
  int key;            // 0: none
  PadAction action;   // used when key is 0
  std::vector<int> held = {};  // keys held down through the press
};

Press Key(int key, std::vector<int> held = {}) { return {key, PadUp, std::move(held)}; }
Press Pad(PadAction a) { return {0, a}; }

class RoadTest : public GameTest {
 protected:
  void SetUp() override { FreshStart(); }

  // A fresh platform and the state start-up leaves after loading, built as the
  // entry point builds it.
  void FreshStart() {
    rec::Reset();
    ResetGameGlobals();
    WinPoints = 10;
    MusicOn = 1;
    SoundOn = 1;
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = kButtons[a];
    LoadAssets();
    ResetPlayState();
    AdvanceStage();
    InitCpuPresets();
    CurrentScene = TitleScene;
    rec::ClearLog();
  }

  // One pass of the main loop, without the window and pacing steps.
  void Frame() {
    UpdateKeyCounters();
    UpdatePadCounters();
    SceneTable[CurrentScene]();
    ++FrameCount;
  }

  // Down for two frames, so the scene a press opens sees it still held and must
  // not act on it again; then up for a frame.
  void Tap(const Press& p) {
    Hold(p);
    Frame();
    Frame();
    rec::ReleaseAll();
    Frame();
  }

  void Hold(const Press& p) {
    for (int k : p.held) rec::SetKey(k, true);
    if (p.key)
      rec::SetKey(p.key, true);
    else
      rec::SetPad(1, 1 << kButtons[p.action]);
  }

  // Runs the intro to its end and gives the number of frames it took.
  int RunIntro() {
    int frames = 0;
    while (CurrentScene == VsIntroScene && frames < 1000) {
      Frame();
      ++frames;
    }
    return frames;
  }

  std::vector<SoundHandle> Played() { return rec::SoundsPlayed(); }

  // The first match frame shows the court and the countdown's 3 at full size.
  void ExpectFirstMatchFrame(int scene) {
    rec::ClearLog();
    Frame();
    EXPECT_EQ(CurrentScene, scene);
    EXPECT_EQ(rec::DrawsOf(CourtBackground).size(), 1u);
    auto three = rec::DrawsOf(DigitCells[3]);
    ASSERT_EQ(three.size(), 1u);
    EXPECT_EQ(three[0].iarg(0), 325);
    EXPECT_EQ(three[0].iarg(1), 200);
    EXPECT_FLOAT_EQ(three[0].arg(2), 6.0);
    EXPECT_TRUE(rec::SoundLooping(StageMusic));
    EXPECT_FALSE(rec::SoundPlaying(MenuMusic));
    EXPECT_EQ(BallLive, 0);
  }
};

TEST_F(RoadTest, OnePlayerFromTheTitleIntoTheMatch) {
  const struct {
    const char* name;
    std::vector<Press> presses;
  } roads[] = {
      {"keyboard", {Key(KeyReturn), Key(KeyDown), Key(KeyZ), Key(KeyRight), Key(KeyReturn)}},
      {"joypad 1", {Pad(PadDecide), Pad(PadDown), Pad(PadDecide), Pad(PadRight), Pad(PadDecide)}},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.name);
    FreshStart();
    Tap(road.presses[0]);
    EXPECT_EQ(CurrentScene, LevelSelectScene);
    EXPECT_EQ(TwoPlayerMode, 0);
    EXPECT_EQ(Player1Keys.left, KeyLeft);
    Tap(road.presses[1]);
    EXPECT_EQ(Level, 1);
    Tap(road.presses[2]);
    EXPECT_EQ(CurrentScene, PlayerSelect1PScene);
    Tap(road.presses[3]);
    EXPECT_EQ(Player1Character, 1);
    Hold(road.presses[4]);  // one frame, so the intro is counted from its first
    Frame();
    rec::ReleaseAll();
    ASSERT_EQ(CurrentScene, VsIntroScene);
    EXPECT_EQ(CurrentMusic, kNoMusic);
    EXPECT_EQ(Played(), (std::vector<SoundHandle>{MenuMusic, OkSound, SelectSound, OkSound, SelectSound,
                                                  OkSound}));
    rec::ClearLog();
    EXPECT_EQ(RunIntro(), 460);
    EXPECT_EQ(CurrentScene, Match1PScene);
    EXPECT_EQ(Played(), (std::vector<SoundHandle>{StartEffectMusic, VsSound}));
    EXPECT_EQ(rec::DrawsOf(VsPortraitCells[1]).size(), 460u);
    EXPECT_EQ(rec::DrawsOf(VsPortraitCells[5 + CpuCharacter]).size(), 460u);
    EXPECT_EQ(rec::DrawsOf(StageTitleCells[0]).size(), 460u);
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(CountdownDigit, 3);
    ExpectFirstMatchFrame(Match1PScene);
  }
}

TEST_F(RoadTest, TwoPlayersFromTheTitleIntoTheMatch) {
  Tap(Key(KeyDown));
  Tap(Key(KeyReturn));
  ASSERT_EQ(CurrentScene, PlayerSelect2PScene);
  EXPECT_EQ(TwoPlayerMode, 1);
  Tap(Key(KeyG));                // player 1 onto the dog
  Tap(Key(KeySemicolon));        // player 2 left from the mouse, onto the bear
  Tap(Key(KeyZ));                // player 1 ready
  EXPECT_EQ(Player1Ready, 1);
  Tap(Key(KeyG));                // ignored while ready
  EXPECT_EQ(Player1Character, 1);
  EXPECT_EQ(Player2Character, 3);
  ASSERT_EQ(CurrentScene, PlayerSelect2PScene);
  Hold(Key(KeyComma, {KeyAt}));  // player 2 decides holding the boss key
  Frame();
  rec::ReleaseAll();
  ASSERT_EQ(CurrentScene, VsIntroScene);
  EXPECT_EQ(Player2Character, 4);
  EXPECT_EQ(CurrentMusic, kNoMusic);
  rec::ClearLog();
  EXPECT_EQ(RunIntro(), 460);
  EXPECT_EQ(CurrentScene, Match2PScene);
  EXPECT_EQ(rec::DrawsOf(VsPortraitCells[1]).size(), 460u);
  EXPECT_EQ(rec::DrawsOf(VsPortraitCells[9]).size(), 460u);
  for (GraphicHandle h : StageTitleCells) EXPECT_TRUE(rec::DrawsOf(h).empty());
  ExpectFirstMatchFrame(Match2PScene);
}

}  // namespace
