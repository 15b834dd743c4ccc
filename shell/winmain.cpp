// Start-up, the frame loop with its pacing and rate readout, and shut-down.
#include "match/match.h"
#include "shell/shell.h"

void InitSystem() {
  ReadSettings();  // first, so the window mode decides how the window opens
  ChangeWindowMode(WindowMode);
  SetOutApplicationLogValidFlag(0);
  SetWindowIconID(101);
  DxLib_Init();
  SetDrawScreen(kBackScreen);
  SetMainWindowText("Quillby");
}

void ExitSystem() {
  SaveSettingsOnce();
  DxLib_End();
}

// Differences of clock readings are taken as 32-bit signed, so they stay right
// across a wrap of the count.
static int ElapsedSince(int start) {
  return static_cast<int>(static_cast<uint32_t>(GetNowCount(0)) - static_cast<uint32_t>(start));
}

void MeasureFrameRate() {
  if (FpsFrameIndex == 0) FpsWindowStart = GetNowCount(0);
  if (FpsFrameIndex == 49) {
    int span = ElapsedSince(FpsWindowStart);
    FpsFrameIndex = 0;
    FpsValue = 1000.0 / (span / 50.0);
  } else {
    ++FpsFrameIndex;
  }
  if (FpsValue != 0) {
    DrawFormatString(0, 0, GetColor(255, 255, 255), "%.1fFPS ", FpsValue);
    SetFontSize(12);
  }
}

// The game paces itself: a busy loop on the clock until 17 ms have passed
// since the handler started.
static void WaitFrameEnd() {
  while (ElapsedSince(FrameStartTime) < 17) {
  }
}

bool RunFramePass() {
  if (ProcessMessage() != 0 || ClsDrawScreen() != 0 || UpdateKeyCounters() != 0 ||
      CurrentScene == QuitScene)
    return false;
  UpdatePadCounters();
  FrameStartTime = GetNowCount(0);
  if (CurrentScene >= 0 && CurrentScene < kSceneCount) SceneTable[CurrentScene]();
  MeasureFrameRate();
  ++FrameCount;
  ScreenFlip();
  return true;
}

void RunFrameLoop() {
  while (RunFramePass()) WaitFrameEnd();
}

int WinMain(void*, void*, char*, int) {
  SetDisplayLostHandler(SaveSettingsOnce);  // a lost display still saves, once
  InitSystem();
  LoadAssets();
  int scene = CurrentScene;
  ResetPlayState();  // the same state a full restart leaves, with the scene kept for step 6
  CurrentScene = scene;
  AdvanceStage();
  InitCpuPresets();
  CurrentScene = TitleScene;
  PlayMovie("./dat/movie/logo.wmv", 1, kPlayOnce);
  RunFrameLoop();
  ExitSystem();
  return 0;
}
