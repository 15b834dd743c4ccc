// The ball: serve, hits and smashes, flight against walls, net and floor, the
// point it scores, and its drawing.
#include <cmath>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Drives the ball through ServeBall, HitBall, UpdateBall, DrawBall and BallTouchesNet and checks
// the shared Ball record, the two scores and the logged platform calls. Most tests start with Fly,
// which serves and then overrides place and velocity, and step single frames from there.
// UpdateBall moves the ball and handles walls, net and floor, while DrawBall advances the
// animation clock. A floor contact shows up in the log as a WaitTimer call, which the longer
// flights use as their end mark.
constexpr float kTol = 1e-4f;

// Loads just the ball sheet and the three sounds a rally needs, and turns sound on, so that
// silence in a test means no effect was asked for. The log is cleared last to keep these loads out
// of the counts.
class BallTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadDivGraph("./dat/image/chara/ball.png", 12, 4, 3, 32, 32, Ball.cells, 0);
    HitSound = LoadSoundMem("./dat/se/hit.wav", 3, -1);
    AttackSound = LoadSoundMem("./dat/se/attack.wav", 3, -1);
    MissSound = LoadSoundMem("./dat/se/miss.wav", 3, -1);
    SoundOn = 1;
    rec::ClearLog();
  }

  // A served ball put in flight at a chosen place and velocity.
  void Fly(float x, float y, float vx, float vy) {
    rec::QueueRand({0});
    // Serving first resets spin, clock, row and net latch and takes the size from the sheet; the
    // values set afterwards would be overwritten if the order were turned round. The queued 0
    // fixes the serve's draw.
    ServeBall();
    Ball.x = x, Ball.y = y, Ball.vx = vx, Ball.vy = vy;
    BallLive = 1;
    rec::ClearLog();
  }
};

}  // namespace

TEST_F(BallTest, ServeTakesOneDrawOfThreeAndLaunchesDownward) {
  struct Case {
    int answer;
    float angle, vx, vy;
  };
  // Only the answer 1 serves to the left. The speeds fit degrees turned into radians with 3.1415:
  // 5 * cos(220) then gives -3.8306, while full pi would give -3.8302, further off than kTol
  // allows. A more exact constant in the game would therefore fail here.
  const Case cases[] = {
      {1, 220, -3.8306f, 3.2135f},
      {0, 320, 3.8297f, 3.2146f},
      {2, 320, 3.8297f, 3.2146f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Leftovers of the last rally must not survive the serve.
    Ball.spin = 1.5f, Ball.frames = 77, Ball.row = 2, Ball.netLatch = 1, Ball.x = 600;
    rec::ClearLog();
    rec::QueueRand({c.answer});
    ServeBall();
    ASSERT_EQ(rec::Count("GetRand"), 1);
    EXPECT_EQ(rec::Calls("GetRand")[0].iarg(0), 2);
    EXPECT_EQ(Ball.w, 32);
    EXPECT_EQ(Ball.h, 32);
    EXPECT_EQ(Ball.x, 315.0f);
    EXPECT_EQ(Ball.y, -10.0f);
    EXPECT_EQ(Ball.speed, 5.0f);
    EXPECT_EQ(Ball.angle, c.angle);
    EXPECT_NEAR(Ball.vx, c.vx, kTol);
    EXPECT_NEAR(Ball.vy, c.vy, kTol);
    EXPECT_EQ(Ball.spin, 0.0f);
    EXPECT_EQ(Ball.frames, 0);
    EXPECT_EQ(Ball.row, 0);
    EXPECT_EQ(Ball.netLatch, 0);
    EXPECT_EQ(Ball.cellsPerRow, 4);
    EXPECT_EQ(Ball.frameDelay, 10);
  }
}

TEST_F(BallTest, ServeWithoutABallSheetKeepsTheLastSize) {
  // A cell of -1 stands for a failed load, which offers no size to read.
  Ball.cells[0] = -1;
  Ball.w = 30, Ball.h = 28;
  ServeBall();
  EXPECT_EQ(Ball.w, 30);
  EXPECT_EQ(Ball.h, 28);
}

TEST_F(BallTest, HitsAndSmashesSetSpeedDirectionRowAndSound) {
  struct Case {
    const char* name;
    int action, power;
    uint8_t air, smash;
    float bonus;
    float speed, angle, vx, vy;
    int row;
    bool attack;
  };
  // Upward is negative vy, so normal hits rise and smashes come down. With power 4 and bonus 18 a
  // smash gets speed 4 + 18 = 22. The sideways direction is left for HitLeft alone; the dash
  // actions listed here send the ball right.
  const Case cases[] = {
      {"normal hit power 3", HitRight, 3, 0, 0, 18, 8, 60, 4.0002f, -6.9281f, 0, false},
      {"normal hit power 3 to the left", HitLeft, 3, 0, 0, 18, 8, 60, -4.0002f, -6.9281f, 0, false},
      {"air without smash is a normal hit", HitRight, 3, 1, 0, 18, 8, 60, 4.0002f, -6.9281f, 0,
       false},
      {"smash without air is a normal hit", HitRight, 3, 0, 1, 18, 8, 60, 4.0002f, -6.9281f, 0,
       false},
      {"dash actions send a normal hit right", DashLeft, 3, 0, 0, 18, 8, 60, 4.0002f, -6.9281f, 0,
       false},
      {"smash power 4 bonus 18", HitRight, 4, 1, 1, 18, 22, 30, 19.0527f, 10.9997f, 1, true},
      {"smash to the left", HitLeft, 4, 1, 1, 18, 22, 30, -19.0527f, 10.9997f, 2, true},
      {"smash by a dash flies right on the left-smash row", DashRight, 4, 1, 1, 18, 22, 30,
       19.0527f, 10.9997f, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fly(100, 200, 1, 1);
    Ball.spin = 0.7f, Ball.frames = 13, Ball.netLatch = 1;
    BallLive = 0;  // a hit does not care whether the ball is live
    HitBall(c.action, c.power, c.air, c.smash, c.bonus);
    EXPECT_EQ(Ball.speed, c.speed);
    EXPECT_EQ(Ball.angle, c.angle);
    EXPECT_NEAR(Ball.vx, c.vx, kTol);
    EXPECT_NEAR(Ball.vy, c.vy, kTol);
    EXPECT_EQ(Ball.row, c.row);
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{c.attack ? AttackSound : HitSound});
    // Position, turn, clock and net latch are the flight's own.
    EXPECT_EQ(Ball.x, 100.0f);
    EXPECT_EQ(Ball.y, 200.0f);
    EXPECT_EQ(Ball.spin, 0.7f);
    EXPECT_EQ(Ball.frames, 13);
    EXPECT_EQ(Ball.netLatch, 1);
  }
}

TEST_F(BallTest, HitPowerSetsSpeedAndAngle) {
  struct Case {
    int power;
    uint8_t smash;
    float speed, angle;
  };
  // A normal hit has speed power + 5 and angle 45 + 5 * power, so power 3 gives 8 and 60. A smash
  // has speed power + bonus and angle 10 + 5 * power, so power 3 with bonus 12 gives 15 and 25.
  const Case cases[] = {{1, 0, 6, 50}, {2, 0, 7, 55}, {3, 0, 8, 60}, {4, 0, 9, 65},
                        {1, 1, 13, 15}, {2, 1, 14, 20}, {3, 1, 15, 25}, {4, 1, 16, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "power " << c.power << " smash " << int(c.smash));
    HitBall(HitRight, c.power, 1, c.smash, 12.0f);
    EXPECT_EQ(Ball.speed, c.speed);
    EXPECT_EQ(Ball.angle, c.angle);
  }
}

TEST_F(BallTest, EffectsStaySilentWithSoundOff) {
  SoundOn = 0;
  HitBall(HitRight, 2, 0, 0, 8);
  HitBall(HitRight, 2, 1, 1, 8);
  Fly(100, 420, 0, 0);
  UpdateBall();
  EXPECT_TRUE(rec::SoundsPlayed().empty());
  // Muting must not touch the rules: from y 420 the bottom is at 436, below the floor at 430, so
  // the point still counts.
  EXPECT_EQ(RightScore, 1);
}

TEST_F(BallTest, LiveFrameMovesThenAddsGravityAndSpin) {
  Fly(100, 100, 2, 1);
  UpdateBall();
  EXPECT_EQ(Ball.x, 102.0f);
  // The move uses the velocity from before this frame's gravity; the other order would give 101.1.
  EXPECT_EQ(Ball.y, 101.0f);
  EXPECT_EQ(Ball.vy, 1.0f + 0.1f);
  EXPECT_EQ(Ball.vx, 2.0f);
  EXPECT_EQ(Ball.spin, 0.02f);
  UpdateBall();
  EXPECT_EQ(Ball.spin, 0.02f + 0.02f);
}

TEST_F(BallTest, NothingMovesWhileTheBallWaitsButItsClockRuns) {
  Fly(100, 100, 2, 1);
  BallLive = 0;
  const BallRecord before = Ball;
  for (int i = 0; i < 3; ++i) {
    UpdateBall();
    DrawBall();
  }
  EXPECT_EQ(Ball.x, before.x);
  EXPECT_EQ(Ball.y, before.y);
  EXPECT_EQ(Ball.vx, before.vx);
  EXPECT_EQ(Ball.vy, before.vy);
  EXPECT_EQ(Ball.spin, before.spin);
  // The clock is advanced by DrawBall, once a call, so the animation goes on during a wait.
  EXPECT_EQ(Ball.frames, 3);
  EXPECT_EQ(rec::Count("DrawRotaGraph"), 3);
}

TEST_F(BallTest, WallsReverseOnlyVxAndLeaveTheBallWhereItIs) {
  struct Case {
    const char* name;
    float x, vx;       // before the frame
    float vxAfter;
  };
  // Edges are tested after the move and strictly: 17 - 2 = 15 puts the left edge at -1 and turns
  // the ball, 18 - 2 = 16 puts it at 0 and does not. On the right, 625 + 16 = 641 turns it and 640
  // does not.
  const Case cases[] = {
      {"left edge past the left wall", 17, -2, 2},
      {"left edge exactly on the left wall", 18, -2, -2},
      {"right edge past the right wall", 623, 2, -2},
      {"right edge exactly on the right wall", 622, 2, 2},
      {"centre already beyond the right wall", 650, 1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fly(c.x, 100, c.vx, 0);
    UpdateBall();
    EXPECT_EQ(Ball.x, c.x + c.vx);
    EXPECT_EQ(Ball.vx, c.vxAfter);
    EXPECT_EQ(Ball.y, 100.0f);
    EXPECT_EQ(Ball.vy, 0.1f);
  }
}

TEST_F(BallTest, NetBouncesOncePerContact) {
  // Resting in the net box, frame after frame: one bounce only.
  Fly(300, 300, 0.5f, -0.1f);
  UpdateBall();
  EXPECT_EQ(Ball.vx, -0.5f);
  EXPECT_EQ(Ball.netLatch, 1);
  for (int i = 0; i < 3; ++i) {
    // Cancels the gravity of the last frame, so that the ball hovers inside the box and the latch
    // is what prevents a second bounce.
    Ball.vy = -0.1f;
    UpdateBall();
    EXPECT_EQ(Ball.vx, -0.5f);
  }
  // One frame clear of the net re-arms it.
  Ball.x = 200;
  Ball.vy = -0.1f;
  UpdateBall();
  EXPECT_EQ(Ball.netLatch, 0);
  Ball.x = 300;
  Ball.vy = -0.1f;
  UpdateBall();
  EXPECT_EQ(Ball.vx, 0.5f);
  EXPECT_EQ(Ball.netLatch, 1);
}

TEST_F(BallTest, BallDroppingOnTheNetFallsThroughWithOneReversal) {
  // Traced: in frame 8 the ball is at x 328, y 276.8, inside the net box, and vx turns to -1. It
  // stays in the box while it falls, so the latch holds. In frame 35 y reaches 414.5 and the
  // bottom passes 430, with x at 328 - 27 = 301.
  Fly(320, 250, 1, 3);
  int reversals = 0;
  for (int frame = 0; frame < 200; ++frame) {
    const float vx = Ball.vx;
    UpdateBall();
    if (rec::Count("WaitTimer") != 0) break;  // the next serve starts here
    if (Ball.vx == -vx) ++reversals;
  }
  EXPECT_EQ(reversals, 1);
  EXPECT_EQ(RightScore, 1);  // turned back, it lands on the left half at x 301
}

// The limits are a net of x 310 to 330 and y 290 to 430, widened on each side by 16, half the
// ball. A ball sheet of another size would shift them.
TEST_F(BallTest, NetBoxEdgesAreStrict) {
  struct Case {
    float x, y;
    bool touches;
  };
  // For the 32-pixel ball: 294 < x < 346 and 274 < y < 446.
  const Case cases[] = {{294, 350, false}, {294.5f, 350, true}, {346, 350, false},
                        {345.5f, 350, true}, {320, 274, false}, {320, 274.5f, true},
                        {320, 446, false},   {320, 445.5f, true}};
  Fly(0, 0, 0, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    Ball.x = c.x, Ball.y = c.y;
    EXPECT_EQ(BallTouchesNet(), c.touches ? 1 : 0);
  }
}

TEST_F(BallTest, SmashRowFollowsTheSignOfVx) {
  struct Case {
    int row;
    float vx;
    int rowAfter;
  };
  // Row 0, the normal flight, is left alone whatever vx is. On the smash rows a vx of exactly 0
  // counts as leftward and gives row 2.
  const Case cases[] = {{1, -3, 2}, {2, 3, 1}, {1, 3, 1}, {2, -3, 2}, {1, 0, 2}, {0, -3, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " vx " << c.vx);
    Fly(100, 100, c.vx, 0);
    Ball.row = c.row;
    UpdateBall();
    EXPECT_EQ(Ball.row, c.rowAfter);
  }
}

TEST_F(BallTest, FloorContactScoresByCentreAndPauses) {
  struct Case {
    float x;
    int left, right;
  };
  // A centre from 0 to 310 gives the right side the point, one from 330 to 640 the left. Over the
  // net, as at 310.5 or 320, and outside the court nobody scores, yet the sound and the pause
  // still come.
  const Case cases[] = {{0, 0, 1},   {150, 0, 1}, {310, 0, 1}, {310.5f, 0, 0}, {320, 0, 0},
                        {330, 1, 0}, {500, 1, 0}, {640, 1, 0}, {-1, 0, 0},     {641, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    LeftScore = RightScore = 0;
    Fly(c.x, 415, 0, 0);  // bottom at 431 after the move
    UpdateBall();
    EXPECT_EQ(LeftScore, c.left);
    EXPECT_EQ(RightScore, c.right);
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{MissSound});
    ASSERT_EQ(rec::Count("WaitTimer"), 1);
    EXPECT_EQ(rec::Calls("WaitTimer")[0].iarg(0), 1500);
  }
}

TEST_F(BallTest, BottomExactlyOnTheFloorIsNoContactAndNoSpin) {
  Fly(150, 414, 0, 0);  // bottom at 430, centre on the floor line
  UpdateBall();
  EXPECT_EQ(RightScore, 0);
  EXPECT_EQ(rec::Count("WaitTimer"), 0);
  EXPECT_TRUE(rec::SoundsPlayed().empty());
  EXPECT_EQ(Ball.spin, 0.0f);
}

TEST_F(BallTest, DrawShowsTheRowCellAndTurnsOnlyTheFlight) {
  struct Case {
    int row, frames;
    float spin;
    int cell;
    double turn;
  };
  // The cell is row * 4 + frames / 10 % 4: row 2 at frame 25 gives 8 + 2 = 10, and row 0 at frame
  // 40 is back at cell 0. The smash rows are drawn with turn 0 although spin is set.
  const Case cases[] = {{0, 0, 0.5f, 0, 0.5},    {0, 10, 0.5f, 1, 0.5}, {0, 39, 0.25f, 3, 0.25},
                        {0, 40, 0.25f, 0, 0.25}, {1, 15, 0.5f, 5, 0.0}, {2, 25, 0.5f, 10, 0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.row << " frames " << c.frames);
    Fly(315.9f, -10.7f, 0, 0);
    Ball.row = c.row, Ball.frames = c.frames, Ball.spin = c.spin;
    DrawBall();
    ASSERT_EQ(rec::Count("DrawRotaGraph"), 1);
    const rec::Call d = rec::Calls("DrawRotaGraph")[0];
    EXPECT_EQ(d.iarg(0), 315);
    // Coordinates are cut toward zero, so -10.7 becomes -10 and not -11.
    EXPECT_EQ(d.iarg(1), -10);
    EXPECT_EQ(d.arg(2), 1.0);
    EXPECT_EQ(d.arg(3), c.turn);
    EXPECT_EQ(d.iarg(4), Ball.cells[c.cell]);
    EXPECT_EQ(d.iarg(5), 1);
    EXPECT_EQ(d.iarg(6), 0);
    EXPECT_EQ(Ball.frames, c.frames + 1);
  }
}

TEST_F(BallTest, UnansweredServeScoresForTheOtherSide) {
  struct Case {
    int answer;
    int left, right;
  };
  const Case cases[] = {{1, 0, 1}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    LeftScore = RightScore = 0;
    rec::ClearLog();
    rec::QueueRand({c.answer});
    ServeBall();
    BallLive = 1;
    // The serve touches down in frame 66, some 253 pixels to the side of 315 and clear of net and
    // walls. The limit of 200 keeps the loop finite if no point is ever scored.
    for (int frame = 0; frame < 200 && rec::Count("WaitTimer") == 0; ++frame) UpdateBall();
    EXPECT_EQ(LeftScore, c.left);
    EXPECT_EQ(RightScore, c.right);
  }
}
