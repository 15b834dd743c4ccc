// Title menu, level select, help and credits: the plain scenes around the match.
#include "match/match.h"
#include "screens/screens.h"

namespace {

constexpr int kTitleItems = 5;  // one player, two players, help, option, quit
constexpr int kLevels = 3;

// The key sets the title's first two items hand to the players.
constexpr PlayerKeys kOnePlayerKeys = {KeyLeft, KeyRight, KeyUp, KeyZ, KeyX};
constexpr PlayerKeys kTwoPlayerLeftKeys = {KeyD, KeyG, KeyR, KeyZ, KeyX};
constexpr PlayerKeys kTwoPlayerRightKeys = {KeySemicolon, KeyRightBracket, KeyAt, KeyComma,
                                            KeyPeriod};

void StartOnePlayerGame() {
  CurrentScene = LevelSelectScene;
  TwoPlayerMode = 0;
  Player1Keys = kOnePlayerKeys;
}

void StartTwoPlayerGame() {
  CurrentScene = PlayerSelect2PScene;
  TwoPlayerMode = 1;
  Player1Keys = kTwoPlayerLeftKeys;
  Player2Keys = kTwoPlayerRightKeys;
  ResetRally();
}

void ChooseTitleItem() {
  switch (TitleCursor) {
    case 0: StartOnePlayerGame(); break;
    case 1: StartTwoPlayerGame(); break;
    case 2: CurrentScene = HelpScene; break;
    case 3: CurrentScene = OptionScene; break;
    case 4: CurrentScene = QuitScene; break;
  }
  PlayEffect(OkSound);
}

// Help, credits and the level select all go back to the title the same way;
// only joypad 1 can take them back.
void BackToTitleOnCancel() {
  if (!CancelPressed(kPad1)) return;
  CurrentScene = TitleScene;
  PlayEffect(CancelSound);
}

}  // namespace

void DrawTitle() {
  DrawGraph(0, 0, MenuBackground, 0);
  for (int i = 0; i < kTitleItems; ++i)
    DrawMenuItem(240, 260 + 40 * i, MenuButtonCells[i], i == TitleCursor);
}

// Both joypads work the title, so either player can start a game.
void SceneTitle() {
  ChangeMusic(0);
  DrawTitle();
  MoveMenuCursor(TitleCursor, kTitleItems, kBothPads);
  if (DecidePressed(kBothPads)) ChooseTitleItem();
  // F1 comes after the decide, so it wins over a decide in the same frame.
  if (KeyPressed(KeyF1)) {
    CurrentScene = CreditsScene;
    PlayEffect(OkSound);
  }
}

void DrawLevelSelect() {
  DrawGraph(0, 0, LevelSelectBackground, 0);
  for (int i = 0; i < kLevels; ++i) DrawMenuItem(150, 120 + 100 * i, LevelCells[i], i == Level);
}

// No music call: the title's track goes on.
void SceneLevelSelect() {
  DrawLevelSelect();
  MoveMenuCursor(Level, kLevels, kPad1);
  if (DecidePressed(kPad1)) {
    CurrentScene = PlayerSelect1PScene;
    PlayEffect(OkSound);
  }
  // Going back is tested last, so it wins over a decide in the same frame.
  BackToTitleOnCancel();
}

void SceneHelp() {
  DrawGraph(0, 0, HelpBackground, 0);
  BackToTitleOnCancel();
}

void SceneCredits() {
  ChangeMusic(2);
  DrawGraph(0, 0, CreditBackground, 0);
  BackToTitleOnCancel();
}
