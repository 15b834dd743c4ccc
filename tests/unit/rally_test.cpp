// The rally reset, the 3-2-1 countdown and the stage advance.
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// These tests drive the rally code through shared globals and check what it leaves in them and in
// the log of recorded calls. A test sets the globals, calls the reset or the stage advance, then
// steps the countdown one frame per call. The reset has to come before the countdown, since it
// loads the digit, scale and alpha that the frames count down. SetUp gives stage 1 with sound on,
// and tests overwrite what they need afterwards.
class RallyTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadAssets();
    InitCpuPresets();
    Stage = 1;
    SoundOn = 1;
  }
};

// What one countdown frame drew: the digit, its blend alpha and its scale.
struct DigitShown {
  int digit;
  int alpha;
  double scale;
};

// Clears the log first, so the result describes this frame alone. The first blend call carries the
// digit's alpha, as a later one ends the blending. Without a blend call, or with any number of
// draws but one, all fields are -1, which matches no row of the expected table.
DigitShown CountdownFrame() {
  rec::ClearLog();
  UpdateCountdown();
  auto blends = rec::Calls("SetDrawBlendMode");
  auto draws = rec::Calls("DrawRotaGraph");
  if (blends.empty() || draws.size() != 1) return {-1, -1, -1};
  return {rec::HandleCell(draws[0].iarg(4)), blends[0].iarg(1), draws[0].arg(2)};
}

TEST_F(RallyTest, ResetPutsEverythingAtTheStartOfARally) {
  // The countdown and ball values start away from what the reset must give, so a skipped
  // assignment shows up. The scores and the stage must survive it.
  Level = 2;
  Stage = 4;
  LeftScore = 3;
  RightScore = 4;
  RallyFrames = 99;
  BallLive = 1;
  CountdownActive = 0;
  CountdownDigit = 0;
  CountdownScale = 1;
  CountdownAlpha = 7;
  CpuPlayer.x = 400;
  rec::QueueRand({1});  // the serve's draw, taken after the opponent is chosen
  ResetRally();
  EXPECT_EQ(RallyFrames, 0);
  EXPECT_EQ(BallLive, 0);
  EXPECT_EQ(CountdownActive, 1);
  EXPECT_EQ(CountdownDigit, 3);
  EXPECT_EQ(CountdownFrames, 0);
  EXPECT_FLOAT_EQ(CountdownX, 300.0f);
  EXPECT_FLOAT_EQ(CountdownY, 200.0f);
  EXPECT_FLOAT_EQ(CountdownScale, 6.0f);
  EXPECT_EQ(CountdownAlpha, 255);
  EXPECT_EQ(CpuCharacter, 4);
  EXPECT_FLOAT_EQ(CpuPlayer.x, 600.0f);
  EXPECT_FLOAT_EQ(Player1.x, 50.0f);
  EXPECT_FLOAT_EQ(Player2.x, 600.0f);
  EXPECT_FLOAT_EQ(Ball.angle, 220.0f);
  EXPECT_EQ(LeftScore, 3);
  EXPECT_EQ(RightScore, 4);
  EXPECT_EQ(Stage, 4);
}

TEST_F(RallyTest, AdvanceStageMeetsTheNextOpponentWithScoresAtZero) {
  Level = 2;
  Stage = 1;
  LeftScore = 5;
  RightScore = 2;
  // Nonzero, so that the 0 expected below proves a reset.
  VsIntroFrame = 460;
  AdvanceStage();
  EXPECT_EQ(Stage, 2);
  EXPECT_EQ(CpuCharacter, 1);
  EXPECT_FLOAT_EQ(CpuPlayer.speed, 8.0f);
  EXPECT_EQ(LeftScore, 0);
  EXPECT_EQ(RightScore, 0);
  EXPECT_EQ(CountdownDigit, 3);
  EXPECT_EQ(VsIntroFrame, 0);
}

TEST_F(RallyTest, AdvanceStagePastTheLastStageKeepsTheLastOpponent) {
  Level = 0;
  Stage = 3;
  // Chooses the stage 3 opponent first, so the advance has one to keep.
  ResetRally();
  AdvanceStage();
  EXPECT_EQ(Stage, 4);
  EXPECT_EQ(CpuCharacter, 2);
}

// Digit 3 shows 61 frames, 2 and 1 60 each; each shrinks by 0.2 and fades by 4
// every third frame, the first step after the 3's first frame and after the
// third frame of the others.
TEST_F(RallyTest, CountdownShrinksFadesAndPutsTheBallInPlay) {
  ResetRally();
  std::vector<DigitShown> shown;
  for (int frame = 1; frame <= 181; ++frame) {
    shown.push_back(CountdownFrame());
    // The ball must stay out of play through frame 180; the 181st update (61 + 60 + 60) releases
    // it.
    if (frame < 181) {
      ASSERT_EQ(BallLive, 0) << "frame " << frame;
    }
  }
  struct Expect {
    int frame, digit, alpha;
    double scale;
  };
  // Digit 3 steps at frames 2, 5, ... 59, 20 times: 255 - 80 = 175 and 6.0 - 4.0 = 2.0. Digit 2
  // steps at 65 to 119, 19 times, ending at 179 and 2.2.
  const std::vector<Expect> table = {
      {1, 3, 255, 6.0},   {2, 3, 251, 5.8},   {4, 3, 251, 5.8},   {5, 3, 247, 5.6},
      {59, 3, 175, 2.0},  {61, 3, 175, 2.0},  {62, 2, 255, 6.0},  {64, 2, 255, 6.0},
      {65, 2, 251, 5.8},  {67, 2, 251, 5.8},  {68, 2, 247, 5.6},  {119, 2, 179, 2.2},
      {121, 2, 179, 2.2}, {122, 1, 255, 6.0}, {124, 1, 255, 6.0}, {125, 1, 251, 5.8},
      {179, 1, 179, 2.2}, {181, 1, 179, 2.2},
  };
  for (const Expect& e : table) {
    SCOPED_TRACE(testing::Message() << "frame " << e.frame);
    const DigitShown& s = shown[e.frame - 1];
    EXPECT_EQ(s.digit, e.digit);
    EXPECT_EQ(s.alpha, e.alpha);
    // Repeated steps of 0.2 gather rounding error, hence the tolerance.
    EXPECT_NEAR(s.scale, e.scale, 1e-4);
  }
  EXPECT_EQ(shown[60].digit, 3);
  EXPECT_EQ(shown[61].digit, 2);
  EXPECT_EQ(shown[120].digit, 2);
  EXPECT_EQ(shown[121].digit, 1);
  EXPECT_EQ(BallLive, 1);
  EXPECT_EQ(CountdownActive, 0);
  EXPECT_EQ(CountdownDigit, 0);
  EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{StartSound});
  rec::ClearLog();
  // A finished countdown must leave no recorded call.
  UpdateCountdown();
  EXPECT_TRUE(rec::Log().empty());
}

TEST_F(RallyTest, CountdownDigitIsCentredAt325And200) {
  ResetRally();
  rec::ClearLog();
  UpdateCountdown();
  auto draws = rec::Calls("DrawRotaGraph");
  ASSERT_EQ(draws.size(), 1u);
  // The digit is drawn 25 to the right of the 300 that the reset puts in CountdownX.
  EXPECT_EQ(draws[0].iarg(0), 325);
  EXPECT_EQ(draws[0].iarg(1), 200);
  EXPECT_EQ(rec::Ops(),
            (std::vector<std::string>{"SetDrawBlendMode", "DrawRotaGraph", "SetDrawBlendMode"}));
  // Blending must be back at mode 0, or later drawing would inherit the fade.
  EXPECT_EQ(rec::BlendMode(), 0);
}

TEST_F(RallyTest, CountdownEndsSilentlyWithEffectsOff) {
  SoundOn = 0;
  ResetRally();
  for (int frame = 0; frame < 181; ++frame) UpdateCountdown();
  EXPECT_EQ(BallLive, 1);
  EXPECT_TRUE(rec::SoundsPlayed().empty());
}

// In the frame whose countdown makes the ball live, the computer and the ball
// already move and the rally clock counts it.
TEST_F(RallyTest, RallyClockStartsInTheFrameTheBallGoesLive) {
  WinPoints = 5;
  ResetRally();
  rec::SetLogging(false);
  for (int frame = 1; frame <= 180; ++frame) SceneMatch1P();
  EXPECT_EQ(BallLive, 0);
  EXPECT_EQ(RallyFrames, 0);
  // Taken before the frame that releases the ball, so movement within that same frame is detected.
  float servedY = Ball.y;
  SceneMatch1P();
  EXPECT_EQ(BallLive, 1);
  EXPECT_EQ(RallyFrames, 1);
  EXPECT_GT(Ball.y, servedY);
}

}  // namespace
