// Loads every image, effect and track once at start-up, behind the loading image.
#include "match/match.h"
#include "shell/shell.h"

namespace {

// The cells array must have room for count handles, because LoadDivGraph writes one for each cell,
// row by row from the top left; across and down say how the image is cut and w and h give one
// cell's size in pixels.
void LoadCells(const char* path, GraphicHandle* cells, int count, int across, int down, int w,
               int h) {
  LoadDivGraph(path, count, across, down, w, h, cells, 0);
}

void LoadCharacterSheets() {
  // The cat's file comes before the dog's, but the dog keeps index 1.
  const struct {
    const char* path;
    // The place in CharacterSheets is stored with the path, so reordering the entries changes only
    // the load order and not which character gets which sheet.
    int index;
  } sheets[] = {
      {"./dat/image/chara/nezumi.png", 0}, {"./dat/image/chara/neko.png", 2},
      {"./dat/image/chara/inu.png", 1},    {"./dat/image/chara/kuma.png", 3},
      {"./dat/image/chara/boss.png", 4},
  };
  // Cells of 48 by 64 pixels, 4 across and 8 down, cover 192 by 512 pixels of a sheet.
  for (const auto& s : sheets) LoadCells(s.path, CharacterSheets[s.index], kSheetCells, 4, 8, 48, 64);
}

}  // namespace

// The counts passed for divided images match the array lengths in shell/globals.cpp, so a sheet
// that gains a cell needs both changed together.
void LoadScreenImages() {
  MenuBackground = LoadGraph("./dat/image/bg/menu.png", 0);
  LevelSelectBackground = LoadGraph("./dat/image/bg/levelselect.png", 0);
  PlayerSelectBackground = LoadGraph("./dat/image/bg/playerselect.png", 0);
  HelpBackground = LoadGraph("./dat/image/bg/help.png", 0);
  CourtBackground = LoadGraph("./dat/image/bg/Back.png", 0);
  CreditBackground = LoadGraph("./dat/image/bg/credit.png", 0);
  VsIntroBackground = LoadGraph("./dat/image/bg/starteffectbg.png", 0);
  OptionBackground = LoadGraph("./dat/image/bg/optionbg.png", 0);
  KeyConfigBackground = LoadGraph("./dat/image/bg/keyconfig.png", 0);
  // The row order is the title menu's order: DrawTitle draws cell i for item i, and
  // ChooseTitleItem acts on the same number.
  LoadCells("./dat/image/bg/menubtn.png", MenuButtonCells, 5, 1, 5, 154, 47);
  LoadCells("./dat/image/bg/cursor.png", CursorCells, 6, 2, 3, 48, 64);
  LoadCells("./dat/image/bg/yesno.png", YesNoCells, 2, 1, 2, 104, 47);
  LoadCells("./dat/image/bg/winlose.png", WinLoseCells, 2, 1, 2, 310, 120);
  // DrawResult2P takes cell 1 when the left score is short of WinPoints and cell 0 otherwise, so
  // the right side's picture must be the lower one.
  LoadCells("./dat/image/bg/playerwin.png", PlayerWinCells, 2, 1, 2, 450, 120);
  LoadCells("./dat/image/bg/levelmanu.png", LevelCells, 3, 1, 3, 354, 94);
  // Stages count from 1 and cells from 0, so stage 3 shows cell 2.
  LoadCells("./dat/image/bg/stagetitle.png", StageTitleCells, 4, 1, 4, 310, 50);
  // The top row fills cells 0 to 4 with the left-hand portraits and the second row cells 5 to 9
  // with the right-hand ones; character 2 on the right is therefore cell 7.
  LoadCells("./dat/image/bg/vschara.png", VsPortraitCells, 10, 5, 2, 240, 310);
  VsMarkImage = LoadGraph("./dat/image/bg/vs.png", 0);
  RetryImage = LoadGraph("./dat/image/bg/retry.png", 0);
  PauseImage = LoadGraph("./dat/image/bg/pause.png", 0);
  NetImage = LoadGraph("./dat/image/bg/net.png", 0);
  MatchPointImage = LoadGraph("./dat/image/bg/muchpoint.png", 0);
  ParaImage = LoadGraph("./dat/image/bg/para.png", 0);
  VsBandImage1 = LoadGraph("./dat/image/bg/starteffbg1.png", 0);
  VsBandImage2 = LoadGraph("./dat/image/bg/starteffbg2.png", 0);
  SaveButtonImage = LoadGraph("./dat/image/bg/savebtn.png", 0);
  LoadCells("./dat/image/bg/keyconfigbtn.png", KeyConfigButtonCells, 7, 1, 7, 109, 40);
  LoadCells("./dat/image/bg/optionbtn.png", OptionButtonCells, 6, 1, 6, 270, 50);
  LoadCells("./dat/image/bg/onoff.png", OnOffCells, 2, 1, 2, 68, 50);
  LoadCells("./dat/image/bg/windowmode.png", WindowModeCells, 2, 1, 2, 150, 50);
  LoadCells("./dat/image/bg/winpointop.png", WinPointCells, 3, 1, 3, 75, 50);
}

void LoadSoundEffects() {
  StartSound = LoadSoundMem("./dat/se/start.wav", 3, -1);
  HitSound = LoadSoundMem("./dat/se/hit.wav", 3, -1);
  JumpSound = LoadSoundMem("./dat/se/jump.wav", 3, -1);
  AttackSound = LoadSoundMem("./dat/se/attack.wav", 3, -1);
  MissSound = LoadSoundMem("./dat/se/miss.wav", 3, -1);
  SelectSound = LoadSoundMem("./dat/se/select.wav", 3, -1);
  OkSound = LoadSoundMem("./dat/se/ok.wav", 3, -1);
  CancelSound = LoadSoundMem("./dat/se/cancel.wav", 3, -1);
  PauseSound = LoadSoundMem("./dat/se/pause.wav", 3, -1);
  VsSound = LoadSoundMem("./dat/se/vs.wav", 3, -1);
}

void LoadMusic() {
  // Zero is the number SceneTitle passes to ChangeMusic, so the zero-initialised global would name
  // a track before one has been started.
  CurrentMusic = kNoMusic;
  MenuMusic = LoadSoundMem("./dat/bgm/menu.ogg", 3, -1);
  StageMusic = LoadSoundMem("./dat/bgm/stage.ogg", 3, -1);
  CreditMusic = LoadSoundMem("./dat/bgm/credit.ogg", 3, -1);
  StartEffectMusic = LoadSoundMem("./dat/bgm/starteff.ogg", 3, -1);
}

// The loading image is loaded, drawn and flipped to the screen before the long run of loads, since
// no other frame is shown until this returns.
void LoadAssets() {
  GraphicHandle loading = LoadGraph("./dat/image/bg/loading.png", 0);
  ProcessMessage();
  ClsDrawScreen();
  DrawGraph(310, 400, loading, 1);
  ScreenFlip();
  LoadCharacterSheets();
  LoadCells("./dat/image/chara/ball.png", Ball.cells, 12, 4, 3, 32, 32);
  LoadScreenImages();
  LoadSoundEffects();
  LoadMusic();
  // Cell d must hold digit d, because DrawNumber indexes the sheet with value % 10; its 25-pixel
  // step equals the cell width, so digits at scale 1 sit edge to edge.
  LoadCells("./dat/image/Num.png", DigitCells, 10, 10, 1, 25, 40);
}
