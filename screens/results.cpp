// The screens after and between matches: win, lose, 2P result, pause and the
// ending, with their retry and back-to-title answers.
#include "match/match.h"
#include "screens/screens.h"

namespace {

constexpr int kAnswerCount = 2;  // retry or resume, then back to the title
constexpr const char* kEndingMovie = "./dat/movie/ending.wmv";
constexpr const char* kTrueEndingMovie = "./dat/movie/trueending.wmv";

// Images over the frozen court are centred on their point.
void DrawCentred(int x, int y, GraphicHandle h) { DrawRotaGraph(x, y, 1.0, 0.0, h, 1, 0); }

// The court as the match left it, captured in its last frame.
void DrawBackdrop() { DrawGraph(0, 0, BackdropGraph, 0); }

// Both answers, the unselected one half transparent.
void DrawAnswers(int cursor) {
  for (int i = 0; i < kAnswerCount; ++i) {
    bool dimmed = i != cursor;
    if (dimmed) SetDrawBlendMode(1, kDimAlpha);
    DrawCentred(320, 280 + 40 * i, YesNoCells[i]);
    if (dimmed) SetDrawBlendMode(0, 0);
  }
}

// The full restart every road back to the title shares.
void StartOver() {
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
}

// Back to the title from a question: the restart plus a fresh rally.
void QuitToTitle() {
  StartOver();
  ResetRally();
  PlayEffect(OkSound);
}

// The same match again from its VS intro, at 0 to 0.
void RetryMatch() {
  CurrentScene = VsIntroScene;
  ResetVsIntro();
  LeftScore = 0;
  RightScore = 0;
  ResetRally();
  PlayEffect(CancelSound);
}

// Lose and 2P result read the keyboard and joypad 1 only.
void AnswerRetryQuestion() {
  MoveMenuCursor(RetryCursor, kAnswerCount, kPad1);
  if (!DecidePressed(kPad1)) return;
  if (RetryCursor == 0)
    RetryMatch();
  else
    QuitToTitle();
}

// A pause is answered from either joypad, in the 1P match as well.
void AnswerPauseQuestion(int resumeScene) {
  MoveMenuCursor(PauseCursor, kAnswerCount, kBothPads);
  if (!DecidePressed(kBothPads)) return;
  if (PauseCursor == 0) {
    CurrentScene = resumeScene;
    PlayEffect(CancelSound);
  } else {
    QuitToTitle();
  }
}

// Levels 0 and 1 have three stages and level 2 four; the stage has already
// been advanced past the one just won.
bool LadderFinished() {
  return (Level == 2 && Stage > 4) || ((Level == 0 || Level == 1) && Stage > 3);
}

}  // namespace

void SceneWin() {
  DrawBackdrop();
  DrawCentred(325, 150, WinLoseCells[0]);
  if (!DecidePressed(kPad1)) return;
  AdvanceStage();
  CurrentScene = LadderFinished() ? EndingScene : VsIntroScene;
}

void DrawLose() {
  DrawBackdrop();
  DrawCentred(325, 150, WinLoseCells[1]);
  DrawCentred(320, 230, RetryImage);
  DrawAnswers(RetryCursor);
}

void SceneLose() {
  DrawLose();
  AnswerRetryQuestion();
}

// A left score short of the win points means the right side reached them.
void DrawResult2P() {
  DrawBackdrop();
  DrawCentred(320, 150, PlayerWinCells[LeftScore < WinPoints ? 1 : 0]);
  DrawCentred(320, 230, RetryImage);
  DrawAnswers(RetryCursor);
}

void SceneResult2P() {
  DrawResult2P();
  AnswerRetryQuestion();
}

void DrawPause() {
  DrawBackdrop();
  DrawCentred(320, 200, PauseImage);
  DrawAnswers(PauseCursor);
}

void ScenePause1P() {
  DrawPause();
  AnswerPauseQuestion(Match1PScene);
}

void ScenePause2P() {
  DrawPause();
  AnswerPauseQuestion(Match2PScene);
}

// The whole ending runs inside one frame: the movie blocks until it ends or
// the window closes, and the restart runs either way.
void SceneEnding() {
  StopMusic();
  PlayMovie(Level == 2 ? kTrueEndingMovie : kEndingMovie, 1, kPlayOnce);
  StartOver();
}
