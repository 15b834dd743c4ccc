// Shows one picture on the real platform's window, frame after frame, until the
// window is closed: through a renderer's textures as on a machine with a GPU, or
// through the window surface as on one without. Exit code 3 if the platform did
// not take the path asked for, 4 if the picture did not load.
#include <cstdio>
#include <cstring>

#include "platform/platform.h"
#include "platform/testing.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "texture") != 0 && std::strcmp(argv[1], "surface") != 0) ||
      (std::strcmp(argv[2], "window") != 0 && std::strcmp(argv[2], "full") != 0)) {
    std::fprintf(stderr, "usage: %s texture|surface window|full PICTURE.png\n", argv[0]);
    return 2;
  }
  const bool texture = std::strcmp(argv[1], "texture") == 0;
  if (texture) platform_testing::PresentThroughRenderer("opengl");
  ChangeWindowMode(std::strcmp(argv[2], "window") == 0 ? 1 : 0);
  SetMainWindowText("Quillby");
  if (DxLib_Init() != 0) return 1;
  if (platform_testing::PresentingThroughRenderer() != texture) {
    DxLib_End();
    return 3;
  }
  SetDrawScreen(kBackScreen);
  const GraphicHandle picture = LoadGraph(argv[3], 0);
  if (picture == -1) {
    DxLib_End();
    return 4;
  }
  while (ProcessMessage() == 0) {
    ClsDrawScreen();
    DrawGraph(0, 0, picture, 0);
    ScreenFlip();
    WaitTimer(16);
  }
  return DxLib_End() == 0 ? 0 : 1;
}
