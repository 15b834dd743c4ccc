// Definitions of the match globals declared in match/match.h.
#include "match/match.h"

PlayerRecord Player1;
PlayerRecord Player2;
PlayerRecord CpuPresets[10];
PlayerRecord CpuPlayer;
BallRecord Ball;

uint8_t CountdownActive;
int CountdownDigit;
int CountdownFrames;
float CountdownX;
float CountdownY;
float CountdownScale;
int CountdownAlpha;
