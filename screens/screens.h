// The screens around the match: menus, selects, VS intro, results, pause,
// options and key configuration. Their globals are declared here and defined in
// screens/globals.cpp; the menu input helpers live in screens/menu_input.cpp.
#pragma once

#include "platform/platform.h"
#include "shell/shell.h"

// ---- Menu input, the same on every screen ------------------------------------
// Which joypads a test reads: each screen names its own.
constexpr int kPad1 = 1;
constexpr int kPad2 = 2;
constexpr int kBothPads = kPad1 | kPad2;
bool ActionPressed(int pads, PadAction a);  // a joypad action pressed on any of pads
bool DecidePressed(int pads);  // Return or Z, or a joypad's decide
bool CancelPressed(int pads);  // Esc or X, or a joypad's cancel
int WrapCursor(int cursor, int count);  // below 0 to the last item, past the last to 0
// Up and down as two tests, each moving the wrapping cursor with the select effect,
// so both in one frame leave it in place and click twice.
void MoveMenuCursor(int& cursor, int count, int pads);
constexpr int kDimAlpha = 128;  // the blend of every item that is not highlighted
// An item with its top-left at (x, y): full when chosen, else half transparent.
void DrawMenuItem(int x, int y, GraphicHandle cell, bool chosen);

// ---- Title, level select, help, credits ---------------------------------------
void SceneTitle();
void DrawTitle();
void SceneLevelSelect();
void DrawLevelSelect();
void SceneHelp();
void SceneCredits();

// ---- Character selects ----------------------------------------------------------
void ScenePlayerSelect1P();
void DrawPlayerSelect1P();
void ScenePlayerSelect2P();
void DrawPlayerSelect2P();

// ---- VS intro -------------------------------------------------------------------
extern int VsIntroFrame;    // frames of the intro drawn so far, 0..460
extern float VsLeftX;       // left portrait's top-left corner
extern float VsLeftY;
extern float VsMarkX;       // VS mark's centre
extern float VsMarkY;
extern float VsMarkScale;   // VS mark's scale
extern float VsMarkAngle;   // VS mark's turn in radians
extern float VsRightX;      // right portrait's top-left corner
extern float VsRightY;

void SceneVsIntro();
void DrawVsIntro();
void ResetVsIntro();

// ---- Win, lose, result, pause, ending ---------------------------------------------
void SceneWin();
void SceneLose();
void DrawLose();
void SceneResult2P();
void DrawResult2P();
void ScenePause1P();
void ScenePause2P();
void DrawPause();
void SceneEnding();

// ---- Options and key configuration ---------------------------------------------------
extern int KeyConfigRow1;  // highlighted row of joypad 1's key configuration, 0..7
extern int KeyConfigRow2;  // likewise for joypad 2

void SceneOption();
void DrawOption();
void SceneKeyConfig1();
void SceneKeyConfig2();
void DrawKeyConfig1();
void DrawKeyConfig2();
