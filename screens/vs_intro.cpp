// The VS intro before every match: scrolling bands, the stage title, the two
// portraits sliding in and the spinning VS mark, then the hand-over to the match.
#include "match/match.h"
#include "screens/screens.h"

namespace {

constexpr int kVsIntroFrames = 460;
constexpr int kStartEffectSlot = 3;
constexpr int kBandPeriod = 750;  // each band repeats after this many pixels and frames
constexpr int kBandAlpha = 50;
constexpr float kPortraitStep = 12.0f;
constexpr float kMarkTurnStep = 0.314f;
constexpr float kMarkGrowStep = 0.05f;
constexpr int kVsSoundFrame = 20;      // the mark starts to turn
constexpr int kRightPortraitBase = 5;  // right-hand portraits follow the five left-hand ones

// A cell of a divided image by an index the play state gives; an index that
// does not name a cell gives no handle, which draws nothing.
GraphicHandle CellAt(const GraphicHandle* cells, int count, int index) {
  return index >= 0 && index < count ? cells[index] : 0;
}

// The start effect plays once, not looped, so it is started here rather than
// through ChangeMusic; once it is current it is not restarted for this intro.
void StartIntroMusic() {
  if (!MusicOn || CurrentMusic == kStartEffectSlot) return;
  StopSoundMem(MusicSlots[CurrentMusic]);
  PlaySoundMem(StartEffectMusic, kPlayOnce, 1);
  CurrentMusic = kStartEffectSlot;
}

void DrawBands() {
  int m = FrameCount % kBandPeriod;
  SetDrawBlendMode(1, kBandAlpha);
  DrawGraph(m - kBandPeriod, 0, VsBandImage1, 1);
  DrawGraph(m, 0, VsBandImage1, 1);
  DrawGraph(-m - 110, 7, VsBandImage2, 1);
  DrawGraph(640 - m, 7, VsBandImage2, 1);
  SetDrawBlendMode(0, 0);
}

void DrawStageTitle() {
  if (TwoPlayerMode) return;
  DrawGraph(320, 50, CellAt(StageTitleCells, 4, Stage - 1), 1);
}

// One step of the animation by the frame of the intro, f counted from 0.
void StepTimeline(int f) {
  if (f < kVsSoundFrame) VsLeftX += kPortraitStep;
  if (f == kVsSoundFrame) PlayEffect(VsSound);
  if (f >= 20 && f <= 39) {
    VsMarkAngle += kMarkTurnStep;
    VsMarkScale += kMarkGrowStep;
  }
  if (f >= 40 && f <= 59) VsRightX -= kPortraitStep;
}

int RightPortraitCharacter() { return TwoPlayerMode ? Player2Character : CpuCharacter; }

void DrawPortraitsAndMark() {
  DrawGraph(static_cast<int>(VsLeftX), static_cast<int>(VsLeftY),
            CellAt(VsPortraitCells, kCharacterCount, Player1Character), 1);
  DrawRotaGraph(static_cast<int>(VsMarkX), static_cast<int>(VsMarkY), VsMarkScale, VsMarkAngle,
                VsMarkImage, 1, 0);
  DrawGraph(static_cast<int>(VsRightX), static_cast<int>(VsRightY),
            CellAt(VsPortraitCells + kRightPortraitBase, kCharacterCount, RightPortraitCharacter()),
            1);
}

}  // namespace

void ResetVsIntro() {
  VsIntroFrame = 0;
  VsLeftX = -240.0f;
  VsLeftY = 70.0f;
  VsMarkX = 320.0f;
  VsMarkY = 240.0f;
  VsMarkScale = 0.0f;
  VsMarkAngle = 0.0f;
  VsRightX = 640.0f;
  VsRightY = 140.0f;
}

// The animation steps before the drawing, so the first frame already shows
// the left portrait one step in.
void DrawVsIntro() {
  DrawGraph(0, 0, VsIntroBackground, 0);
  DrawBands();
  DrawStageTitle();
  StepTimeline(VsIntroFrame);
  DrawPortraitsAndMark();
}

// Takes no input. On its last frame the rally is set up, so the match opens
// on the countdown's first digit.
void SceneVsIntro() {
  StartIntroMusic();
  DrawVsIntro();
  ++VsIntroFrame;
  if (VsIntroFrame != kVsIntroFrames) return;
  ResetRally();
  CurrentScene = TwoPlayerMode ? Match2PScene : Match1PScene;
}
