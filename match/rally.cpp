// The start of every rally, the 3-2-1 countdown that puts the ball in play, and
// the move to the next stage of the one-player ladder.
#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"

namespace {

constexpr int kCountdownStartDigit = 3;
constexpr float kCountdownStartX = 300.0f;
constexpr float kCountdownStartY = 200.0f;
constexpr float kCountdownStartScale = 6.0f;
constexpr int kCountdownStartAlpha = 255;
constexpr int kFramesPerDigit = 60;
constexpr int kShrinkEvery = 3;           // frames between shrink and fade steps
constexpr int kAlphaStep = 4;
constexpr float kScaleStep = 0.2f;

void StartCountdown() {
  CountdownActive = 1;
  CountdownDigit = kCountdownStartDigit;
  CountdownFrames = 0;
  CountdownX = kCountdownStartX;
  CountdownY = kCountdownStartY;
  CountdownScale = kCountdownStartScale;
  CountdownAlpha = kCountdownStartAlpha;
}

void DrawCountdownDigit() {
  SetDrawBlendMode(1, CountdownAlpha);
  DrawNumber(CountdownDigit, static_cast<int>(CountdownX), static_cast<int>(CountdownY),
             CountdownScale);
  SetDrawBlendMode(0, 0);
}

// Each digit starts big and opaque again; after the last one the ball goes live.
void NextDigit() {
  CountdownDigit -= 1;
  CountdownScale = kCountdownStartScale;
  CountdownAlpha = kCountdownStartAlpha;
  CountdownFrames = 0;
  if (CountdownDigit != 0) return;
  PlayEffect(StartSound);
  BallLive = 1;
  CountdownActive = 0;
}

}  // namespace

void ResetRally() {
  RallyFrames = 0;
  BallLive = 0;
  InitPlayer1();
  InitPlayer2();
  SelectCpuPreset();
  ServeBall();
  StartCountdown();
}

void AdvanceStage() {
  Stage += 1;  // first, so the rally reset picks the new stage's opponent
  ResetRally();
  LeftScore = 0;
  RightScore = 0;
  ResetVsIntro();
}

void UpdateCountdown() {
  if (CountdownActive == 0) return;
  DrawCountdownDigit();
  if (CountdownFrames % kShrinkEvery == 0) {
    CountdownAlpha -= kAlphaStep;
    CountdownScale -= kScaleStep;
  }
  if (CountdownFrames == kFramesPerDigit) NextDigit();
  CountdownFrames += 1;  // the frame of a new digit counts too, so later digits start at 1
}
