// The two human players: set-up by character and side, walking, hits and
// dashes, contact and latch, jumps, drawing, and a scripted rally.
#include <cmath>
#include <string>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

const char* const kSheetPaths[kCharacterCount] = {
    "./dat/image/chara/nezumi.png", "./dat/image/chara/inu.png", "./dat/image/chara/neko.png",
    "./dat/image/chara/kuma.png", "./dat/image/chara/boss.png"};

// Pad bits as the pads report them: 1 left, 2 right, 3 up, 4 the first button.
constexpr int kPadLeftBit = 1, kPadRightBit = 2, kPadUpBit = 3, kPadDecideBit = 4;
constexpr float kFloorLine = 398.0f;  // 430 less half the 64-pixel cell

// What a test needs to drive one side.
struct SideUnderTest {
  const char* name;
  PlayerRecord* player;
  int* character;
  void (*init)();
  void (*update)();
  void (*draw)();
  PlayerKeys* keys;
  int* padCounters;
};

// Tests tell the sides apart by address, as in side == &kLeft, so a copy of this object would be
// taken for the right side.
const SideUnderTest kLeft{"left", &Player1, &Player1Character, InitPlayer1, UpdatePlayer1,
                          DrawPlayer1, &Player1Keys, Pad1Counters};
const SideUnderTest kRight{"right", &Player2, &Player2Character, InitPlayer2, UpdatePlayer2,
                           DrawPlayer2, &Player2Keys, Pad2Counters};

// Fixture for both players. SetUp loads the sheets, the ball cells and the sounds the players use,
// Start makes a fresh player, and a test then writes key or pad counters and calls Frame or update
// alone. The ball does not move by itself, because outside the rally nothing here calls
// UpdateBall.
class PlayersTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    for (int i = 0; i < kCharacterCount; ++i)
      LoadDivGraph(kSheetPaths[i], kSheetCells, 4, 8, 48, 64, CharacterSheets[i], 0);
    LoadDivGraph("./dat/image/chara/ball.png", 12, 4, 3, 32, 32, Ball.cells, 0);
    JumpSound = LoadSoundMem("./dat/se/jump.wav", 3, -1);
    HitSound = LoadSoundMem("./dat/se/hit.wav", 3, -1);
    AttackSound = LoadSoundMem("./dat/se/attack.wav", 3, -1);
    MissSound = LoadSoundMem("./dat/se/miss.wav", 3, -1);
    SoundOn = 1;
    Player1Keys = {KeyLeft, KeyRight, KeyUp, KeyComma, KeyPeriod};
    Player2Keys = {KeyD, KeyG, KeyR, KeyZ, KeyX};
    const int32_t buttons[kPadActionCount] = {kPadUpBit, 0, kPadLeftBit, kPadRightBit,
                                              kPadDecideBit, 5, 6};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    rec::QueueRand({0});
    ServeBall();
    BallAway();
    rec::ClearLog();
  }

  // Far above both players, so a hit press starts an action but meets no ball.
  static void BallAway() { Ball.x = 315, Ball.y = -500; }
  static void BallOn(const PlayerRecord& p) { Ball.x = p.x, Ball.y = p.y; }

  // Counters as a test sets them, read by the update of this frame.
  static int& Key(const SideUnderTest& s, int PlayerKeys::*k) { return KeyCounters[s.keys->*k]; }
  static int& Pad(const SideUnderTest& s, int bit) { return s.padCounters[bit]; }

  // A fresh player with no input held, as at a rally's start.
  static void Start(const SideUnderTest& s, int character = 0) {
    for (int* counters : {KeyCounters, Pad1Counters, Pad2Counters})
      for (int i = 0; i < (counters == KeyCounters ? 256 : kPadBits); ++i) counters[i] = 0;
    *s.character = character;
    s.init();
  }
  // One match frame of this side: its update, then its draw.
  static void Frame(const SideUnderTest& s) {
    // The draw matters even where a test ignores the picture: it advances the animation and action
    // clocks, so update alone does not let time pass.
    s.update();
    s.draw();
  }
  static int Plays(SoundHandle h) {
    int n = 0;
    for (SoundHandle played : rec::SoundsPlayed()) n += played == h;
    return n;
  }
};

// The stats depend on the side as well as the character. Character 0 has jump power 23 and smash
// bonus 8 on the left but 20 and 12 on the right; character 2 walks at 6 on the left and 8 on the
// right.
TEST_F(PlayersTest, InitTakesStatsFromTheSidesOwnColumn) {
  struct Case {
    const SideUnderTest* side;
    int character;
    float speed;
    int jumpPower;
    float smashBonus;
  };
  const Case cases[] = {
      {&kLeft, 0, 8, 23, 8},   {&kLeft, 1, 6, 23, 12},  {&kLeft, 2, 6, 26, 8},
      {&kLeft, 3, 4, 23, 16},  {&kLeft, 4, 8, 26, 18},  {&kRight, 0, 8, 20, 12},
      {&kRight, 1, 6, 23, 12}, {&kRight, 2, 8, 26, 8},  {&kRight, 3, 4, 20, 16},
      {&kRight, 4, 8, 26, 18},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side->name << " character " << c.character);
    PlayerRecord& p = *c.side->player;
    // What the last rally left behind.
    p.x = 1, p.y = 1, p.busy = 1, p.air = 1, p.hitLatch = 1, p.vspeed = 9;
    p.animFrames = 17, p.actionFrames = 17, p.action = DashLeft;
    Start(*c.side, c.character);
    EXPECT_EQ(p.speed, c.speed);
    EXPECT_EQ(p.jumpPower, c.jumpPower);
    EXPECT_EQ(p.smashBonus, c.smashBonus);
    EXPECT_EQ(p.x, c.side == &kLeft ? 50.0f : 600.0f);
    EXPECT_EQ(p.y, kFloorLine);
    EXPECT_EQ(p.w, 48);
    EXPECT_EQ(p.h, 64);
    EXPECT_EQ(p.action, c.side == &kLeft ? IdleRight : IdleLeft);
    EXPECT_EQ(p.cellsPerRow, 4);
    EXPECT_EQ(p.frameDelay, 8);
    for (int k = 0; k < kSheetCells; ++k) EXPECT_EQ(p.cells[k], CharacterSheets[c.character][k]);
    EXPECT_EQ(p.busy + p.air + p.hitLatch, 0);
    EXPECT_EQ(p.vspeed, 0);
    EXPECT_EQ(p.animFrames, 0);
    EXPECT_EQ(p.actionFrames, 0);
    EXPECT_EQ(p.hitChance + p.smashChance + p.jumpChance, 0);
  }
}

TEST_F(PlayersTest, InitWithoutASheetKeepsTheLastSize) {
  // Handles of -1 have no size to read, so the 40 by 60 from before stays. The floor line follows
  // that height: 430 - 60 / 2 = 400.
  for (GraphicHandle& cell : CharacterSheets[0]) cell = -1;
  Player1.w = 40, Player1.h = 60;
  Start(kLeft);
  EXPECT_EQ(Player1.w, 40);
  EXPECT_EQ(Player1.h, 60);
  EXPECT_EQ(Player1.y, 400.0f);
}

// A positive counter of whatever size counts as held. Right is applied first, stopped at its line,
// and left comes after: from 285 with both held, 293 is cut to 286 and the step left gives 278.
// The left side stays within 24 to 286 and the right side within 354 to 616; both walk 8 a frame
// as character 0.
TEST_F(PlayersTest, WalkingMovesByKeyOrPadAndStopsAtTheSidesLines) {
  struct Case {
    const char* name;
    const SideUnderTest* side;
    float x;
    int rightKey, leftKey, rightPad, leftPad;
    float xAfter;
    int action;
  };
  const Case cases[] = {
      {"nothing held", &kLeft, 100, 0, 0, 0, 0, 100, IdleRight},
      {"right by key", &kLeft, 100, 1, 0, 0, 0, 108, WalkRight},
      {"right by pad", &kLeft, 100, 0, 0, 5, 0, 108, WalkRight},
      {"left by key", &kLeft, 100, 0, 3, 0, 0, 92, WalkLeft},
      {"left by pad", &kLeft, 100, 0, 0, 0, 40, 92, WalkLeft},
      {"stops at the net", &kLeft, 280, 1, 0, 0, 0, 286, WalkRight},
      {"stops at the wall", &kLeft, 30, 0, 1, 0, 0, 24, WalkLeft},
      {"both held", &kLeft, 100, 1, 1, 0, 0, 100, WalkLeft},
      {"both held at the net", &kLeft, 285, 1, 0, 0, 1, 278, WalkLeft},
      {"nothing held", &kRight, 500, 0, 0, 0, 0, 500, IdleLeft},
      {"right by key", &kRight, 500, 2, 0, 0, 0, 508, WalkRight},
      {"left by pad", &kRight, 500, 0, 0, 0, 2, 492, WalkLeft},
      {"stops at the wall", &kRight, 610, 1, 0, 0, 0, 616, WalkRight},
      {"stops at the net", &kRight, 360, 0, 1, 0, 0, 354, WalkLeft},
      {"both held", &kRight, 500, 0, 1, 1, 0, 500, WalkLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side->name << ": " << c.name);
    Start(*c.side);
    PlayerRecord& p = *c.side->player;
    p.x = c.x;
    Key(*c.side, &PlayerKeys::right) = c.rightKey;
    Key(*c.side, &PlayerKeys::left) = c.leftKey;
    Pad(*c.side, kPadRightBit) = c.rightPad;
    Pad(*c.side, kPadLeftBit) = c.leftPad;
    c.side->update();
    EXPECT_EQ(p.x, c.xAfter);
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(p.busy, 0);
  }
}

// A hit press with the directions as held: which action it starts, how far the
// player goes, and which direction counters a dash re-arms.
TEST_F(PlayersTest, HitPressStartsAHitOrADash) {
  struct Counters {
    int rightKey, leftKey, rightPad, leftPad;
  };
  struct Case {
    const char* name;
    const SideUnderTest* side;
    uint8_t air;
    bool sharedPadBit;  // left and right both set to the right bit
    bool hitByPad;
    Counters before;
    int action;
    float dx;
    // A dash zeroes both the key and the pad counter of its direction, so the direction must build
    // up to 8 again before the next dash; a plain hit leaves them.
    Counters after;
  };
  // Walking happens in the same frame as the press, so a held direction adds 8 and a dash another
  // 8. A dash needs the ground and a counter of at least 8: 7 gives 8 pixels and HitRight, 8 gives
  // 16 and DashRight. With both directions held long, the right dash runs first and the left one
  // cancels its step and sets the action. In the air the direction held picks the hit's side, and
  // with none held it faces the net.
  const Case cases[] = {
      {"ground, nothing held", &kLeft, 0, false, false, {0, 0, 0, 0}, HitRight, 0, {0, 0, 0, 0}},
      {"ground, hit by pad", &kRight, 0, false, true, {0, 0, 0, 0}, HitLeft, 0, {0, 0, 0, 0}},
      {"ground, held back briefly", &kLeft, 0, false, false, {0, 3, 0, 0}, HitRight, -8,
       {0, 3, 0, 0}},
      {"ground, right held 7 frames", &kLeft, 0, false, false, {7, 0, 0, 0}, HitRight, 8,
       {7, 0, 0, 0}},
      {"ground, right held 8 frames", &kLeft, 0, false, false, {8, 0, 0, 0}, DashRight, 16,
       {0, 0, 0, 0}},
      {"ground, right pad held long clears the key too", &kLeft, 0, false, false, {2, 0, 9, 0},
       DashRight, 16, {0, 0, 0, 0}},
      {"ground, left held long", &kLeft, 0, false, false, {0, 9, 0, 0}, DashLeft, -16,
       {0, 0, 0, 0}},
      {"ground, both held long on distinct keys", &kLeft, 0, false, false, {8, 8, 8, 8},
       DashLeft, 0, {0, 0, 0, 0}},
      {"ground, both held long, right side", &kRight, 0, false, false, {8, 8, 8, 8}, DashLeft, 0,
       {0, 0, 0, 0}},
      {"ground, left held long, right side", &kRight, 0, false, false, {0, 8, 0, 0}, DashLeft,
       -16, {0, 0, 0, 0}},
      {"ground, right held long, right side", &kRight, 0, false, false, {0, 0, 8, 0}, DashRight,
       16, {0, 0, 0, 0}},
      {"air, toward the net held long", &kLeft, 1, false, false, {20, 0, 0, 0}, HitRight, 8,
       {20, 0, 0, 0}},
      {"air, backward held long", &kLeft, 1, false, false, {0, 20, 0, 20}, HitLeft, -8,
       {0, 20, 0, 20}},
      {"air, nothing held, right side", &kRight, 1, false, false, {0, 0, 0, 0}, HitLeft, 0,
       {0, 0, 0, 0}},
      {"air, backward held, right side", &kRight, 1, false, false, {2, 0, 0, 0}, HitRight, 8,
       {2, 0, 0, 0}},
      {"air, toward the net held, right side", &kRight, 1, false, false, {0, 2, 0, 0}, HitLeft, -8,
       {0, 2, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side->name << ": " << c.name);
    Start(*c.side);
    PlayerRecord& p = *c.side->player;
    p.x = c.side == &kLeft ? 150 : 480;
    const float x0 = p.x;
    if (c.air) p.air = 1, p.y = 200;
    Key(*c.side, &PlayerKeys::right) = c.before.rightKey;
    Key(*c.side, &PlayerKeys::left) = c.before.leftKey;
    Pad(*c.side, kPadRightBit) = c.before.rightPad;
    Pad(*c.side, kPadLeftBit) = c.before.leftPad;
    (c.hitByPad ? Pad(*c.side, kPadDecideBit) : Key(*c.side, &PlayerKeys::hit)) = 1;
    // A leftover value, so the check for 0 below shows that the press restarts the animation; the
    // draw, which would add 1, is not called.
    p.animFrames = 5;
    c.side->update();
    EXPECT_EQ(p.action, c.action);
    EXPECT_EQ(p.x, x0 + c.dx);
    EXPECT_EQ(p.busy, 1);
    EXPECT_EQ(p.animFrames, 0);
    EXPECT_EQ(Key(*c.side, &PlayerKeys::right), c.after.rightKey);
    EXPECT_EQ(Key(*c.side, &PlayerKeys::left), c.after.leftKey);
    EXPECT_EQ(Pad(*c.side, kPadRightBit), c.after.rightPad);
    EXPECT_EQ(Pad(*c.side, kPadLeftBit), c.after.leftPad);
  }
}

TEST_F(PlayersTest, OnePadBitForBothDirectionsDashesRightOnly) {
  Start(kLeft);
  Player1.x = 150;
  Pad1Buttons[PadLeft] = kPadRightBit;
  // One counter serves both directions. The walks cancel, then the right dash clears the counter,
  // so the left dash check reads 0 and does not start.
  Pad1Counters[kPadRightBit] = 8;
  KeyCounters[Player1Keys.hit] = 1;
  UpdatePlayer1();
  EXPECT_EQ(Player1.action, DashRight);
  EXPECT_EQ(Player1.x, 150.0f + 8.0f);  // walked right, walked left, one dash step right
  EXPECT_EQ(Pad1Counters[kPadRightBit], 0);
}

TEST_F(PlayersTest, ButtonNumbersOutsideThePadReadAsNeverPressed) {
  Start(kLeft);
  Player1.x = 150;
  Pad1Buttons[PadLeft] = 16;
  Pad1Buttons[PadRight] = 99;
  Pad1Buttons[PadUp] = -1;
  Pad1Buttons[PadDecide] = -2;
  for (int& c : Pad1Counters) c = 9;
  // A dash by the keyboard also re-arms the pad's right button, here none.
  KeyCounters[KeyRight] = 8;
  KeyCounters[KeyComma] = 1;
  Frame(kLeft);
  EXPECT_EQ(Player1.x, 150.0f + 8.0f + 8.0f);
  EXPECT_EQ(Player1.action, DashRight);
  EXPECT_EQ(Player1.air, 0);
  // The right button is number 99 here, so the dash has to skip clearing its counter, and the real
  // counters keep their 9.
  for (int c : Pad1Counters) EXPECT_EQ(c, 9);
  // With the pad's buttons out of range, a press on the pad does nothing.
  Start(kLeft);
  for (int& c : Pad1Counters) c = 1;
  Frame(kLeft);
  EXPECT_EQ(Player1.busy, 0);
  EXPECT_EQ(Player1.air, 0);
  EXPECT_EQ(Player1.x, 50.0f);
}

// Walking is limited to the line but the dash step after it is not. At 286 the walk goes nowhere
// and the dash gives 294; one frame later the next walk step is cut back to 286.
TEST_F(PlayersTest, DashOvershootsTheLineByOneStepAndWalkingPutsItBack) {
  struct Case {
    const char* name;
    const SideUnderTest* side;
    float x;
    bool right;
    float xDash, xWalk;
  };
  const Case cases[] = {
      {"left side toward the net", &kLeft, 286, true, 294, 286},
      {"left side toward the wall", &kLeft, 24, false, 16, 24},
      {"right side toward the net", &kRight, 354, false, 346, 354},
      {"right side toward the wall", &kRight, 616, true, 624, 616},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    Start(*c.side);
    PlayerRecord& p = *c.side->player;
    p.x = c.x;
    int PlayerKeys::*dir = c.right ? &PlayerKeys::right : &PlayerKeys::left;
    Key(*c.side, dir) = 8;
    Key(*c.side, &PlayerKeys::hit) = 1;
    Frame(*c.side);
    EXPECT_EQ(p.x, c.xDash);
    EXPECT_EQ(p.action, c.right ? DashRight : DashLeft);
    Key(*c.side, dir) = 1;  // held anew
    Key(*c.side, &PlayerKeys::hit) = 0;
    Frame(*c.side);
    EXPECT_EQ(p.x, c.xWalk);
  }
}

// While a dash runs, a step against it is refused and a step along it is still 8. The action stays
// the dash row in either case, where walking would otherwise set its own.
TEST_F(PlayersTest, DashBlocksWalkingTheOtherWayOnly) {
  struct Case {
    bool dashRight;
    bool holdRight;
    float dx;
  };
  const Case cases[] = {{true, false, 0}, {true, true, 8}, {false, true, 0}, {false, false, -8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dash " << (c.dashRight ? "right" : "left") << ", hold "
                                    << (c.holdRight ? "right" : "left"));
    Start(kLeft);
    Player1.x = 150;
    KeyCounters[c.dashRight ? KeyRight : KeyLeft] = 8;
    KeyCounters[KeyComma] = 1;
    Frame(kLeft);
    KeyCounters[KeyComma] = 0;
    KeyCounters[KeyRight] = KeyCounters[KeyLeft] = 0;
    KeyCounters[c.holdRight ? KeyRight : KeyLeft] = 1;
    const float x = Player1.x;
    Frame(kLeft);
    EXPECT_EQ(Player1.x, x + c.dx);
    EXPECT_EQ(Player1.action, c.dashRight ? DashRight : DashLeft);
  }
}

// Power is 1 + k / 8 % 4: k = 15 gives 2 and k = 24 gives 4. At k = 32, the action's last frame,
// it has wrapped to 1; at 33 the action is over and the ball is not touched. An ordinary hit's
// speed is power + 5, so the weakest is 6.
TEST_F(PlayersTest, PowerGrowsWithTheFramesSinceThePress) {
  struct Case {
    int k;      // frames from the press to the contact
    int power;  // 0: the action has ended, no hit
  };
  const Case cases[] = {{0, 1},  {7, 1},  {8, 2},  {15, 2}, {16, 3},
                        {23, 3}, {24, 4}, {31, 4}, {32, 1}, {33, 0}};
  for (const SideUnderTest* side : {&kLeft, &kRight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << side->name << " k " << c.k);
      Start(*side);
      BallAway();
      Ball.speed = 0;
      for (int f = 0; f <= c.k; ++f) {
        Key(*side, &PlayerKeys::hit) = f == 0 ? 1 : 2;
        if (f == c.k) BallOn(*side->player);
        Frame(*side);
      }
      EXPECT_EQ(Ball.speed, c.power == 0 ? 0.0f : c.power + 5.0f);
      if (c.power != 0) {
        EXPECT_EQ(side == &kLeft ? Ball.vx > 0 : Ball.vx < 0, true);
        EXPECT_EQ(side->player->hitLatch, 1);
      }
      EXPECT_EQ(side->player->busy, 0);
    }
  }
}

// A smash replaces the 5 of an ordinary hit with the player's smash bonus: at power 1 character 0
// gets 1 + 8 on the left and 1 + 12 on the right. It also changes the ball's row, to 1 for the
// left player and 2 for the right, and plays the attack sound. On the ground or swinging backward
// the hit is ordinary: speed 6, row 0.
TEST_F(PlayersTest, AirHitTowardTheNetIsASmash) {
  struct Case {
    const char* name;
    const SideUnderTest* side;
    uint8_t air;
    bool holdRight;
    int row;
    float speed;
    bool toTheRight;
  };
  const Case cases[] = {
      {"air, toward the net", &kLeft, 1, true, 1, 1 + 8.0f, true},
      {"air, toward the net, right side", &kRight, 1, false, 2, 1 + 12.0f, false},
      {"air, backward", &kLeft, 1, false, 0, 6, false},
      {"air, backward, right side", &kRight, 1, true, 0, 6, true},
      {"ground, toward the net", &kLeft, 0, true, 0, 6, true},
      {"ground, toward the net, right side", &kRight, 0, false, 0, 6, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name);
    Start(*c.side);
    PlayerRecord& p = *c.side->player;
    if (c.air) p.air = 1, p.y = 250;
    BallOn(p);
    Key(*c.side, c.holdRight ? &PlayerKeys::right : &PlayerKeys::left) = 1;
    Key(*c.side, &PlayerKeys::hit) = 1;
    rec::ClearLog();
    c.side->update();
    EXPECT_EQ(Ball.row, c.row);
    EXPECT_EQ(Ball.speed, c.speed);
    EXPECT_EQ(Ball.vx > 0, c.toTheRight);
    EXPECT_EQ(Plays(c.row == 0 ? HitSound : AttackSound), 1);
  }
}

// A hit sets hitLatch, and an overlap does not count while it is set. Without it, a ball still
// inside the box could be hit again by the next press.
TEST_F(PlayersTest, NoSecondHitUntilTheBoxesPart) {
  Start(kLeft);
  BallOn(Player1);
  KeyCounters[KeyComma] = 1;
  Frame(kLeft);
  ASSERT_EQ(Plays(HitSound), 1);
  // Still overlapping: a new press starts an action but does not hit.
  KeyCounters[KeyComma] = 0;
  Frame(kLeft);
  KeyCounters[KeyComma] = 1;
  Frame(kLeft);
  KeyCounters[KeyComma] = 2;
  Frame(kLeft);
  EXPECT_EQ(Plays(HitSound), 1);
  EXPECT_EQ(Player1.busy, 1);
  // One frame apart re-arms the contact; the running action hits on return.
  BallAway();
  Frame(kLeft);
  EXPECT_EQ(Player1.hitLatch, 0);
  BallOn(Player1);
  Frame(kLeft);
  EXPECT_EQ(Plays(HitSound), 2);
}

// The latch has a second way out besides the boxes parting. The ball stays on the player
// throughout, so the release at the end of the blocked action is what lets the last press hit.
TEST_F(PlayersTest, AnActionRunningOutItsTimeReleasesTheLatch) {
  Start(kLeft);
  BallOn(Player1);
  KeyCounters[KeyComma] = 1;
  Frame(kLeft);  // hit at once
  KeyCounters[KeyComma] = 0;
  Frame(kLeft);
  KeyCounters[KeyComma] = 1;  // a new action, blocked by the latch
  int frames = 0;
  while (Player1.busy || frames == 0) {
    Frame(kLeft);
    KeyCounters[KeyComma] = 2;
    ++frames;
  }
  EXPECT_EQ(frames, 33);
  EXPECT_EQ(Plays(HitSound), 1);
  EXPECT_EQ(Player1.hitLatch, 0);
  KeyCounters[KeyComma] = 1;
  Frame(kLeft);
  EXPECT_EQ(Plays(HitSound), 2);
}

// The action's length and its picture use separate clocks. A second press at frame 10 restarts the
// picture, so frame 18 shows column 1 again, yet busy still ends after f = 32, which is 33 drawn
// frames from the first press.
TEST_F(PlayersTest, AnActionEndsAfterItsThirtyThirdDrawnFrame) {
  for (int secondPress : {-1, 10}) {
    SCOPED_TRACE(secondPress);
    Start(kLeft);
    rec::ClearLog();
    for (int f = 0; f < 33; ++f) {
      KeyCounters[KeyComma] = f == 0 || f == secondPress ? 1 : 0;
      Frame(kLeft);
      EXPECT_EQ(Player1.busy, f < 32 ? 1 : 0) << "frame " << f;
    }
    // The second press restarts the picture, not the clock.
    const std::vector<rec::Call> draws = rec::Calls("DrawRotaGraph");
    const int restart = secondPress < 0 ? 0 : secondPress;
    for (int f = 0; f < 33; ++f) {
      const int frame = f < restart ? f : f - restart;
      EXPECT_EQ(draws[f].iarg(4), Player1.cells[HitRight * 4 + (frame / 8) % 4]) << "frame " << f;
    }
  }
}

// The cell is action * 4 + animFrames / 8 % 4, so IdleLeft at 20 is 1 * 4 + 2 = 6 and a clock of
// 32 wraps to the first column.
TEST_F(PlayersTest, DrawShowsTheActionRowAtTheClocksCell) {
  struct Case {
    int action, animFrames, cell;
  };
  const Case cases[] = {{IdleRight, 0, 0},  {IdleRight, 7, 0},  {IdleRight, 8, 1},
                        {IdleRight, 31, 3}, {IdleRight, 32, 0}, {IdleLeft, 20, 6},
                        {WalkLeft, 9, 13},  {HitLeft, 24, 23},  {DashLeft, 16, 30}};
  for (const SideUnderTest* side : {&kLeft, &kRight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << side->name << " action " << c.action << " clock "
                                      << c.animFrames);
      Start(*side);
      PlayerRecord& p = *side->player;
      p.action = c.action, p.animFrames = c.animFrames;
      p.x = 50.9f, p.y = 397.6f;
      rec::ClearLog();
      side->draw();
      ASSERT_EQ(rec::Count("DrawRotaGraph"), 1);
      const rec::Call d = rec::Calls("DrawRotaGraph")[0];
      EXPECT_EQ(d.iarg(0), 50);
      EXPECT_EQ(d.iarg(1), 397);
      EXPECT_EQ(d.arg(2), 1.0);
      EXPECT_EQ(d.arg(3), 0.0);
      EXPECT_EQ(d.iarg(4), p.cells[c.cell]);
      EXPECT_EQ(d.iarg(5), 1);
      EXPECT_EQ(d.iarg(6), 0);
      EXPECT_EQ(p.animFrames, c.animFrames + 1);
      EXPECT_EQ(p.actionFrames, 0);  // only an action's clock runs
    }
  }
}

// The position moves by vspeed before vspeed drops by 1. From 0, the first frame leaves y alone
// and sets -1; the second would sink 1 below the line, so y is put back and vspeed returns to 0.
// Standing is this two-frame cycle, so vspeed alone does not tell whether a player is in the air;
// air does.
TEST_F(PlayersTest, StandingAlternatesVspeedAndStaysOnTheFloorLine) {
  Start(kLeft);
  for (int f = 1; f <= 6; ++f) {
    Frame(kLeft);
    EXPECT_EQ(Player1.vspeed, f % 2 ? -1 : 0) << "frame " << f;
    EXPECT_EQ(Player1.y, kFloorLine) << "frame " << f;
    EXPECT_EQ(Player1.air, 0);
  }
}

// A jump of power j rises j + (j - 1) + ... + 1 = j * (j + 1) / 2, so 23 gives 276 and 20 gives
// 210. It takes j frames up, one with vspeed 0 and j down, which reaches the line at frame 2j + 1.
// Landing means passing the line, so it comes one frame later: frame 48 for j = 23.
TEST_F(PlayersTest, JumpRisesPausesFallsAndLandsInFrameTwoJPlusTwo) {
  struct Case {
    const SideUnderTest* side;
    int character;
    int jumpPower;
    float rise;
    bool byPad;
    uint8_t sound;
  };
  const Case cases[] = {
      {&kLeft, 0, 23, 276, false, 1},  {&kRight, 0, 20, 210, false, 1},
      {&kLeft, 2, 26, 351, true, 1},   {&kRight, 3, 20, 210, true, 1},
      {&kLeft, 1, 23, 276, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.side->name << " character " << c.character);
    Start(*c.side, c.character);
    SoundOn = c.sound;
    rec::ClearLog();
    PlayerRecord& p = *c.side->player;
    const int j = c.jumpPower;
    float top = kFloorLine;
    for (int f = 1; f <= 2 * j + 2; ++f) {
      (c.byPad ? Pad(*c.side, kPadUpBit) : Key(*c.side, &PlayerKeys::jump)) = f;  // held down
      Frame(*c.side);
      top = std::fmin(top, p.y);
      if (f == j || f == j + 1) {  // the top, held for one frame
        EXPECT_EQ(p.y, kFloorLine - c.rise);
      }
      if (f == 2 * j + 1) {  // back on the line, which is not a landing
        EXPECT_EQ(p.y, kFloorLine);
      }
      EXPECT_EQ(p.air, f < 2 * j + 2 ? 1 : 0) << "frame " << f;
    }
    EXPECT_EQ(top, kFloorLine - c.rise);
    EXPECT_EQ(p.vspeed, 0);
    // The key stays down to the landing, and one sound shows that holding does not start another
    // jump; with sounds off the jump itself is the same and the count is 0.
    EXPECT_EQ(Plays(JumpSound), c.sound);
  }
}

// The hit is handled before the jump in one update. A press that misses leaves the action running
// and blocks the jump; one that hits has already ended its action, so the jump goes ahead in the
// same frame.
TEST_F(PlayersTest, JumpNeedsTheGroundAndNoActionInProgress) {
  struct Case {
    const char* name;
    bool hitEarlier;   // a hit press in the frame before
    bool hitNow;       // a hit press in the jump's frame
    bool ballOnPlayer;
    bool inAir;
    bool jumps;
  };
  const Case cases[] = {
      {"free on the ground", false, false, false, false, true},
      {"during an action", true, false, false, false, false},
      {"with a hit press that misses", false, true, false, false, false},
      {"with a hit press that hits", false, true, true, false, true},
      {"already in the air", false, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start(kLeft);
    if (c.inAir) Player1.air = 1, Player1.y = 200, Player1.vspeed = 5;
    if (c.hitEarlier) {
      KeyCounters[KeyComma] = 1;
      Frame(kLeft);
      KeyCounters[KeyComma] = 0;
    }
    if (c.ballOnPlayer) BallOn(Player1);
    KeyCounters[KeyComma] = c.hitNow ? 1 : 0;
    KeyCounters[KeyUp] = 1;
    rec::ClearLog();
    Frame(kLeft);
    EXPECT_EQ(Plays(JumpSound), c.jumps ? 1 : 0);
    if (c.jumps) {
      EXPECT_EQ(Player1.vspeed, 23 - 1);
    }
    if (c.inAir) {  // the jump in progress goes on untouched
      EXPECT_EQ(Player1.vspeed, 4);
    }
  }
}

// ---- A whole rally on the keyboard -----------------------------------------------

// A simple player for the scripted rally: runs under the ball on its own half,
// swings when it comes near and, once told to, jumps and smashes toward the net.
struct ScriptedPlayer {
  PlayerRecord* player;
  PlayerKeys* keys;
  bool leftSide;
  float swingReach;  // how high above the player the swing starts
  int smashAfterHits;  // 0: never smashes

  // Sets the raw key state for the coming frame, so it must run before UpdateKeyCounters; the
  // counters it reads are still those of the frame before. The four keys are released first, and a
  // key is down just when this frame's rules ask for it.
  void Drive() const {
    const PlayerRecord& p = *player;
    for (int key : {keys->left, keys->right, keys->jump, keys->hit}) rec::SetKey(key, false);
    const bool mine = leftSide ? Ball.x < 310 : Ball.x > 330;
    if (!mine) return;
    const bool smashing = smashAfterHits > 0 && HitsSoFar() >= smashAfterHits;
    const int towardNet = leftSide ? keys->right : keys->left;
    // Aims 10 pixels behind the ball as seen from the net, so the ball stays on the net side of
    // the player.
    const float aim = Ball.x + (leftSide ? -10.0f : 10.0f);
    // In the air, toward the net has to be held, since that is what makes the hit a smash.
    // Otherwise a band of 4 pixels around the aim keeps the player from stepping to and fro.
    if (p.air && smashing)
      rec::SetKey(towardNet, true);
    else if (aim > p.x + 4)
      rec::SetKey(keys->right, true);
    else if (aim < p.x - 4)
      rec::SetKey(keys->left, true);
    const float dx = std::fabs(Ball.x - p.x), above = p.y - Ball.y;
    if (smashing && !p.air && Ball.vy > 0 && dx < 40 && above > 200 && above < 260)
      rec::SetKey(keys->jump, true);
    // The hit counter has to be 0, so the key was up last frame and this counts as a press; a key
    // kept down would not start an action.
    if (KeyCounters[keys->hit] == 0 && dx < 60 && above < swingReach && above > -40 && !p.busy)
      rec::SetKey(keys->hit, true);
  }
  static int HitsSoFar() {
    int n = 0;
    for (SoundHandle h : rec::SoundsPlayed()) n += h == HitSound;
    return n;
  }
};

// Runs the match order by hand: keys, counters, both players, ball, then drawing. The input rules
// and the random number are fixed, so the same frames and sounds come out each run, and a change
// to movement, power or bounce rules can shift the exact values below.
TEST_F(PlayersTest, ScriptedRallyIsHitSmashedAndScored) {
  Player1Character = 4;  // the boss jumps high enough to smash over the net
  Player2Character = 0;
  InitPlayer1();
  InitPlayer2();
  rec::QueueRand({1});  // served toward the left side
  ServeBall();
  BallLive = 1;
  rec::ClearLog();
  const ScriptedPlayer left{&Player1, &Player1Keys, true, 70, 5};
  const ScriptedPlayer right{&Player2, &Player2Keys, false, 160, 0};
  int netBounces = 0, wallBounces = 0, smashRow = -1, frames = 0;
  // The first WaitTimer call marks the end of the rally; 2000 stops the loop if that does not
  // come.
  for (; frames < 2000 && rec::Count("WaitTimer") == 0; ++frames) {
    left.Drive();
    right.Drive();
    UpdateKeyCounters();
    UpdatePadCounters();
    const float vx = Ball.vx;
    const size_t sounds = rec::SoundsPlayed().size();
    UpdatePlayer1();
    UpdatePlayer2();
    // A sound made during the player updates marks a frame in which a player acted, so a turn of
    // vx there is not counted as a bounce. A jump sound counts as well.
    const bool hit = rec::SoundsPlayed().size() != sounds;
    if (Plays(AttackSound) == 1 && smashRow < 0) smashRow = Ball.row;
    UpdateBall();
    // Leaving before ++frames keeps the number of the contact frame itself.
    if (rec::Count("WaitTimer") != 0) break;
    // A bounce turns vx around at the same size; netLatch tells the net from a wall.
    if (!hit && Ball.vx == -vx) ++(Ball.netLatch ? netBounces : wallBounces);
    DrawPlayer1();
    DrawPlayer2();
    DrawBall();
  }
  std::vector<std::string> sounds;
  for (SoundHandle h : rec::SoundsPlayed()) sounds.push_back(rec::HandlePath(h));
  const std::vector<std::string> expected = {
      "./dat/se/hit.wav",  "./dat/se/hit.wav",    "./dat/se/hit.wav",
      "./dat/se/hit.wav",  "./dat/se/hit.wav",    "./dat/se/jump.wav",
      "./dat/se/attack.wav", "./dat/se/miss.wav"};
  EXPECT_EQ(sounds, expected);
  EXPECT_EQ(frames, 722);  // the frame of the floor contact
  EXPECT_EQ(smashRow, 1);
  EXPECT_GE(netBounces, 1);
  EXPECT_GE(wallBounces, 1);
  EXPECT_EQ(LeftScore, 1);
  EXPECT_EQ(RightScore, 0);
}

}  // namespace
