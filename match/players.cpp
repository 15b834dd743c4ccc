// The two human players as one family: one init, update and draw, driven by a
// table of what differs between the left and the right side.
#include "match/match.h"
#include "shell/shell.h"

namespace {

struct Stats {
  float speed;
  int jumpPower;
  float smashBonus;
};

// By character index: mouse, dog, cat, bear, boss. The two sides differ on
// purpose, so the same animal plays differently on each half.
constexpr Stats kLeftStats[kCharacterCount] = {
    {8.0f, 23, 8.0f}, {6.0f, 23, 12.0f}, {6.0f, 26, 8.0f}, {4.0f, 23, 16.0f}, {8.0f, 26, 18.0f}};
constexpr Stats kRightStats[kCharacterCount] = {
    {8.0f, 20, 12.0f}, {6.0f, 23, 12.0f}, {8.0f, 26, 8.0f}, {4.0f, 20, 16.0f}, {8.0f, 26, 18.0f}};

enum Direction { Left, Right };

struct Side {
  PlayerRecord& player;
  const int& character;
  const Stats* stats;     // this side's column of the stat table
  float startX;
  int idleAction;
  const PlayerKeys& keys;
  int pad;                // joypad number, 1 or 2
  float leftLimit;        // walking left stops the left edge here
  float rightLimit;       // walking right stops the right edge here
  int hitAction;          // a hit press hits toward the net
  Direction backwardHeld; // held in the air, it turns the hit backward
  int backwardAction;
  Direction smashHeld;    // held toward the net, it makes an air hit a smash
};

const Side kLeftSide{Player1,     Player1Character, kLeftStats, 50.0f,   IdleRight,
                     Player1Keys, 1,                0.0f,       310.0f,  HitRight,
                     Left,        HitLeft,          Right};
const Side kRightSide{Player2,     Player2Character, kRightStats, 600.0f, IdleLeft,
                      Player2Keys, 2,                330.0f,      640.0f, HitLeft,
                      Right,       HitRight,         Left};

constexpr float kFloor = 430.0f;
constexpr int kHumanFrameDelay = 8;

float HalfWidth(const PlayerRecord& p) { return static_cast<float>(p.w / 2); }
float FloorLine(const PlayerRecord& p) { return kFloor - static_cast<float>(p.h / 2); }

// ---- Input terms: every call reads the counters as they stand now ----------
int& DirectionKey(const Side& s, Direction d) {
  return KeyCounters[d == Left ? s.keys.left : s.keys.right];
}
PadAction DirectionPad(Direction d) { return d == Left ? PadLeft : PadRight; }

bool Held(const Side& s, Direction d) {
  return DirectionKey(s, d) != 0 || PadCounter(s.pad, DirectionPad(d)) != 0;
}
bool HeldLong(const Side& s, Direction d) {
  return DirectionKey(s, d) > 7 || PadCounter(s.pad, DirectionPad(d)) > 7;
}
bool HitPressed(const Side& s) {
  return KeyCounters[s.keys.hit] == 1 || PadCounter(s.pad, PadDecide) == 1;
}
bool JumpPressed(const Side& s) {
  return KeyCounters[s.keys.jump] == 1 || PadCounter(s.pad, PadUp) == 1;
}
// A dash re-arms its direction: the next dash needs a fresh long hold.
void ClearDirection(const Side& s, Direction d) {
  DirectionKey(s, d) = 0;
  ClearPadCounter(s.pad, DirectionPad(d));
}

// ---- Update steps ------------------------------------------------------------
void Idle(const Side& s) {
  if (!s.player.busy) s.player.action = s.idleAction;
}

void WalkRightStep(const Side& s) {
  PlayerRecord& p = s.player;
  if (!Held(s, Right) || p.action == DashLeft) return;
  p.x += p.speed;
  if (p.x + HalfWidth(p) > s.rightLimit) p.x = s.rightLimit - HalfWidth(p);
  if (!p.busy) p.action = WalkRight;
}

void WalkLeftStep(const Side& s) {
  PlayerRecord& p = s.player;
  if (!Held(s, Left) || p.action == DashRight) return;
  p.x -= p.speed;
  if (p.x - HalfWidth(p) < s.leftLimit) p.x = s.leftLimit + HalfWidth(p);
  if (!p.busy) p.action = WalkLeft;
}

// One unclamped step: a dash may overshoot the walking limit by one step.
void Dash(const Side& s, Direction d) {
  PlayerRecord& p = s.player;
  p.x += d == Right ? p.speed : -p.speed;
  ClearDirection(s, d);
  p.action = d == Right ? DashRight : DashLeft;
}

void HitPress(const Side& s) {
  PlayerRecord& p = s.player;
  if (!HitPressed(s)) return;
  p.action = s.hitAction;
  if (Held(s, s.backwardHeld) && p.air) p.action = s.backwardAction;
  if (HeldLong(s, Right) && !p.air) Dash(s, Right);
  if (HeldLong(s, Left) && !p.air) Dash(s, Left);
  // The action clock keeps running from the first press of the action.
  p.animFrames = 0;
  p.busy = 1;
}

void Contact(const Side& s) {
  PlayerRecord& p = s.player;
  if (!p.busy || !BoxesOverlap(p, Ball) || p.hitLatch) return;
  const int power = (p.animFrames / p.frameDelay) % p.cellsPerRow + 1;
  const uint8_t smash = Held(s, s.smashHeld) ? 1 : 0;
  HitBall(p.action, power, p.air, smash, p.smashBonus);
  p.hitLatch = 1;
  p.actionFrames = 0;
  p.busy = 0;
}

void ReleaseLatch(const Side& s) {
  if (!BoxesOverlap(s.player, Ball)) s.player.hitLatch = 0;
}

void Jump(const Side& s) {
  PlayerRecord& p = s.player;
  if (!JumpPressed(s) || p.air || p.busy) return;
  p.vspeed = p.jumpPower;
  p.air = 1;
  PlayEffect(JumpSound);
}

// Standing players fall one pixel every other frame and land straight back.
void MoveVertically(const Side& s) {
  PlayerRecord& p = s.player;
  p.y -= static_cast<float>(p.vspeed);
  p.vspeed -= 1;
  if (p.y > FloorLine(p)) {
    p.y = FloorLine(p);
    p.vspeed = 0;
    p.air = 0;
  }
}

// ---- The family's three operations -----------------------------------------
void InitPlayer(const Side& s) {
  PlayerRecord& p = s.player;
  for (int k = 0; k < kSheetCells; ++k) p.cells[k] = CharacterSheets[s.character][k];
  GetGraphSize(p.cells[0], &p.w, &p.h);
  p.x = s.startX;
  p.y = FloorLine(p);
  p.animFrames = p.actionFrames = p.vspeed = 0;
  p.busy = p.air = p.hitLatch = 0;
  p.action = s.idleAction;
  p.cellsPerRow = 4;
  p.frameDelay = kHumanFrameDelay;
  const Stats& st = s.stats[s.character];
  p.speed = st.speed;
  p.jumpPower = st.jumpPower;
  p.smashBonus = st.smashBonus;
}

void UpdatePlayer(const Side& s) {
  Idle(s);
  WalkRightStep(s);
  WalkLeftStep(s);
  HitPress(s);
  Contact(s);
  ReleaseLatch(s);
  Jump(s);
  MoveVertically(s);
}


}  // namespace

void DrawPlayerRecord(PlayerRecord& p) {
  const int cell = (p.animFrames / p.frameDelay) % p.cellsPerRow + p.cellsPerRow * p.action;
  DrawRotaGraph(static_cast<int>(p.x), static_cast<int>(p.y), 1.0, 0.0, p.cells[cell], 1, 0);
  p.animFrames += 1;
  if (!p.busy) return;
  p.actionFrames += 1;
  if (p.actionFrames > p.cellsPerRow * p.frameDelay) {
    p.actionFrames = 0;
    p.busy = 0;
    p.hitLatch = 0;
  }
}

void InitPlayer1() { InitPlayer(kLeftSide); }
void InitPlayer2() { InitPlayer(kRightSide); }
void UpdatePlayer1() { UpdatePlayer(kLeftSide); }
void UpdatePlayer2() { UpdatePlayer(kRightSide); }
void DrawPlayer1() { DrawPlayerRecord(Player1); }
void DrawPlayer2() { DrawPlayerRecord(Player2); }
