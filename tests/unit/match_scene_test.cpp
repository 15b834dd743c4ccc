// The match scenes: what a frame draws and in which order, the match-point sign,
// the end of a match, pausing, and the one backdrop graphic.
#include <cstdint>
#include <string>
#include <vector>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Runs the match scenes a frame at a time from a rally set up by hand, then reads the log of
// drawing and sound calls. Pictures turns the draw calls into names in order, so a frame can be
// compared as a list. Scores, win points, hold counters and the rally clock are globals which the
// tests write directly, so tests that loop over cases set them again or call ResetRally before the
// next case.
class MatchSceneTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadAssets();
    InitCpuPresets();
    WinPoints = 5;
    SoundOn = 1;
    MusicOn = 1;
    // The two joypads pause with different numbers, so a scene that looked up one joypad's button
    // with the other's number would miss the press.
    Pad1Buttons[PadPause] = 11;
    Pad2Buttons[PadPause] = 9;
    Stage = 2;             // the dog: a sheet of its own, so each player's draw tells apart
    Player2Character = 2;  // the cat
    ResetRally();
    rec::ClearLog();
  }

  // Names the picture each draw call of this frame showed.
  static std::vector<std::string> Pictures() {
    std::vector<std::string> out;
    for (const rec::Call& c : rec::Log()) {
      if (c.op != "DrawGraph" && c.op != "DrawRotaGraph") continue;
      // The handle is the third argument of DrawGraph, but the fifth of DrawRotaGraph, after the
      // position, scale and angle.
      GraphicHandle h = c.op == "DrawGraph" ? c.iarg(2) : c.iarg(4);
      out.push_back(Name(h, c));
    }
    return out;
  }

  static std::string Name(GraphicHandle h, const rec::Call& c) {
    if (h == CourtBackground) return "court";
    if (h == NetImage) return "net";
    if (h == MatchPointImage) return "sign";
    for (GraphicHandle d : DigitCells)
      if (h == d) return c.arg(2) > 1.31 ? "countdown" : "score";
    // The first match wins, so a sheet shared by two players would always be named after player 1.
    // The characters chosen in SetUp avoid that.
    if (Owns(Player1.cells, 32, h)) return "player1";
    if (Owns(CpuPlayer.cells, 32, h)) return "cpu";
    if (Owns(Player2.cells, 32, h)) return "player2";
    if (Owns(Ball.cells, 12, h)) return "ball";
    return "other";
  }

  static bool Owns(const GraphicHandle* cells, int n, GraphicHandle h) {
    for (int i = 0; i < n; ++i)
      if (cells[i] == h) return true;
    return false;
  }

  // A count of 1 is a new press, 2 a key held on, and 0 a released key.
  static void Press(int frames) {  // counters as the hold counters would leave them
    KeyCounters[KeyEsc] = frames;
  }
};

using Names = std::vector<std::string>;

TEST_F(MatchSceneTest, FrameDrawsCourtSignCountdownThenPlayersAndBall) {
  LeftScore = 4;
  SceneMatch1P();
  EXPECT_EQ(Pictures(), (Names{"court", "net", "score", "score", "sign", "countdown",
                                  "player1", "cpu", "ball"}));
  EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{StageMusic});
  EXPECT_TRUE(rec::SoundLooping(StageMusic));

  rec::ClearLog();
  SceneMatch2P();
  EXPECT_EQ(Pictures(), (Names{"court", "net", "score", "score", "sign", "countdown",
                                  "player1", "player2", "ball"}));
  EXPECT_TRUE(rec::SoundsPlayed().empty());  // the stage music is already on
}

// The computer is updated before the ball, so it chases where the ball was.
TEST_F(MatchSceneTest, ComputerSeesTheBallBeforeItMoves) {
  CountdownActive = 0;
  BallLive = 1;
  // Had the ball moved first, it would stand at 612 when the computer chose its way, and 606 would
  // still be short of it.
  Ball.x = 602;
  Ball.y = 100;
  Ball.vx = 10;
  Ball.vy = 0;
  rec::QueueRand({0, 0, 0, 0});
  SceneMatch1P();
  EXPECT_FLOAT_EQ(CpuPlayer.x, 600.0f);  // walked to 606 toward 602, then back
  EXPECT_FLOAT_EQ(Ball.x, 612.0f);
  auto cpuDraw = rec::DrawsOf(CpuPlayer.cells[4 * WalkLeft]);
  ASSERT_EQ(cpuDraw.size(), 1u);
  EXPECT_EQ(cpuDraw[0].iarg(0), 600);
}

TEST_F(MatchSceneTest, MatchPointSignFadesWithTheRallyClock) {
  struct Case {
    int rallyFrames;
    bool drawn;
    int alpha;
  };
  // The alpha is 255 less twice the rally frames: 127 gives 255 - 254 = 1 and 149 gives 255 - 298
  // = -43. Values below zero are passed on as they are until the sign stops at frame 150.
  const std::vector<Case> cases = {{0, true, 255},  {1, true, 253},   {127, true, 1},
                                   {128, true, -1}, {149, true, -43}, {150, false, 0},
                                   {400, false, 0}};
  LeftScore = 4;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "RallyFrames " << c.rallyFrames);
    RallyFrames = c.rallyFrames;
    rec::ClearLog();
    DrawMatchPoint();
    if (!c.drawn) {
      // Once the sign is over, not even the blend mode is touched.
      EXPECT_TRUE(rec::Log().empty());
      continue;
    }
    EXPECT_EQ(rec::Ops(),
              (std::vector<std::string>{"SetDrawBlendMode", "DrawGraph", "SetDrawBlendMode"}));
    EXPECT_EQ(rec::Calls("SetDrawBlendMode")[0].iarg(1), c.alpha);
    // The blend mode has to be back at 0, or whatever is drawn next would be faded too.
    EXPECT_EQ(rec::BlendMode(), 0);
  }
}

// Played through a whole 1P match frame, down to the lowest and highest win
// points a settings file can hold (the sanitizer build stops at any overflow).
TEST_F(MatchSceneTest, MatchPointSignOverEachSideOnePointShort) {
  constexpr int kLowest = INT32_MIN, kHighest = INT32_MAX;
  struct Case {
    int left, right, winPoints;
    std::vector<int> xs;
  };
  const std::vector<Case> cases = {
      {4, 4, 5, {30, 340}},
      {4, 2, 5, {30}},
      {1, 4, 5, {340}},
      {3, 3, 5, {}},
      {9, 9, 10, {30, 340}},
      {0, 0, kLowest, {}},
      {kHighest, 0, kLowest, {}},  // one below the lowest would wrap round to the highest
      {0, kLowest, kLowest + 1, {340}},
      {kHighest - 1, 0, kHighest, {30}},
      {0, kHighest - 1, kHighest, {340}},
      {0, 0, kHighest, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " to " << c.right << " of " << c.winPoints);
    // Takes the rally back to its start, so the frame run for one case does not carry over into
    // the next.
    ResetRally();
    LeftScore = c.left;
    RightScore = c.right;
    WinPoints = c.winPoints;
    CurrentScene = Match1PScene;
    rec::ClearLog();
    SceneMatch1P();
    // The scene must stay the same even where a score is above the win points, as with 0 against
    // the lowest value.
    EXPECT_EQ(CurrentScene, Match1PScene);
    std::vector<int> xs;
    for (const rec::Call& d : rec::DrawsOf(MatchPointImage)) {
      xs.push_back(d.iarg(0));
      EXPECT_EQ(d.iarg(1), 100);
      EXPECT_EQ(d.iarg(3), 1);
    }
    EXPECT_EQ(xs, c.xs);
  }
}

TEST_F(MatchSceneTest, CourtDrawsNetAndBothScores) {
  LeftScore = 7;
  RightScore = 12;
  DrawCourt();
  auto calls = rec::Log();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[0].args, (std::vector<double>{0, 0, double(CourtBackground), 0}));
  EXPECT_EQ(calls[1].args, (std::vector<double>{310, 290, double(NetImage), 0}));
  // Each pair is a digit and its x. The 12 is drawn units first, the 2 at 535 and then the 1 at
  // 510, and the digits follow the court and the net, hence the calls from index 2 on.
  const std::vector<std::pair<int, int>> digits = {{7, 190}, {2, 535}, {1, 510}};
  for (size_t i = 0; i < digits.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rec::HandleCell(calls[2 + i].iarg(4)), digits[i].first);
    EXPECT_EQ(calls[2 + i].iarg(0), digits[i].second);
    EXPECT_EQ(calls[2 + i].iarg(1), 457);
    EXPECT_NEAR(calls[2 + i].arg(2), 1.3, 1e-6);
  }
}

// The frame that ends the match draws court, players and ball a second time,
// captures that picture and hands over; Esc in it does not pause.
TEST_F(MatchSceneTest, EndFrameDrawsTwiceCapturesAndHandsOver) {
  struct Case {
    bool twoPlayers;
    int left, right, scene;
  };
  const std::vector<Case> cases = {
      {false, 5, 3, WinScene}, {false, 2, 5, LoseScene}, {true, 5, 3, Result2PScene},
      {true, 0, 5, Result2PScene}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.twoPlayers ? "2P " : "1P ") << c.left << ":" << c.right);
    CurrentScene = c.twoPlayers ? Match2PScene : Match1PScene;
    LeftScore = c.left;
    RightScore = c.right;
    BallLive = 1;
    CountdownActive = 0;
    RallyFrames = 10;
    Press(1);
    rec::ClearLog();
    c.twoPlayers ? SceneMatch2P() : SceneMatch1P();
    const std::string right = c.twoPlayers ? "player2" : "cpu";
    // Neither sign nor countdown is expected: no side is one point short in these cases, and the
    // countdown is off.
    EXPECT_EQ(Pictures(), (Names{"court", "net", "score", "score", "player1", right, "ball",
                                    "court", "net", "score", "score", "player1", right, "ball"}));
    auto ops = rec::Ops();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "GetDrawScreenGraph");
    EXPECT_EQ(CurrentScene, c.scene);
    // The rally clock stands still in the ending frame, unlike in a frame that pauses.
    EXPECT_EQ(RallyFrames, 10);
    for (SoundHandle s : rec::SoundsPlayed()) EXPECT_NE(s, PauseSound);
  }
  // Each case clears the log, so this count covers the last case alone.
  EXPECT_EQ(rec::Count("MakeGraph"), 0);  // the first case made it; later ones reuse it
}

TEST_F(MatchSceneTest, PauseKeysOfEachMatch) {
  struct Case {
    const char* name;
    bool twoPlayers;
    int key, pad1, pad2;
    int scene;
  };
  const int pad1Pause = 1 << 11, pad2Pause = 1 << 9;
  const std::vector<Case> cases = {
      {"1P Esc", false, 1, 0, 0, Pause1PScene},
      {"1P pad 1", false, 0, pad1Pause, 0, Pause1PScene},
      {"1P pad 2 is ignored", false, 0, 0, pad2Pause, Match1PScene},
      {"1P Esc held is no press", false, 2, 0, 0, Match1PScene},
      {"2P Esc", true, 1, 0, 0, Pause2PScene},
      {"2P pad 1", true, 0, pad1Pause, 0, Pause2PScene},
      {"2P pad 2", true, 0, 0, pad2Pause, Pause2PScene},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int scene = c.twoPlayers ? Match2PScene : Match1PScene;
    CurrentScene = scene;
    Press(c.key);
    // The masks in the table serve only as yes or no here; the counter of the pause button is
    // written directly, with 1 for a new press.
    Pad1Counters[11] = c.pad1 ? 1 : 0;
    Pad2Counters[9] = c.pad2 ? 1 : 0;
    BallLive = 1;
    CountdownActive = 0;
    RallyFrames = 20;
    rec::ClearLog();
    c.twoPlayers ? SceneMatch2P() : SceneMatch1P();
    EXPECT_EQ(CurrentScene, c.scene);
    bool paused = c.scene != scene;
    EXPECT_EQ(rec::Count("GetDrawScreenGraph"), paused ? 1 : 0);
    auto sounds = rec::SoundsPlayed();
    EXPECT_EQ(!sounds.empty() && sounds.back() == PauseSound, paused);
    EXPECT_EQ(RallyFrames, 21);  // the rally clock runs in the pausing frame too
    // Undoes the live ball and the running rally clock before the next case.
    ResetRally();
  }
}

TEST_F(MatchSceneTest, PauseDuringTheCountdownKeepsTheRallyClockAtZero) {
  Press(1);
  SceneMatch1P();
  EXPECT_EQ(CurrentScene, Pause1PScene);
  EXPECT_EQ(RallyFrames, 0);
  // The countdown still advances in the frame that pauses, though the rally clock waits for its
  // end.
  EXPECT_EQ(CountdownFrames, 1);
}

TEST_F(MatchSceneTest, OneBackdropForEveryPauseAndEnd) {
  // Each round captures twice, once for a 1P pause and once for a 2P match that ends, so three
  // rounds make six captures into a graphic made once.
  for (int round = 0; round < 3; ++round) {
    Press(1);
    SceneMatch1P();
    Press(0);
    LeftScore = WinPoints;
    SceneMatch2P();
    // With the score left at the win points, the next round's 1P match would end and not pause.
    LeftScore = 0;
  }
  auto captures = rec::Calls("GetDrawScreenGraph");
  ASSERT_EQ(captures.size(), 6u);
  ASSERT_EQ(rec::Count("MakeGraph"), 1);
  EXPECT_EQ(rec::Calls("MakeGraph")[0].args, (std::vector<double>{640, 480, 0}));
  for (const rec::Call& c : captures) {
    EXPECT_EQ(c.iarg(4), BackdropGraph);
    EXPECT_EQ(c.args, (std::vector<double>{0, 0, 640, 480, double(BackdropGraph), 1}));
  }
}

}  // namespace
