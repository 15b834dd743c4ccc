// Renders one characteristic frame of every scene through the real platform,
// headless, into PNG files: the README's pictures and the end-to-end tests' references.
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "match/match.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "screens/screens.h"
#include "shell/shell.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr unsigned kSeed = 2024;          // the serve and the computer play the same every run
constexpr int kAnimationFrame = 40;       // FrameCount of the pictures whose sprites animate
constexpr int kVsIntroFrames = 70;        // both portraits in and the mark at full size
constexpr int kFramesAfterCountdown = 45; // the ball well in flight
constexpr int kMaxMatchFrames = 900;      // a bound if the countdown never ended

// One picture: its file name, the state set up before the frame, and the scene's handler.
struct Shot {
  const char* name;
  void (*prepare)();
  void (*handler)();
};

// Settings that show every option row lit: the default file's values.
void UseKnownSettings() {
  WinPoints = 10;
  MusicOn = 1;
  SoundOn = 1;
  WindowMode = 1;
  const int32_t pad[kPadActionCount] = {3, 0, 1, 2, 4, 5, 11};
  for (int i = 0; i < kPadActionCount; ++i) Pad1Buttons[i] = Pad2Buttons[i] = pad[i];
}

// The state start-up leaves, as the program reaches its title.
void StartOver() {
  ResetPlayState();
  AdvanceStage();
  InitCpuPresets();
  FpsValue = 0;
}

// One pass as the main loop makes it, without the readout, the flip or the wait.
void RunFrame(void (*handler)()) {
  ClsDrawScreen();
  handler();
  ++FrameCount;
}

// The title, the level select, the 1P select and the options as a first game
// meets them, so the end-to-end tests can hold the real window against these pictures.
void PrepareTitle() { TitleCursor = 0; }
void PrepareLevelSelect() { Level = 0; }
void PrepareSelect1P() {
  Level = 0;
  Player1Character = 0;
  FrameCount = kAnimationFrame;
}
void PrepareSelect2P() {
  TwoPlayerMode = 1;
  Player1Character = 1;
  Player2Character = 3;
  Player1Ready = 1;
  // The blink phase in which a choosing player's bracket is off, so the still
  // shows the decided left player apart from the choosing right one.
  FrameCount = kAnimationFrame + 10;
}

void PlayVsIntro() {
  ResetVsIntro();
  for (int i = 0; i + 1 < kVsIntroFrames; ++i) RunFrame(SceneVsIntro);
}
void PrepareVsIntro() {
  Player1Character = 0;
  PlayVsIntro();
}

// A 1P rally from its serve until the ball is well in flight, the score at 3 to 2.
void PlayRally(void (*match)()) {
  ResetRally();
  LeftScore = 3;
  RightScore = 2;
  int after = 0;
  for (int i = 0; i < kMaxMatchFrames && after < kFramesAfterCountdown; ++i) {
    RunFrame(match);
    if (CountdownActive == 0) ++after;
  }
}
void PrepareMatch1P() {
  Player1Character = 1;
  PlayRally(SceneMatch1P);
}
void PrepareMatch2P() {
  TwoPlayerMode = 1;
  Player1Character = 2;
  Player2Character = 0;
  PlayRally(SceneMatch2P);
}

// The backdrop the result and pause screens show: the match's last picture.
void FreezeMatch(void (*match)()) {
  RunFrame(match);
  CaptureBackdrop();
}
void PrepareWin() {
  PrepareMatch1P();
  LeftScore = WinPoints;
  FreezeMatch(SceneMatch1P);
}
void PrepareLose() {
  PrepareMatch1P();
  RightScore = WinPoints;
  RetryCursor = 0;
  FreezeMatch(SceneMatch1P);
}
void PrepareResult2P() {
  PrepareMatch2P();
  LeftScore = WinPoints;
  RetryCursor = 0;
  FreezeMatch(SceneMatch2P);
}
void PreparePause() {
  PrepareMatch1P();
  PauseCursor = 0;
  FreezeMatch(SceneMatch1P);
}
void PrepareOptions() { OptionCursor = 0; }
void PrepareKeyConfig() { KeyConfigRow1 = 4; }
void PrepareNothing() {}

const Shot kShots[] = {
    {"title", PrepareTitle, SceneTitle},
    {"level_select", PrepareLevelSelect, SceneLevelSelect},
    {"select_1p", PrepareSelect1P, ScenePlayerSelect1P},
    {"select_2p", PrepareSelect2P, ScenePlayerSelect2P},
    {"vs_intro", PrepareVsIntro, SceneVsIntro},
    {"match", PrepareMatch1P, SceneMatch1P},
    {"win", PrepareWin, SceneWin},
    {"lose", PrepareLose, SceneLose},
    {"result_2p", PrepareResult2P, SceneResult2P},
    {"pause", PreparePause, ScenePause1P},
    {"options", PrepareOptions, SceneOption},
    {"key_config", PrepareKeyConfig, SceneKeyConfig1},
    {"help", PrepareNothing, SceneHelp},
    {"credits", PrepareNothing, SceneCredits},
};

bool WritePng(const std::string& path, const uint32_t* argb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool ok = png && info && !setjmp(png_jmpbuf(png));
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(kWidth * 3);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const uint32_t p = argb[y * kWidth + x];
        row[x * 3] = png_byte(p >> 16);
        row[x * 3 + 1] = png_byte(p >> 8);
        row[x * 3 + 2] = png_byte(p);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0 && ok;
}

bool Wanted(const Shot& shot, int argc, char** argv) {
  if (argc <= 3) return true;
  for (int i = 3; i < argc; ++i)
    if (std::strcmp(argv[i], shot.name) == 0) return true;
  return false;
}

// Each picture starts from the title's state, so none depends on another.
bool Render(const Shot& shot, const std::string& outDir) {
  StartOver();
  UseKnownSettings();
  platform_testing::SeedRand(kSeed);
  CurrentScene = TitleScene;
  shot.prepare();
  RunFrame(shot.handler);
  const std::string path = outDir + "/" + shot.name + ".png";
  if (!WritePng(path, platform_testing::BackScreenPixels())) {
    std::fprintf(stderr, "render_scenes: cannot write %s\n", path.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

std::string Absolute(const char* path) {
  if (path[0] == '/') return path;
  char here[4096];
  if (!getcwd(here, sizeof here)) return path;
  return std::string(here) + "/" + path;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s GAME_DIR OUT_DIR [SCENE...]\n", argv[0]);
    return 2;
  }
  const std::string outDir = Absolute(argv[2]);
  if (chdir(argv[1]) != 0) {  // the game finds dat/ relative to its working directory
    std::fprintf(stderr, "render_scenes: no game folder at %s\n", argv[1]);
    return 1;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  platform_testing::SetHeadless(true);
  UseKnownSettings();
  if (DxLib_Init() != 0) return 1;
  SetDrawScreen(kBackScreen);
  LoadAssets();
  bool ok = true;
  for (const Shot& shot : kShots)
    if (Wanted(shot, argc, argv)) ok = Render(shot, outDir) && ok;
  DxLib_End();
  return ok ? 0 : 1;
}
