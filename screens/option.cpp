// The option screen: music, effects, win points and window mode, the doors to
// both key configurations, and the way back to the title.
#include "screens/screens.h"

namespace {

enum OptionRow : int {
  MusicRow = 0,
  SoundRow = 1,
  WinPointsRow = 2,
  WindowModeRow = 3,
  KeyConfig1Row = 4,
  KeyConfig2Row = 5,
  SaveRow = 6,
};
constexpr int kOptionRows = 7;

void DrawOnOff(int y, bool on) {
  DrawMenuItem(250, y, OnOffCells[0], on);
  DrawMenuItem(330, y, OnOffCells[1], !on);
}

// Only 5, 10 and 15 have a cell; any other value read from the file shows none.
void DrawWinPoints() {
  const int choices[] = {5, 10, 15};
  const int xs[] = {250, 330, 410};
  bool known = WinPoints == 5 || WinPoints == 10 || WinPoints == 15;
  if (!known) return;
  for (int i = 0; i < 3; ++i) DrawMenuItem(xs[i], 200, WinPointCells[i], WinPoints == choices[i]);
}

void DrawWindowMode() {
  bool windowed = WindowMode == 1;
  DrawMenuItem(250, 250, WindowModeCells[0], windowed);
  DrawMenuItem(400, 250, WindowModeCells[1], !windowed);
}

bool RightPressed() { return KeyPressed(KeyRight) || ActionPressed(kBothPads, PadRight); }
bool LeftPressed() { return KeyPressed(KeyLeft) || ActionPressed(kBothPads, PadLeft); }

// A flag flips once however many of left and right are pressed.
void ToggleOnLeftOrRight(uint8_t& flag) {
  if (LeftPressed() || RightPressed()) flag = flag ? 0 : 1;
}

int StepUp(int points) { return points == 5 ? 10 : points == 10 ? 15 : points; }
int StepDown(int points) { return points == 15 ? 10 : points == 10 ? 5 : points; }

// Right first, then left: both in one frame step up and back down.
void StepWinPoints() {
  if (RightPressed()) WinPoints = StepUp(WinPoints);
  if (LeftPressed()) WinPoints = StepDown(WinPoints);
}

// While the cursor rests on the music row the menu music follows the flag.
void ApplyMusicRow() {
  ToggleOnLeftOrRight(MusicOn);
  if (MusicOn == 1)
    ChangeMusic(0);
  else
    StopMusic();
}

void EditRow() {
  switch (OptionCursor) {
    case MusicRow: ApplyMusicRow(); break;
    case SoundRow: ToggleOnLeftOrRight(SoundOn); break;
    case WinPointsRow: StepWinPoints(); break;
    case WindowModeRow: ToggleOnLeftOrRight(WindowMode); break;
    default: break;
  }
}

void OpenRow() {
  switch (OptionCursor) {
    case KeyConfig1Row:
      KeyConfigRow1 = 0;
      CurrentScene = KeyConfig1Scene;
      break;
    case KeyConfig2Row:
      KeyConfigRow2 = 0;
      CurrentScene = KeyConfig2Scene;
      break;
    case SaveRow:
      OptionCursor = 0;
      CurrentScene = TitleScene;
      break;
    default: return;  // the value rows have nothing to open
  }
  PlayEffect(OkSound);
}

}  // namespace

// Labels first, so the value cells lie over them.
void DrawOption() {
  DrawGraph(0, 0, OptionBackground, 0);
  for (int i = 0; i < 6; ++i) DrawMenuItem(100, 100 + 50 * i, OptionButtonCells[i], OptionCursor == i);
  DrawMenuItem(210, 405, SaveButtonImage, OptionCursor == SaveRow);
  DrawOnOff(100, MusicOn == 1);
  DrawOnOff(150, SoundOn == 1);
  DrawWinPoints();
  DrawWindowMode();
}

// Cancel is tested before decide, so a decide in the same frame has the last word.
void SceneOption() {
  DrawOption();
  MoveMenuCursor(OptionCursor, kOptionRows, kBothPads);
  if (CancelPressed(kBothPads)) {
    CurrentScene = TitleScene;
    PlayEffect(CancelSound);
  }
  EditRow();
  if (DecidePressed(kBothPads)) OpenRow();
}
