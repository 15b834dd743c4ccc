// The computer opponent: its ten presets by level and stage, its choice for the
// current stage, its frame of decisions and its drawing.
#include "match/match.h"
#include "shell/shell.h"

namespace {

// One row of the ladder: who the opponent is on a level's stage and how it plays.
struct CpuPresetRow {
  int level;
  int stage;
  int sheet;  // CharacterSheets index, also the CpuCharacter it sets
  float speed;
  int jumpPower;
  float smashBonus;
  int hitChance;
  int smashChance;
  int jumpChance;
};

constexpr int kCpuPresetCount = 10;
constexpr CpuPresetRow kCpuPresetTable[kCpuPresetCount] = {
    {0, 1, 0, 4.0f, 20, 8.0f, 15, 10, 90},  {0, 2, 1, 6.0f, 20, 8.0f, 15, 10, 90},
    {0, 3, 2, 6.0f, 23, 12.0f, 15, 10, 90}, {1, 1, 0, 6.0f, 20, 12.0f, 10, 5, 70},
    {1, 2, 1, 4.0f, 20, 16.0f, 10, 5, 70},  {1, 3, 2, 6.0f, 26, 12.0f, 10, 5, 70},
    {2, 1, 0, 6.0f, 26, 12.0f, 2, 2, 50},   {2, 2, 1, 8.0f, 23, 16.0f, 2, 2, 50},
    {2, 3, 2, 8.0f, 26, 16.0f, 2, 2, 50},   {2, 4, 4, 8.0f, 26, 18.0f, 2, 1, 50},
};

constexpr float kCpuStartX = 600.0f;
constexpr int kFloorY = 430;
constexpr int kCpuFrameDelay = 15;
constexpr int kCellsPerRow = 4;
constexpr int kCourtRight = 640;
constexpr int kNetRight = 330;       // the computer's half starts here
constexpr int kFollowLeftLimit = 234;  // a ball at or left of this is not chased
constexpr int kDashReach = 32;       // a dash needs the ball this much further away
constexpr int kDashWaitFrames = 180; // no dash in the first live frames of a rally
constexpr int kJumpClearance = 30;   // the ball must be this far above the head
constexpr int kSmashHeight = 64;     // the ball must be this far above the net top
constexpr int kNetTop = 290;

// The gates: the computer does a thing when its draw gives exactly 1.
bool Gate(int chance) { return GetRand(chance) == 1; }

void BuildPreset(PlayerRecord& p, const CpuPresetRow& row) {
  p = PlayerRecord{};
  for (int i = 0; i < kSheetCells; ++i) p.cells[i] = CharacterSheets[row.sheet][i];
  GetGraphSize(p.cells[0], &p.w, &p.h);
  p.x = kCpuStartX;
  p.y = static_cast<float>(kFloorY - p.h / 2);
  p.cellsPerRow = kCellsPerRow;
  p.frameDelay = kCpuFrameDelay;
  p.action = IdleLeft;
  p.speed = row.speed;
  p.jumpPower = row.jumpPower;
  p.smashBonus = row.smashBonus;
  p.hitChance = row.hitChance;
  p.smashChance = row.smashChance;
  p.jumpChance = row.jumpChance;
}

bool Dashing(const PlayerRecord& p) { return p.action == DashRight || p.action == DashLeft; }

void StartAction(PlayerRecord& p, int action) {
  p.action = action;
  p.animFrames = 0;
  p.busy = 1;
}

// Walks right toward the ball, and sometimes dashes when it is far away.
void FollowRight(PlayerRecord& p, float bx) {
  int half = p.w / 2;
  p.x += p.speed;
  if (p.x + half > kCourtRight) p.x = static_cast<float>(kCourtRight - half);
  int r1 = GetRand(2);
  if (!p.busy && !p.air && bx - kDashReach > p.x && RallyFrames > kDashWaitFrames && r1 == 1) {
    StartAction(p, DashRight);
    p.x += p.speed;  // the dash's own step may cross the wall line; the next walk puts it back
  } else if (!p.busy) {
    p.action = WalkRight;
  }
}

// Walks left toward the ball, and sometimes dashes when it is far away on this side.
void FollowLeft(PlayerRecord& p, float bx) {
  int half = p.w / 2;
  p.x -= p.speed;
  if (p.x - half < kNetRight) p.x = static_cast<float>(kNetRight + half);
  int r2 = GetRand(2);
  if (!p.busy && !p.air && bx + kDashReach < p.x && bx > kNetRight &&
      RallyFrames > kDashWaitFrames && r2 == 1) {
    StartAction(p, DashLeft);
    p.x -= p.speed;
  } else if (!p.busy) {
    p.action = WalkLeft;
  }
}

bool OverlapsBallHorizontally(const PlayerRecord& p) {
  int half = p.w / 2;
  int ballHalf = Ball.w / 2;
  return Ball.x + ballHalf > p.x - half && p.x + half > Ball.x - ballHalf;
}

void TryJump(PlayerRecord& p, bool overlap) {
  bool jumpGate = Gate(p.jumpChance);  // drawn in every live frame, whatever else holds
  if (overlap && Ball.y < p.y - p.h / 2 - kJumpClearance && !Dashing(p) && !p.air && jumpGate) {
    p.vspeed = p.jumpPower;
    p.air = 1;
    PlayEffect(JumpSound);
  }
}

void MoveVertically(PlayerRecord& p) {
  p.y -= p.vspeed;
  p.vspeed -= 1;
  int floorLine = kFloorY - p.h / 2;
  if (p.y > floorLine) {
    p.y = static_cast<float>(floorLine);
    p.vspeed = 0;
    p.air = 0;
  }
}

// The number of the cell on show within the action's row, 1 to 4: later is stronger.
int HitPower(const PlayerRecord& p) { return (p.animFrames / p.frameDelay) % p.cellsPerRow + 1; }

void TryContact(PlayerRecord& p) {
  if (!BoxesOverlap(p, Ball) || p.hitLatch) return;
  int power = HitPower(p);
  bool smashGate = Gate(p.smashChance);  // drawn at every contact, on the floor too
  uint8_t smash = smashGate && Ball.y + kSmashHeight < kNetTop;
  HitBall(p.action, power, p.air, smash, p.smashBonus);
  p.hitLatch = 1;
  p.actionFrames = 0;
  p.busy = 0;
}

}  // namespace

void InitCpuPresets() {
  for (int i = 0; i < kCpuPresetCount; ++i) BuildPreset(CpuPresets[i], kCpuPresetTable[i]);
}

void SelectCpuPreset() {
  for (int i = 0; i < kCpuPresetCount; ++i) {
    const CpuPresetRow& row = kCpuPresetTable[i];
    if (row.level != Level || row.stage != Stage) continue;
    CpuPlayer = CpuPresets[i];
    CpuCharacter = row.sheet;
    return;
  }
}

void UpdateCpuPlayer() {
  PlayerRecord& p = CpuPlayer;
  if (BallLive != 1) return;
  if (!p.busy) p.action = IdleLeft;
  float bx = Ball.x;
  if (bx > p.x && p.action != DashLeft) FollowRight(p, bx);
  if (p.x > bx && bx > kFollowLeftLimit && p.action != DashRight) FollowLeft(p, bx);
  bool overlap = OverlapsBallHorizontally(p);
  TryJump(p, overlap);
  MoveVertically(p);
  bool swinging = p.busy;
  if (overlap && !p.busy && Gate(p.hitChance)) {
    StartAction(p, HitLeft);
    swinging = true;
  }
  if (swinging) TryContact(p);
  if (!BoxesOverlap(p, Ball)) p.hitLatch = 0;
}

void DrawCpuPlayer() { DrawPlayerRecord(CpuPlayer); }
