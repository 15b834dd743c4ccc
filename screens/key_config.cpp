// The key configuration of both joypads: a walk down the seven actions, each
// taking the next input bit pressed on that joypad, then the save row.
#include "screens/screens.h"

namespace {

constexpr int kSaveRow = 7;  // after the seven actions

// The screen lists the actions as up, left, right, down, decide, cancel,
// pause; the settings store them in PadAction order.
constexpr PadAction kRowAction[kPadActionCount] = {PadUp,     PadLeft,   PadRight, PadDown,
                                                   PadDecide, PadCancel, PadPause};

// One joypad's screen: its highlighted row, raw counters and button numbers.
struct PadScreen {
  int pad;  // 1 or 2
  int& row;
  const int* counters;
  int32_t* buttons;
};

PadScreen Pad1Screen() { return {1, KeyConfigRow1, Pad1Counters, Pad1Buttons}; }
PadScreen Pad2Screen() { return {2, KeyConfigRow2, Pad2Counters, Pad2Buttons}; }

// Only 0..15 name an input bit; a damaged settings file may hold anything
// else, and such a number is shown as no digits at all.
void DrawButtonNumber(int32_t bit, int y) {
  if (bit < 0 || bit >= kPadBits) return;
  DrawNumber(bit, 270, y, 1.0f);
}

void DrawScreen(const PadScreen& s) {
  DrawGraph(0, 0, KeyConfigBackground, 0);
  for (int i = 0; i < kPadActionCount; ++i) {
    DrawMenuItem(150, 125 + 40 * i, KeyConfigButtonCells[i], s.row == i);
    DrawButtonNumber(s.buttons[kRowAction[i]], 145 + 40 * i);
  }
  DrawMenuItem(230, 425, SaveButtonImage, s.row == kSaveRow);
}

// On the save row a joypad press is needed before the decide is even looked at;
// the joypad's own decide button is such a press by itself.
void TrySave(const PadScreen& s) {
  if (KeyPressed(KeyReturn) || KeyPressed(KeyZ) || PadPressed(s.pad, PadDecide)) {
    CurrentScene = TitleScene;
    PlayEffect(OkSound);
  }
}

// Every bit pressed this frame, lowest first, fills the highlighted row and
// moves on; once past the last action each further bit tries the save.
void TakePressedBits(const PadScreen& s) {
  for (int b = 0; b < kPadBits; ++b) {
    if (s.counters[b] != 1) continue;
    if (s.row < kSaveRow) {
      s.buttons[kRowAction[s.row]] = b;
      s.row += 1;
    } else {
      TrySave(s);
    }
  }
}

// Tested after the bits, so going back wins over a save in the same frame.
void TryBack() {
  if (KeyPressed(KeyEsc) || KeyPressed(KeyX)) {
    CurrentScene = OptionScene;
    PlayEffect(CancelSound);
  }
}

void RunScreen(const PadScreen& s) {
  DrawScreen(s);
  TakePressedBits(s);
  TryBack();
}

}  // namespace

void DrawKeyConfig1() { DrawScreen(Pad1Screen()); }
void DrawKeyConfig2() { DrawScreen(Pad2Screen()); }
void SceneKeyConfig1() { RunScreen(Pad1Screen()); }
void SceneKeyConfig2() { RunScreen(Pad2Screen()); }
