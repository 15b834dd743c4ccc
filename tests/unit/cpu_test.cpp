// The computer opponent: its presets, its random draws, how it follows, dashes,
// jumps and hits the ball, and its drawing.
#include <algorithm>
#include <vector>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Runs UpdateCpuPlayer one frame at a time against a ball placed by hand, and DrawCpuPlayer for
// the animation. Random decisions are scripted with rec::QueueRand, so the order in which a frame
// draws its numbers is part of what the tests rely on. Fresh rebuilds platform, globals, assets
// and presets, then Use selects the preset for a level and stage. Swinging and LiveBallAt set up
// an action in progress and a ball in play, and changes to CpuPlayer have to come after the preset
// is selected, because selecting overwrites it.
class CpuTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Fresh(0, 1);  // hit 15, smash 10, jump 90: every draw tells by its argument
  }
  // A new platform and game for each case of a table, so no scripted answer
  // left over by one case reaches the next.
  static void Fresh(int level, int stage) {
    rec::Reset();
    ResetGameGlobals();
    // The sheets are loaded before a preset is selected, since the selected player has to carry
    // the cell handles of its CharacterSheets entry.
    LoadAssets();
    InitCpuPresets();
    Use(level, stage);
  }
  static void Use(int level, int stage) {
    Level = level;
    Stage = stage;
    SelectCpuPreset();
  }
  static void LiveBallAt(float x, float y) {
    BallLive = 1;
    Ball.x = x;
    Ball.y = y;
    // No serve runs in these tests, so the size is given here; the overlap checks depend on it.
    Ball.w = Ball.h = 32;
  }
  static void Swinging(int action, int animFrames) {
    CpuPlayer.action = action;
    // The busy flag marks the action as in progress, and animFrames decides which cell is showing
    // and so how hard a contact hits.
    CpuPlayer.busy = 1;
    CpuPlayer.animFrames = animFrames;
  }
  // The arguments of this frame's GetRand calls, in order.
  static std::vector<int> DrawArgs() {
    std::vector<int> out;
    for (const rec::Call& c : rec::Calls("GetRand")) out.push_back(c.iarg(0));
    return out;
  }
  static std::vector<int> FrameDraws() {
    // Limits DrawArgs to the draws of this one frame.
    rec::ClearLog();
    UpdateCpuPlayer();
    return DrawArgs();
  }
};

constexpr float kStandY = 398.0f;  // 430 minus half the 64-pixel cell
constexpr float kHeadHigh = 200.0f;  // far above the computer's head
constexpr float kFarLeft = 100.0f;   // deep in the left half: not chased

TEST_F(CpuTest, PresetTableByLevelAndStage) {
  struct Row {
    int level, stage, sheet;
    float speed;
    int jump;
    float smash;
    int hitChance, smashChance, jumpChance;
  };
  // Level 2 alone has a fourth stage, and it uses sheet 4, not 3. Its smash chance of 1 also
  // differs from the other stages of that level.
  const std::vector<Row> rows = {
      {0, 1, 0, 4, 20, 8, 15, 10, 90},  {0, 2, 1, 6, 20, 8, 15, 10, 90},
      {0, 3, 2, 6, 23, 12, 15, 10, 90}, {1, 1, 0, 6, 20, 12, 10, 5, 70},
      {1, 2, 1, 4, 20, 16, 10, 5, 70},  {1, 3, 2, 6, 26, 12, 10, 5, 70},
      {2, 1, 0, 6, 26, 12, 2, 2, 50},   {2, 2, 1, 8, 23, 16, 2, 2, 50},
      {2, 3, 2, 8, 26, 16, 2, 2, 50},   {2, 4, 4, 8, 26, 18, 2, 1, 50},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "level " << r.level << " stage " << r.stage);
    CpuPlayer.busy = 1;  // leftovers of a rally must not survive the copy
    CpuPlayer.animFrames = 77;
    CpuPlayer.x = 400;
    Use(r.level, r.stage);
    EXPECT_EQ(CpuCharacter, r.sheet);
    EXPECT_EQ(CpuPlayer.cells[0], CharacterSheets[r.sheet][0]);
    EXPECT_EQ(CpuPlayer.cells[31], CharacterSheets[r.sheet][31]);
    EXPECT_EQ(CpuPlayer.w, 48);
    EXPECT_EQ(CpuPlayer.h, 64);
    EXPECT_FLOAT_EQ(CpuPlayer.x, 600.0f);
    EXPECT_FLOAT_EQ(CpuPlayer.y, kStandY);
    EXPECT_EQ(CpuPlayer.cellsPerRow, 4);
    EXPECT_EQ(CpuPlayer.frameDelay, 15);
    EXPECT_EQ(CpuPlayer.action, IdleLeft);
    EXPECT_EQ(CpuPlayer.busy, 0);
    EXPECT_EQ(CpuPlayer.animFrames, 0);
    EXPECT_FLOAT_EQ(CpuPlayer.speed, r.speed);
    EXPECT_EQ(CpuPlayer.jumpPower, r.jump);
    EXPECT_FLOAT_EQ(CpuPlayer.smashBonus, r.smash);
    EXPECT_EQ(CpuPlayer.hitChance, r.hitChance);
    EXPECT_EQ(CpuPlayer.smashChance, r.smashChance);
    EXPECT_EQ(CpuPlayer.jumpChance, r.jumpChance);
  }
}

TEST_F(CpuTest, StagesWithoutPresetSelectNothing) {
  const std::vector<std::pair<int, int>> pairs = {{0, 4}, {1, 4}, {2, 5}, {3, 1}, {0, 0}};
  for (auto [level, stage] : pairs) {
    SCOPED_TRACE(testing::Message() << "level " << level << " stage " << stage);
    Use(2, 4);
    // A value that selecting would put back to 600, so finding 444 afterwards shows that nothing
    // was copied over the previous preset.
    CpuPlayer.x = 444;
    Use(level, stage);
    EXPECT_EQ(CpuCharacter, 4);
    EXPECT_FLOAT_EQ(CpuPlayer.x, 444.0f);
    EXPECT_FLOAT_EQ(CpuPlayer.smashBonus, 18.0f);
  }
}

TEST_F(CpuTest, WaitsWhileTheBallIsDead) {
  // The ball is within reach, so the dead ball is the one thing that holds the computer back; not
  // even a random number may be drawn.
  LiveBallAt(610, kStandY);
  BallLive = 0;
  EXPECT_TRUE(FrameDraws().empty());
  EXPECT_FLOAT_EQ(CpuPlayer.x, 600.0f);
  EXPECT_FLOAT_EQ(CpuPlayer.y, kStandY);
}

// Which numbers a frame draws, in order: r1 (2), r2 (2), r3 (jump 90), r4 (hit 15),
// r5 (smash 10), each only under its own condition.
TEST_F(CpuTest, DrawsItsNumbersInOrderUnderTheirConditions) {
  struct Case {
    const char* name;
    float cpuX, bx, by;
    bool busy;
    std::vector<int> answers;
    std::vector<int> draws;
  };
  // The jump draw of 90 appears in each row, with or without overlap. In the walk past the ball,
  // 600 steps right to 604, which is now beyond 602, so the left step runs in the same frame and
  // draws a second 2. The hit draw needs overlap and no action in progress, and an answer of 1
  // there starts the swing that then makes contact in the same frame.
  const std::vector<Case> cases = {
      {"ball deep left: no follow step", 600, kFarLeft, kHeadHigh, false, {}, {90}},
      {"ball left of the computer: r2", 600, 400, kHeadHigh, false, {}, {2, 90}},
      {"ball just right: r1, overlap gives r4", 600, 610, kHeadHigh, false, {0, 0, 0}, {2, 90, 15}},
      {"ball right above: neither follow step", 600, 600, kHeadHigh, false, {0, 0}, {90, 15}},
      {"walks past the ball and back: r1 and r2", 600, 602, kHeadHigh, false, {0, 0, 0, 0},
       {2, 2, 90, 15}},
      {"busy with overlap: no r4, no contact high up", 600, 600, kHeadHigh, true, {}, {90}},
      {"busy at the ball: r5 at the contact", 600, 600, kStandY, true, {0, 0}, {90, 10}},
      {"hit started at the ball: r4 then r5", 600, 600, kStandY, false, {0, 1, 0}, {90, 15, 10}},
      {"no hit started: no contact", 600, 600, kStandY, false, {0, 0}, {90, 15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(0, 1);
    CpuPlayer.x = c.cpuX;
    if (c.busy) Swinging(HitLeft, 0);
    LiveBallAt(c.bx, c.by);
    rec::QueueRand(c.answers);
    EXPECT_EQ(FrameDraws(), c.draws);
  }
}

TEST_F(CpuTest, ContactNeedsAnActionInProgress) {
  for (uint8_t latch : {0, 1}) {
    SCOPED_TRACE(testing::Message() << "latch " << int(latch));
    Fresh(0, 1);
    SoundOn = 1;
    CpuPlayer.hitLatch = latch;
    LiveBallAt(600, kStandY);
    // Serves as a marker: a contact would set the speed to at least 6, so 0 afterwards means the
    // ball was not hit.
    Ball.speed = 0;
    rec::QueueRand({0, 0});  // no jump, no hit started
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(Ball.speed, 0.0f);
    EXPECT_EQ(CpuPlayer.hitLatch, latch);
    EXPECT_EQ(CpuPlayer.busy, 0);
  }
}

// The later in its swing the computer meets the ball, the harder it hits:
// the cell on show, 15 frames each, gives power 1 to 4 and a speed of power + 5.
TEST_F(CpuTest, HitPowerGrowsEveryFifteenFrames) {
  const std::vector<std::pair<int, int>> clockToPower = {
      {0, 1}, {14, 1}, {15, 2}, {29, 2}, {30, 3}, {44, 3}, {45, 4}, {59, 4}, {60, 1}};
  for (auto [clock, power] : clockToPower) {
    SCOPED_TRACE(testing::Message() << "animFrames " << clock);
    Fresh(0, 1);
    Swinging(HitLeft, clock);
    // A leftover value, so that the check for 0 below proves the contact resets it.
    CpuPlayer.actionFrames = 9;
    LiveBallAt(600, kStandY);
    // The first answer refuses the jump and the second keeps the smash gate shut. A busy computer
    // draws no number for starting a hit.
    rec::QueueRand({0, 0});
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(Ball.speed, float(power + 5));
    EXPECT_LT(Ball.vx, 0.0f);  // HitLeft sends it toward the net
    EXPECT_EQ(CpuPlayer.hitLatch, 1);
    // A contact ends the swing at once, and the latch stays set to block a second hit while the
    // two still overlap.
    EXPECT_EQ(CpuPlayer.busy, 0);
    EXPECT_EQ(CpuPlayer.actionFrames, 0);
  }
}

TEST_F(CpuTest, LatchedOverlapGivesNoSecondHitUntilTheBallLeaves) {
  Swinging(HitLeft, 0);
  CpuPlayer.hitLatch = 1;
  LiveBallAt(600, kStandY);
  Ball.speed = 0;
  rec::QueueRand({0});
  UpdateCpuPlayer();
  EXPECT_FLOAT_EQ(Ball.speed, 0.0f);
  EXPECT_EQ(CpuPlayer.hitLatch, 1);
  // Once the ball is out of reach the latch is released, which makes the next contact count again.
  Ball.x = kFarLeft;
  rec::QueueRand({0});
  UpdateCpuPlayer();
  EXPECT_EQ(CpuPlayer.hitLatch, 0);
}

TEST_F(CpuTest, SmashNeedsTheGateAirAndAHighBall) {
  struct Case {
    const char* name;
    uint8_t air;
    float by;
    int r5;
    bool smash;
  };
  // All three conditions have to hold together, and 225 against 226 marks the height limit. Clock
  // 45 gives power 4, so a smash shows as 4 + 8 = 12, with 8 being this preset's bonus, and a
  // normal hit as 4 + 5 = 9.
  const std::vector<Case> cases = {
      {"in the air, high, gate open", 1, 225, 1, true},
      {"ball at 226 is too low", 1, 226, 1, false},
      {"gate shut", 1, 225, 0, false},
      {"on the floor never smashes", 0, 225, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(0, 1);
    Swinging(HitLeft, 45);
    CpuPlayer.air = c.air;
    CpuPlayer.y = c.by;  // the computer's box around the ball
    CpuPlayer.vspeed = 0;
    LiveBallAt(600, c.by);
    rec::QueueRand({0, c.r5});
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(Ball.speed, c.smash ? 4 + 8.0f : 4 + 5.0f);
  }
}

TEST_F(CpuTest, FollowsTheBallWithinItsHalf) {
  struct Case {
    const char* name;
    float cpuX, bx, endX;
    int action;
  };
  // This preset walks 4 pixels a frame. The clamps keep the 48-pixel cell inside the right half:
  // 640 - 24 = 616 at the wall and 330 + 24 = 354 at the net. A ball at 502 pulls the computer to
  // 504 and back to 500 within one frame, which leaves WalkLeft as the action.
  const std::vector<Case> cases = {
      {"walks right", 500, 560, 504, WalkRight},
      {"walks left", 500, 400, 496, WalkLeft},
      {"ball at 234: waits", 500, 234, 500, IdleLeft},
      {"ball at 235: walks left", 500, 235, 496, WalkLeft},
      {"right clamp at 616", 614, 630, 616, WalkRight},
      {"left clamp at 354", 356, 300, 354, WalkLeft},
      {"ball exactly above: stays idle", 500, 500, 500, IdleLeft},
      {"past the ball and back", 500, 502, 500, WalkLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(0, 1);
    CpuPlayer.x = c.cpuX;
    LiveBallAt(c.bx, kHeadHigh);
    rec::QueueRand({0, 0, 0, 0});
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(CpuPlayer.x, c.endX);
    EXPECT_EQ(CpuPlayer.action, c.action);
  }
}

TEST_F(CpuTest, DashesOnlyLateInTheRallyAndFarFromTheBall) {
  struct Case {
    const char* name;
    float cpuX, bx;
    int rally;
    uint8_t air;
    bool busy;
    float endX;
    int action;
  };
  // A dash is a second step on top of the walk: 400 goes to 404 and then 408. It needs more than
  // 180 rally frames, feet on the floor, no other action and a ball more than 32 pixels beyond the
  // walked position, so 437 - 404 = 33 passes and 436 does not. To the left the ball must also be
  // past 330. The clamp applies to the walk and not to the second step, hence 618.
  const std::vector<Case> cases = {
      {"right at rally frame 181", 400, 600, 181, 0, false, 408, DashRight},
      {"right at 180: walks", 400, 600, 180, 0, false, 404, WalkRight},
      {"right, ball just 32 past the walk", 400, 436, 181, 0, false, 404, WalkRight},
      {"right, ball 33 past the walk", 400, 437, 181, 0, false, 408, DashRight},
      {"right in the air: walks", 400, 600, 181, 1, false, 404, WalkRight},
      {"right while busy: walks", 400, 600, 181, 0, true, 404, HitLeft},
      {"second step unclamped", 610, 660, 181, 0, false, 618, DashRight},
      {"left at 181", 600, 400, 181, 0, false, 592, DashLeft},
      {"left at 180: walks", 600, 400, 180, 0, false, 596, WalkLeft},
      {"left, ball at the net line 330", 600, 330, 181, 0, false, 596, WalkLeft},
      {"left, ball at 331", 600, 331, 181, 0, false, 592, DashLeft},
      {"left, ball just 32 short of the walk", 600, 564, 181, 0, false, 596, WalkLeft},
      {"left in the air: walks", 600, 400, 181, 1, false, 596, WalkLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh(0, 1);
    CpuPlayer.x = c.cpuX;
    CpuPlayer.air = c.air;
    if (c.busy) Swinging(HitLeft, 0);
    RallyFrames = c.rally;
    LiveBallAt(c.bx, kHeadHigh);
    rec::QueueRand({1, 0, 0, 0});  // the dash draw passes
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(CpuPlayer.x, c.endX);
    EXPECT_EQ(CpuPlayer.action, c.action);
    // Starting a dash sets the busy flag, so it occupies the computer like a swing does.
    EXPECT_EQ(CpuPlayer.busy, c.action == DashRight || c.action == DashLeft || c.busy);
  }
}

TEST_F(CpuTest, ADashBlocksFollowingTheOtherWayAndJumping) {
  Swinging(DashRight, 0);
  LiveBallAt(590, kHeadHigh);  // left of it, overlapping, high enough to jump for
  // The leading 1 would grant a jump if one were allowed, so staying on the floor is down to the
  // dash.
  rec::QueueRand({1, 0});
  UpdateCpuPlayer();
  EXPECT_FLOAT_EQ(CpuPlayer.x, 600.0f);
  EXPECT_EQ(CpuPlayer.air, 0);
}

// Take-off raises it by the jump power at once; it is back on the floor line
// after frame 2J + 1 but lands only in frame 2J + 2.
TEST_F(CpuTest, JumpArc) {
  // The rise shrinks by 1 each frame, so power 20 climbs 20 + 19 + ... + 1 = 210, the sum that
  // power * (power + 1) / 2 gives below. Falling back takes equally long, which puts the computer
  // on the floor line in frame 41 and lands it in frame 42.
  const std::vector<std::pair<std::pair<int, int>, int>> presets = {
      {{0, 1}, 20}, {{0, 3}, 23}, {{1, 3}, 26}};
  for (auto [levelStage, power] : presets) {
    SCOPED_TRACE(testing::Message() << "jump power " << power);
    Fresh(levelStage.first, levelStage.second);
    SoundOn = 1;
    LiveBallAt(600, kHeadHigh);
    rec::QueueRand({1, 0});  // jump, no hit
    UpdateCpuPlayer();
    EXPECT_FLOAT_EQ(CpuPlayer.y, kStandY - power);
    Ball.x = kFarLeft;  // no more overlap, so no second jump
    float highest = CpuPlayer.y;
    for (int frame = 2; frame <= 2 * power + 1; ++frame) {
      UpdateCpuPlayer();
      highest = std::min(highest, CpuPlayer.y);
      ASSERT_EQ(CpuPlayer.air, 1) << "frame " << frame;
    }
    // Height alone does not tell that a jump is over: y is back at 398 here while air was still 1
    // in the loop's last frame.
    EXPECT_FLOAT_EQ(CpuPlayer.y, kStandY);
    EXPECT_FLOAT_EQ(kStandY - highest, power * (power + 1) / 2.0f);
    UpdateCpuPlayer();
    EXPECT_EQ(CpuPlayer.air, 0);
    // One entry for the whole arc: the sound belongs to the take-off and landing adds none.
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{JumpSound});
  }
}

TEST_F(CpuTest, JumpNeedsTheBallWellAboveTheHead) {
  // The limit is strict and lies 62 pixels above the computer's centre at 398. A ball at exactly
  // 336 does not trigger a jump although the draw allows it.
  const std::vector<std::pair<float, bool>> heights = {{335.9f, true}, {336.0f, false}};
  for (auto [by, jumps] : heights) {
    SCOPED_TRACE(testing::Message() << "ball y " << by);
    Fresh(0, 1);
    LiveBallAt(600, by);
    rec::QueueRand({1, 0});
    UpdateCpuPlayer();
    EXPECT_EQ(CpuPlayer.air, jumps ? 1 : 0);
  }
}

// A swing that meets nothing shows the four HitLeft cells for 15 frames each,
// then the first again, and ends after its 61st drawn frame.
TEST_F(CpuTest, DrawEndsAnActionAfterSixtyOneFrames) {
  // The fraction is cut off when drawing, so the sprite appears at 600.
  CpuPlayer.x = 600.7f;
  Swinging(HitLeft, 0);
  CpuPlayer.hitLatch = 1;
  for (int frame = 0; frame < 61; ++frame) {
    SCOPED_TRACE(testing::Message() << "frame " << frame);
    ASSERT_EQ(CpuPlayer.busy, 1);
    rec::ClearLog();
    DrawCpuPlayer();
    auto draws = rec::Calls("DrawRotaGraph");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0].iarg(0), 600);
    EXPECT_EQ(draws[0].iarg(1), 398);
    // Each action takes one row of four cells, so the row starts at 4 * action. In the last round,
    // frame 60, 60 / 15 % 4 is 0 and the first cell shows again.
    EXPECT_EQ(rec::HandleCell(draws[0].iarg(4)), 4 * HitLeft + (frame / 15) % 4);
  }
  EXPECT_EQ(CpuPlayer.busy, 0);
  // A swing that runs out clears the latch as well, so that the next one starts able to hit.
  EXPECT_EQ(CpuPlayer.hitLatch, 0);
  EXPECT_EQ(CpuPlayer.actionFrames, 0);
}

}  // namespace
