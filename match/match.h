// The match: ball, players, computer opponent, rally reset, countdown, court and
// the two match scenes. Every match global is declared here and defined in
// match/globals.cpp.
#pragma once
#include <cstdint>

#include "platform/platform.h"

// The sheet row a player shows, which is also what it is doing.
enum PlayerAction : int {
  IdleRight = 0,
  IdleLeft = 1,
  WalkRight = 2,
  WalkLeft = 3,
  HitRight = 4,
  HitLeft = 5,
  DashRight = 6,
  DashLeft = 7,
};

// One player on the court. Field order and types are part of the match's
// recorded behaviour: keep them.
struct PlayerRecord {
  float x;                  // centre x
  float y;                  // centre y
  int w;                    // cell width from GetGraphSize
  int h;                    // cell height
  GraphicHandle cells[32];  // a copy of the character's sheet
  int cellsPerRow;          // 4
  int frameDelay;           // frames per cell: 8 human, 15 computer
  int action;               // a PlayerAction, also the sheet row drawn
  uint8_t busy;             // a hit or dash is running
  int actionFrames;         // frames drawn while busy
  int vspeed;               // upward speed
  uint8_t air;              // off the ground
  uint8_t hitLatch;         // this overlap with the ball has already hit it
  int animFrames;           // animation clock
  float speed;              // running speed
  int jumpPower;            // vspeed at take-off
  float smashBonus;         // added to the power of a smash
  int hitChance;            // computer only: n of the one-in-(n + 1) hit gate
  int smashChance;          // computer only: n of the smash gate
  int jumpChance;           // computer only: n of the jump gate
};

struct BallRecord {
  float x;                  // centre x
  float y;                  // centre y
  int w;                    // cell width, from GetGraphSize at each serve
  int h;                    // cell height
  GraphicHandle cells[12];  // the ball sheet, loaded at start-up
  int cellsPerRow;          // 4
  int frameDelay;           // 10
  int row;                  // 0 flight, 1 smash right, 2 smash left
  float speed;              // launch speed of the last serve or hit
  float vx;                 // horizontal velocity, + right
  float vy;                 // vertical velocity, + down
  float angle;              // launch direction in degrees
  float spin;               // turn of the drawn ball, radians
  int frames;               // animation clock
  uint8_t netLatch;         // already bounced during this contact with the net
};

extern PlayerRecord Player1;         // left player; InitPlayer1 at each rally reset
extern PlayerRecord Player2;         // right human player; InitPlayer2 at each rally reset
extern PlayerRecord CpuPresets[10];  // one opponent per level and stage; InitCpuPresets
extern PlayerRecord CpuPlayer;       // the right player of the 1P game; SelectCpuPreset
extern BallRecord Ball;              // the ball; cells from LoadAssets, the rest from ServeBall

// The countdown before each serve; ResetRally and UpdateCountdown write it.
extern uint8_t CountdownActive;  // running; 0 once the ball is in play
extern int CountdownDigit;       // 3, 2, 1; 0 when ended
extern int CountdownFrames;      // frames within the current digit
extern float CountdownX;         // 300
extern float CountdownY;         // 200
extern float CountdownScale;     // 6.0, shrinking
extern int CountdownAlpha;       // 255, fading

uint8_t BoxesOverlap(const PlayerRecord& player, const BallRecord& ball);

void ServeBall();
void HitBall(int action, int power, uint8_t air, uint8_t smash, float smashBonus);
uint8_t BallTouchesNet();
void UpdateBall();
void DrawBall();

void InitPlayer1();
void InitPlayer2();
void UpdatePlayer1();
void UpdatePlayer2();
void DrawPlayer1();
void DrawPlayer2();
// Draws a player's cell, then runs its animation and action clocks; the action
// ends once its clock passes a row's worth of cells. Humans and computer alike.
void DrawPlayerRecord(PlayerRecord& p);

void InitCpuPresets();
void SelectCpuPreset();
void UpdateCpuPlayer();
void DrawCpuPlayer();

void ResetRally();
void AdvanceStage();
void UpdateCountdown();

void SceneMatch1P();
void SceneMatch2P();
void DrawCourt();
void DrawMatchPoint();
void CaptureBackdrop();
