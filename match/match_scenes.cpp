// The one- and two-player match scenes, the court with its scores, the fading
// match-point sign and the one backdrop that the result and pause screens show.
#include "match/match.h"
#include "shell/shell.h"

namespace {

constexpr int kStageMusicSlot = 1;
constexpr int kNetX = 310;
constexpr int kNetY = 290;
constexpr int kLeftScoreX = 165;
constexpr int kRightScoreX = 485;
constexpr int kScoreY = 457;
constexpr float kScoreScale = 1.3f;
constexpr int kMatchPointFrames = 150;  // the sign has faded out long before this
constexpr int kMatchPointLeftX = 30;
constexpr int kMatchPointRightX = 340;
constexpr int kMatchPointY = 100;
constexpr int kScreenW = 640;
constexpr int kScreenH = 480;

// The side that plays right: the computer in the 1P match, player 2 in the 2P match.
struct RightSide {
  void (*update)();
  void (*draw)();
};
constexpr RightSide kCpuSide{UpdateCpuPlayer, DrawCpuPlayer};
constexpr RightSide kPlayer2Side{UpdatePlayer2, DrawPlayer2};

void DrawPlayersAndBall(const RightSide& right) {
  DrawPlayer1();
  right.draw();
  DrawBall();
}

void PlayFrame(const RightSide& right) {
  ChangeMusic(kStageMusicSlot);
  DrawCourt();
  DrawMatchPoint();
  UpdateCountdown();
  UpdatePlayer1();
  right.update();
  UpdateBall();
  DrawPlayersAndBall(right);
}

bool MatchOver() { return LeftScore == WinPoints || RightScore == WinPoints; }

// The picture behind the result screen: drawn again so that the court covers the
// match-point sign and the scores show the final point.
void CaptureFinalPicture(const RightSide& right) {
  DrawCourt();
  DrawPlayersAndBall(right);
  CaptureBackdrop();
}

void Pause(int scene) {
  CurrentScene = scene;
  CaptureBackdrop();
  PlayEffect(PauseSound);
}

void CountRallyFrame() {
  if (BallLive == 1) RallyFrames += 1;
}

void DrawMatchPointSign(int x) {
  SetDrawBlendMode(1, 255 - 2 * RallyFrames);
  DrawGraph(x, kMatchPointY, MatchPointImage, 1);
  SetDrawBlendMode(0, 0);
}

// Worked in 64 bits: the settings file may hold the lowest 32-bit value.
bool OnePointShort(int score) { return int64_t(score) == int64_t(WinPoints) - 1; }

bool HoldsGraphic(GraphicHandle h) { return h != 0 && h != -1; }

}  // namespace

void SceneMatch1P() {
  PlayFrame(kCpuSide);
  if (MatchOver()) {
    CaptureFinalPicture(kCpuSide);
    CurrentScene = LeftScore == WinPoints ? WinScene : LoseScene;
    return;
  }
  if (KeyPressed(KeyEsc) || PadPressed(1, PadPause)) Pause(Pause1PScene);
  CountRallyFrame();
}

void SceneMatch2P() {
  PlayFrame(kPlayer2Side);
  if (MatchOver()) {
    CaptureFinalPicture(kPlayer2Side);
    CurrentScene = Result2PScene;
    return;
  }
  if (KeyPressed(KeyEsc) || PadPressed(1, PadPause) || PadPressed(2, PadPause))
    Pause(Pause2PScene);
  CountRallyFrame();
}

void DrawCourt() {
  DrawGraph(0, 0, CourtBackground, 0);
  DrawGraph(kNetX, kNetY, NetImage, 0);
  DrawNumber(LeftScore, kLeftScoreX, kScoreY, kScoreScale);
  DrawNumber(RightScore, kRightScoreX, kScoreY, kScoreScale);
}

void DrawMatchPoint() {
  if (RallyFrames >= kMatchPointFrames) return;
  if (OnePointShort(LeftScore)) DrawMatchPointSign(kMatchPointLeftX);
  if (OnePointShort(RightScore)) DrawMatchPointSign(kMatchPointRightX);
}

void CaptureBackdrop() {
  if (!HoldsGraphic(BackdropGraph)) BackdropGraph = MakeGraph(kScreenW, kScreenH, 0);
  GetDrawScreenGraph(0, 0, kScreenW, kScreenH, BackdropGraph, 1);
}
