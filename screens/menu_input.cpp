// Menu input and items shared by every screen: decide, cancel, the wrapping
// cursor and the dimmed items.
#include "screens/screens.h"

// Menus listen to the keyboard and to whichever joypads the pads mask names; the keys count
// whatever the mask.
bool ActionPressed(int pads, PadAction a) {
  return ((pads & kPad1) && PadPressed(1, a)) || ((pads & kPad2) && PadPressed(2, a));
}

bool DecidePressed(int pads) {
  return KeyPressed(KeyReturn) || KeyPressed(KeyZ) || ActionPressed(pads, PadDecide);
}

bool CancelPressed(int pads) {
  return KeyPressed(KeyEsc) || KeyPressed(KeyX) || ActionPressed(pads, PadCancel);
}

// Meant for single steps: with 7 rows, -1 gives 6 and 7 gives 0.
int WrapCursor(int cursor, int count) {
  if (cursor < 0) return count - 1;
  if (cursor >= count) return 0;
  return cursor;
}

void MoveMenuCursor(int& cursor, int count, int pads) {
  if (KeyPressed(KeyUp) || ActionPressed(pads, PadUp)) {
    cursor = WrapCursor(cursor - 1, count);
    PlayEffect(SelectSound);
  }
  // Not an else: up and down in one frame cancel out.
  if (KeyPressed(KeyDown) || ActionPressed(pads, PadDown)) {
    cursor = WrapCursor(cursor + 1, count);
    PlayEffect(SelectSound);
  }
}

void DrawMenuItem(int x, int y, GraphicHandle cell, bool chosen) {
  if (!chosen) SetDrawBlendMode(1, kDimAlpha);
  DrawGraph(x, y, cell, 1);
  // Blending is shared state, so it is switched off again for later drawing.
  if (!chosen) SetDrawBlendMode(0, 0);
}
