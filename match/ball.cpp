// The ball: the serve, the answer to a hit or smash, the flight with walls, net
// and floor, the point it scores, and its drawing.
#include <cmath>

#include "match/match.h"
#include "shell/shell.h"

namespace {

constexpr float kPi = 3.1415f;          // every degree conversion uses this value
constexpr float kGravity = 0.1f;        // added to vy once per live frame
constexpr float kSpinStep = 0.02f;      // radians per live frame above the floor line
constexpr float kServeX = 315.0f;
constexpr float kServeY = -10.0f;
constexpr float kServeSpeed = 5.0f;
constexpr float kServeLeftAngle = 220.0f;   // toward the left side
constexpr float kServeRightAngle = 320.0f;  // toward the right side
constexpr float kLeftWall = 0.0f;
constexpr float kRightWall = 640.0f;
constexpr float kNetLeft = 310.0f;
constexpr float kNetRight = 330.0f;
constexpr float kNetTop = 290.0f;
constexpr float kFloor = 430.0f;
constexpr int kPointPauseMs = 1500;

float HalfWidth() { return static_cast<float>(Ball.w / 2); }
float HalfHeight() { return static_cast<float>(Ball.h / 2); }

// Turns Ball.angle and Ball.speed into velocities. Every intermediate is kept
// as a single so that recorded rallies replay to the last bit. An upward launch
// (serve, normal hit) negates the sine because y grows downward.
void Launch(bool upward) {
  const float radians = Ball.angle * kPi / 180.0f;
  const float cosine = std::cos(radians);
  const float sine = std::sin(radians);
  Ball.vx = cosine * Ball.speed;
  Ball.vy = upward ? -sine * Ball.speed : sine * Ball.speed;
}

void Smash(int action, float power, float smashBonus) {
  Ball.speed = power + smashBonus;
  Ball.angle = 5.0f * power + 10.0f;
  Launch(false);
  PlayEffect(AttackSound);
  Ball.row = action == HitRight ? 1 : 2;
}

void NormalHit(float power) {
  Ball.speed = power + 5.0f;
  Ball.angle = 5.0f * power + 45.0f;
  Launch(true);
  PlayEffect(HitSound);
  Ball.row = 0;
}

void Move() {
  Ball.x += Ball.vx;
  Ball.y += Ball.vy;
  Ball.vy += kGravity;
}

void Spin() {
  if (Ball.y < kFloor - HalfHeight()) Ball.spin += kSpinStep;
}

// The ball is not pushed back inside: it may stand partly beyond the wall.
void BounceOffWalls() {
  if (Ball.x - HalfWidth() < kLeftWall || Ball.x + HalfWidth() > kRightWall) Ball.vx = -Ball.vx;
}

// One bounce per contact: the latch holds until a frame clear of the net.
void BounceOffNet() {
  if (BallTouchesNet() && !Ball.netLatch) {
    Ball.netLatch = 1;
    Ball.vx = -Ball.vx;
  }
}

void FollowSmashDirection() {
  if (Ball.row == 1 || Ball.row == 2) Ball.row = Ball.vx > 0 ? 1 : 2;
}

void ReleaseNetLatch() {
  if (!BallTouchesNet()) Ball.netLatch = 0;
}

// A centre over the net, or beyond a wall, scores for nobody.
void ScorePoint() {
  if (Ball.x >= kLeftWall && Ball.x <= kNetLeft) RightScore += 1;
  if (Ball.x >= kNetRight && Ball.x <= kRightWall) LeftScore += 1;
}

void CheckFloor() {
  if (!(Ball.y + HalfHeight() > kFloor)) return;
  PlayEffect(MissSound);
  ScorePoint();
  ResetRally();
  WaitTimer(kPointPauseMs);
}

}  // namespace

void ServeBall() {
  GetGraphSize(Ball.cells[0], &Ball.w, &Ball.h);
  Ball.spin = 0.0f;
  Ball.x = kServeX;
  Ball.y = kServeY;
  Ball.cellsPerRow = 4;
  Ball.frameDelay = 10;
  Ball.speed = kServeSpeed;
  Ball.frames = 0;
  Ball.row = 0;
  Ball.netLatch = 0;
  // One serve in three goes left, two in three go right.
  Ball.angle = GetRand(2) == 1 ? kServeLeftAngle : kServeRightAngle;
  Launch(true);
}

void HitBall(int action, int power, uint8_t air, uint8_t smash, float smashBonus) {
  const float p = static_cast<float>(power);
  if (air == 1 && smash == 1)
    Smash(action, p, smashBonus);
  else
    NormalHit(p);
  if (action == HitLeft) Ball.vx = -Ball.vx;
}

uint8_t BallTouchesNet() {
  return Ball.x - HalfWidth() < kNetRight && Ball.x + HalfWidth() > kNetLeft &&
         Ball.y - HalfHeight() < kFloor && Ball.y + HalfHeight() > kNetTop;
}

void UpdateBall() {
  if (!BallLive) return;
  Move();
  Spin();
  BounceOffWalls();
  BounceOffNet();
  FollowSmashDirection();
  ReleaseNetLatch();
  CheckFloor();
}

void DrawBall() {
  const int cell = (Ball.frames / Ball.frameDelay) % Ball.cellsPerRow + Ball.row * Ball.cellsPerRow;
  // Only the ordinary flight turns; the smash rows carry their own motion.
  const float turn = Ball.row == 0 ? Ball.spin : 0.0f;
  DrawRotaGraph(static_cast<int>(Ball.x), static_cast<int>(Ball.y), 1.0, turn, Ball.cells[cell], 1,
                0);
  Ball.frames += 1;
}
