// The one- and two-player character selects: four slots, the boss by holding up
// while deciding, and in the 2P select the two ready flags.
#include "screens/screens.h"

namespace {

constexpr int kSlots = 4;  // sheets 0..3 stand in slots; the boss has none
constexpr int kBoss = 4;   // sheet index of the boss
constexpr int kSlotY = 250;
constexpr float kCharacterScale = 2.0f;
constexpr float kCursor2PScale = 2.3f;
constexpr int kWalkFirstCell = 8;  // row 2 of a sheet: walking right
constexpr int kCursor1P = 0;       // first of each cursor's two blink cells
constexpr int kCursorLeft = 2;
constexpr int kCursorRight = 4;

int SlotX(int slot) { return 135 + 130 * slot; }
int WalkPhase() { return FrameCount / 10 % 4; }
int BlinkPhase() { return FrameCount / 10 % 2; }

void DrawAtSlot(int x, GraphicHandle cell, float scale) {
  DrawRotaGraph(x, kSlotY, scale, 0.0, cell, 1, 0);
}

void DrawBackground() {
  DrawGraph(0, 0, PlayerSelectBackground, 0);
  DrawGraph(70, 330, ParaImage, 1);
}

void DrawWalking(int slot) {
  DrawAtSlot(SlotX(slot), CharacterSheets[slot][kWalkFirstCell + WalkPhase()], kCharacterScale);
}

// A confirmed pick shows the steady first cell of its pair; otherwise it blinks.
GraphicHandle PlayerCursor(int firstCell, uint8_t ready) {
  return CursorCells[ready ? firstCell : firstCell + BlinkPhase()];
}

// Held, unlike pressed, counts every frame of a hold; only the boss pick asks it.
bool KeyHeld(int key) { return KeyCounters[key] != 0; }
bool ActionHeld(int pads, PadAction a) {
  return ((pads & kPad1) && PadCounter(1, a) != 0) || ((pads & kPad2) && PadCounter(2, a) != 0);
}

int StepLeft(int character) { return WrapCursor(character - 1, kSlots); }
int StepRight(int character) { return WrapCursor(character + 1, kSlots); }

// One player of the 2P select, with the keys and the joypad that player uses.
struct Chooser {
  const PlayerKeys& keys;
  int pads;  // kPad1 or kPad2
  int& character;
  uint8_t& ready;
};

void ChooseIn2P(const Chooser& p) {
  if ((KeyPressed(p.keys.left) || ActionPressed(p.pads, PadLeft)) && !p.ready) {
    p.character = StepLeft(p.character);
    PlayEffect(SelectSound);
  }
  if ((KeyPressed(p.keys.right) || ActionPressed(p.pads, PadRight)) && !p.ready) {
    p.character = StepRight(p.character);
    PlayEffect(SelectSound);
  }
  if ((KeyPressed(p.keys.hit) || ActionPressed(p.pads, PadDecide)) && !p.ready) {
    if (KeyHeld(p.keys.jump) || ActionHeld(p.pads, PadUp)) p.character = kBoss;
    p.ready = 1;
    PlayEffect(OkSound);
  }
  // Withdrawing a boss pick puts the player back on the first slot.
  if ((KeyPressed(p.keys.cancel) || ActionPressed(p.pads, PadCancel)) && p.ready) {
    if (p.character == kBoss) p.character = 0;
    p.ready = 0;
    PlayEffect(CancelSound);
  }
}

// A boss pick has no slot of its own: its steady cursor sits over the first
// slot, drawn in the turn of every slot nobody stands on.
void DrawBossCursors() {
  if (Player1Character == kBoss) DrawAtSlot(SlotX(0), CursorCells[kCursorLeft], kCursor2PScale);
  if (Player2Character == kBoss) DrawAtSlot(SlotX(0), CursorCells[kCursorRight], kCursor2PScale);
}

void DrawSlot2P(int slot) {
  if (slot != Player1Character && slot != Player2Character) {
    DrawBossCursors();
    DrawAtSlot(SlotX(slot), CharacterSheets[slot][2], kCharacterScale);
    return;
  }
  DrawWalking(slot);
  if (slot == Player1Character)
    DrawAtSlot(SlotX(slot), PlayerCursor(kCursorLeft, Player1Ready), kCursor2PScale);
  if (slot == Player2Character)
    DrawAtSlot(SlotX(slot), PlayerCursor(kCursorRight, Player2Ready), kCursor2PScale);
}

}  // namespace

void DrawPlayerSelect1P() {
  DrawBackground();
  for (int slot = 0; slot < kSlots; ++slot) {
    if (slot == Player1Character) {
      DrawWalking(slot);
      DrawAtSlot(SlotX(slot), CursorCells[kCursor1P + BlinkPhase()], kCharacterScale);
    } else {
      DrawAtSlot(SlotX(slot), CharacterSheets[slot][0], kCharacterScale);
    }
  }
}

// Only the keyboard's arrows and joypad 1 work here.
void ScenePlayerSelect1P() {
  DrawPlayerSelect1P();
  if (KeyPressed(KeyLeft) || ActionPressed(kPad1, PadLeft)) {
    Player1Character = StepLeft(Player1Character);
    PlayEffect(SelectSound);
  }
  if (KeyPressed(KeyRight) || ActionPressed(kPad1, PadRight)) {
    Player1Character = StepRight(Player1Character);
    PlayEffect(SelectSound);
  }
  if (DecidePressed(kPad1)) {
    if (KeyHeld(KeyUp) || ActionHeld(kPad1, PadUp)) Player1Character = kBoss;
    CurrentScene = VsIntroScene;
    PlayEffect(OkSound);
    StopMusic();
  }
  if (CancelPressed(kPad1)) {
    CurrentScene = LevelSelectScene;
    PlayEffect(CancelSound);
  }
}

void DrawPlayerSelect2P() {
  DrawBackground();
  for (int slot = 0; slot < kSlots; ++slot) DrawSlot2P(slot);
}

// Each player uses their own key set and joypad; either joypad's pause or Esc
// goes back to the title, leaving the picks and ready flags as they are.
void ScenePlayerSelect2P() {
  DrawPlayerSelect2P();
  ChooseIn2P({Player1Keys, kPad1, Player1Character, Player1Ready});
  ChooseIn2P({Player2Keys, kPad2, Player2Character, Player2Ready});
  if (Player1Ready && Player2Ready) {
    CurrentScene = VsIntroScene;
    StopMusic();
  }
  if (KeyPressed(KeyEsc) || ActionPressed(kBothPads, PadPause)) {
    CurrentScene = TitleScene;
    PlayEffect(CancelSound);
  }
}
