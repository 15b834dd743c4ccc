// The window and the frame: start-up and shut-down of the platform, the 640x480
// back screen drawn in software, its presentation on the window, and the events.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/video_internal.h"

namespace {

using platform_video::kScreenHeight;
using platform_video::kScreenWidth;

// Drawing goes through a software renderer into one surface, and ScreenFlip carries that surface
// to the window, either through a GPU renderer or by a CPU blit. ChoosePresenter picks the path
// once while the window opens; afterwards a non-null g.windowRenderer means the GPU path.
// PresentFrame sends a caller's picture down the same two paths without touching the back screen.
// PumpEvents gathers close requests into g.closed, which then stays set until a start-up or
// shut-down clears it. Window mode, headless mode and the test renderer are read during
// DxLib_Init, so they have to be set before it.
constexpr uint32_t kBackScreenFormat = SDL_PIXELFORMAT_RGB888;  // 32-bit, no alpha of its own

struct Video {
  bool initialised = false;
  bool closed = false;
  bool headless = false;
  bool windowed = true;
  // Remembers an icon request made before the window exists; OpenWindow then applies it.
  bool iconWanted = false;
  std::string caption;
  std::string rendererForTest;  // a render driver the tests present through, if any
  SDL_Surface* back = nullptr;
  SDL_Renderer* backRenderer = nullptr;
  // Stays null when headless; ScreenFlip then succeeds without presenting anything.
  SDL_Window* window = nullptr;
  SDL_Renderer* windowRenderer = nullptr;  // set when a real GPU presents
  SDL_Texture* frameTexture = nullptr;     // the back screen's copy on the GPU
  SDL_Texture* pictureTexture = nullptr;   // a picture of another size (a movie frame)
  // The size pictureTexture was made for, which decides whether it can be reused.
  int pictureW = 0;
  int pictureH = 0;
};

Video g;
std::vector<uint32_t> g_pixelCopy;  // BackScreenPixels' answer

// The largest rectangle of the picture's aspect that fits the window, centred.
SDL_Rect FitRect(int windowW, int windowH, int w, int h) {
  SDL_Rect r{0, 0, windowW, windowH};
  // Compares the two aspects by cross-multiplying, in 64 bits so nothing overflows or rounds. A
  // 1920x1080 window with a 640x480 picture gives 921600 > 691200: the window is too wide, so the
  // picture becomes 1440x1080 at x = 240.
  if (int64_t(windowW) * h > int64_t(windowH) * w) {
    r.w = int(int64_t(windowH) * w / h);
    r.x = (windowW - r.w) / 2;
  } else {
    // The window is as tall as the picture's aspect or taller: 600x800 with a 640x480 picture
    // gives 600x450 at y = 175.
    r.h = int(int64_t(windowW) * h / w);
    r.y = (windowH - r.h) / 2;
  }
  return r;
}

// Matches in lower case, so the capitals of a driver string do not matter. A null name counts as
// empty and matches nothing.
bool NameIsSoftware(const char* name) {
  std::string lower = name ? name : "";
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  for (const char* word : {"llvmpipe", "softpipe", "software", "swrast"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// OpenGL on Mesa's CPU rasterisers costs far more than presenting in software.
bool RendererIsRealGpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (!(info.flags & SDL_RENDERER_ACCELERATED) || NameIsSoftware(info.name)) return false;
  // Other drivers are judged by flag and name alone. The six-letter prefix also takes in the
  // OpenGL ES drivers, and all of these must say what they run on.
  if (std::strncmp(info.name, "opengl", 6) != 0) return true;
  using GetString = const unsigned char* (*)(unsigned int);
  auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  constexpr unsigned int kGlRenderer = 0x1F01;
  // With no way to ask, the answer is no, and presentation falls back to software.
  if (!getString) return false;
  const unsigned char* rendererName = getString(kGlRenderer);
  return rendererName && !NameIsSoftware(reinterpret_cast<const char*>(rendererName));
}

// Without a DRM device or NVIDIA's driver, OpenGL can only be Mesa on the CPU; the
// check spares start-up the cost of making a context just to find that out.
bool MachineMayHaveGpu() {
  std::error_code ignored;
  // The error code overload keeps a failed lookup from throwing; it simply counts as not found.
  return std::filesystem::exists("/dev/dri", ignored) || std::filesystem::exists("/dev/nvidiactl", ignored);
}

// A renderer on the machine's GPU, or nullptr where there is none worth its cost.
SDL_Renderer* GpuRenderer() {
  SDL_Renderer* renderer =
      MachineMayHaveGpu() ? SDL_CreateRenderer(g.window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (renderer && !RendererIsRealGpu(renderer)) {
    // It must be gone before PresentInSoftware asks for the window surface, as SDL does not allow
    // a renderer and a window surface on the same window.
    SDL_DestroyRenderer(renderer);
    renderer = nullptr;
  }
  return renderer;
}

// The renderer of the driver a test named, whatever it runs on.
SDL_Renderer* NamedRenderer(const std::string& driver) {
  SDL_RendererInfo info;
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i)
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && driver == info.name) return SDL_CreateRenderer(g.window, i, 0);
  // An unknown driver name ends in software presentation, because ChoosePresenter treats null as
  // having no renderer.
  return nullptr;
}

void ChoosePresenter() {
  SDL_Renderer* renderer = g.rendererForTest.empty() ? GpuRenderer() : NamedRenderer(g.rendererForTest);
  if (renderer) {
    g.windowRenderer = renderer;
    // Uses the back screen's own pixel format and size, so ScreenFlip can upload the surface
    // without converting it.
    g.frameTexture = SDL_CreateTexture(renderer, kBackScreenFormat, SDL_TEXTUREACCESS_STREAMING,
                                       kScreenWidth, kScreenHeight);
    SDL_SetTextureScaleMode(g.frameTexture, SDL_ScaleModeLinear);
    return;
  }
  // The window surface must be SDL's plain framebuffer, not one that hides another
  // OpenGL renderer behind it.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void ApplyIcon() {
  if (!g.window || !g.iconWanted) return;
  SDL_Surface* icon = platform_video::CreateIcon();
  if (!icon) return;
  SDL_SetWindowIcon(g.window, icon);
  SDL_FreeSurface(icon);
}

bool OpenWindow() {
  // This full-screen mode keeps the desktop's resolution, so the picture is scaled to it by
  // FitRect instead of the display changing mode.
  Uint32 flags = g.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int w = kScreenWidth, h = kScreenHeight;
  SDL_DisplayMode desktop;
  // Full screen opens already covering the display, so it also covers it where no
  // window manager is there to resize the window.
  if (!g.windowed && SDL_GetDesktopDisplayMode(0, &desktop) == 0) x = y = 0, w = desktop.w, h = desktop.h;
  g.window = SDL_CreateWindow(g.caption.c_str(), x, y, w, h, flags);
  if (!g.window) return false;
  ApplyIcon();
  ChoosePresenter();
  if (!g.windowed) SDL_ShowCursor(SDL_DISABLE);
  return true;
}

// On failure, whatever was already created stays in g, and DxLib_Init hands it to
// CloseWindowAndScreen.
bool OpenBackScreen() {
  g.back = SDL_CreateRGBSurfaceWithFormat(0, kScreenWidth, kScreenHeight, 32, kBackScreenFormat);
  if (!g.back) return false;
  g.backRenderer = SDL_CreateSoftwareRenderer(g.back);
  if (!g.backRenderer) return false;
  SDL_SetRenderDrawColor(g.backRenderer, 0, 0, 0, 255);
  SDL_RenderClear(g.backRenderer);
  return true;
}

// Tests each pointer, so it also cleans up a start-up that got only part of the way. Textures go
// before their renderer, and renderers before the window or surface they draw on. The cleared
// pointers make BackRenderer return null and let a later DxLib_Init start afresh.
void CloseWindowAndScreen() {
  if (g.pictureTexture) SDL_DestroyTexture(g.pictureTexture);
  if (g.frameTexture) SDL_DestroyTexture(g.frameTexture);
  if (g.windowRenderer) SDL_DestroyRenderer(g.windowRenderer);
  if (g.window) SDL_DestroyWindow(g.window);
  if (g.backRenderer) SDL_DestroyRenderer(g.backRenderer);
  if (g.back) SDL_FreeSurface(g.back);
  g.pictureTexture = g.frameTexture = nullptr;
  g.windowRenderer = g.backRenderer = nullptr;
  g.window = nullptr;
  g.back = nullptr;
  g.pictureW = g.pictureH = 0;
}

// ---- Presentation ------------------------------------------------------------------

void PresentOnGpu(SDL_Texture* texture, int w, int h) {
  int outW = 0, outH = 0;
  SDL_GetRendererOutputSize(g.windowRenderer, &outW, &outH);
  SDL_Rect dst = FitRect(outW, outH, w, h);
  SDL_SetRenderDrawColor(g.windowRenderer, 0, 0, 0, 255);
  // The copy covers only the picture's rectangle, and SDL does not promise what the buffer holds
  // after a present, so the bars have to be cleared each time.
  SDL_RenderClear(g.windowRenderer);
  SDL_RenderCopy(g.windowRenderer, texture, nullptr, &dst);
  SDL_RenderPresent(g.windowRenderer);
}

// Paints only the strips outside the picture, so its area is not written twice. FitRect leaves one
// pair at most: a 1440 wide picture at x = 240 in a 1920 wide window has bars at 0..239 and
// 1680..1919.
void FillBars(SDL_Surface* target, const SDL_Rect& picture) {
  const Uint32 black = SDL_MapRGB(target->format, 0, 0, 0);
  SDL_Rect bars[4] = {
      {0, 0, picture.x, target->h},
      {picture.x + picture.w, 0, target->w - picture.x - picture.w, target->h},
      {picture.x, 0, picture.w, picture.y},
      {picture.x, picture.y + picture.h, picture.w, target->h - picture.y - picture.h},
  };
  for (const SDL_Rect& bar : bars)
    if (bar.w > 0 && bar.h > 0) SDL_FillRect(target, &bar, black);
}

void PresentInSoftware(SDL_Surface* picture) {
  // Asked for anew on every frame, since a resize invalidates the surface SDL returned before.
  SDL_Surface* target = SDL_GetWindowSurface(g.window);
  if (!target) return;
  SDL_Rect dst = FitRect(target->w, target->h, picture->w, picture->h);
  FillBars(target, dst);
  SDL_SetSurfaceBlendMode(picture, SDL_BLENDMODE_NONE);
  // At its own size the picture needs no scaling, so the plain blit does.
  if (dst.w == picture->w && dst.h == picture->h)
    SDL_BlitSurface(picture, nullptr, target, &dst);
  else
    SDL_BlitScaled(picture, nullptr, target, &dst);
  SDL_UpdateWindowSurface(g.window);
}

// Keeps a single texture and replaces it only when the size changes, so successive movie frames
// share it. If creation fails the pointer is null, PresentFrame skips the frame, and the next call
// tries again.
SDL_Texture* PictureTexture(int w, int h) {
  if (g.pictureTexture && g.pictureW == w && g.pictureH == h) return g.pictureTexture;
  if (g.pictureTexture) SDL_DestroyTexture(g.pictureTexture);
  g.pictureTexture = SDL_CreateTexture(g.windowRenderer, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, w, h);
  SDL_SetTextureScaleMode(g.pictureTexture, SDL_ScaleModeLinear);
  g.pictureW = w;
  g.pictureH = h;
  return g.pictureTexture;
}

void HandleWindowEvent(const SDL_WindowEvent& event) {
  if (event.event == SDL_WINDOWEVENT_CLOSE) g.closed = true;
  // Key releases go to another window once the focus is lost, so a key held at that moment would
  // otherwise stay down.
  if (event.event == SDL_WINDOWEVENT_FOCUS_LOST) platform_video::InputReleaseKeys();
}

}  // namespace

namespace platform_video {

SDL_Renderer* BackRenderer() { return g.backRenderer; }

SDL_Surface* BackSurface() {
  // SDL may queue render commands; without the flush the surface could lack the latest drawing.
  if (g.backRenderer) SDL_RenderFlush(g.backRenderer);
  return g.back;
}

}  // namespace platform_video

namespace platform_internal {

void PresentFrame(const uint32_t* pixels, int w, int h, int pitchBytes) {
  if (!g.initialised || !g.window || !pixels || w <= 0 || h <= 0) return;
  if (g.windowRenderer) {
    SDL_Texture* texture = PictureTexture(w, h);
    if (!texture) return;
    SDL_UpdateTexture(texture, nullptr, pixels, pitchBytes);
    PresentOnGpu(texture, w, h);
    return;
  }
  // Wraps the caller's pixels without copying, so they must stay valid until the blit is done. SDL
  // wants a mutable pointer, but the picture is only read, and freeing the surface leaves the
  // pixels to the caller.
  SDL_Surface* picture = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), w, h, 32, pitchBytes, SDL_PIXELFORMAT_RGB888);
  if (!picture) return;
  PresentInSoftware(picture);
  SDL_FreeSurface(picture);
}

bool PumpEvents() {
  if (!g.initialised) return false;
  if (platform_internal::HangupReceived()) g.closed = true;
  SDL_Event event;
  // The queue is drained even after a close request, and input is given every event, including
  // those handled here.
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) g.closed = true;
    if (event.type == SDL_WINDOWEVENT) HandleWindowEvent(event.window);
    platform_video::InputHandleEvent(event);
  }
  return !g.closed;
}

bool WindowClosed() { return !g.initialised || g.closed; }

}  // namespace platform_internal

// ---- Window and frame ------------------------------------------------------------------

int ChangeWindowMode(int windowed) {
  if (g.initialised) return -1;  // the window is open already
  g.windowed = windowed != 0;
  return 0;
}

int SetOutApplicationLogValidFlag(int) { return 0; }

int SetWindowIconID(int) {
  g.iconWanted = true;
  ApplyIcon();
  return 0;
}

int DxLib_Init() {
  if (g.initialised) return 0;
  // Has to precede SDL_Init, which is where the video driver is chosen.
  if (g.headless) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
    return -1;
  // Headless start-up skips the window but still gets a back screen to draw on and read.
  if (!OpenBackScreen() || (!g.headless && !OpenWindow())) {
    CloseWindowAndScreen();
    SDL_Quit();
    return -1;
  }
  g.initialised = true;
  g.closed = false;
  platform_internal::WatchSessionEnd();
  platform_video::TextOpen();
  platform_video::InputOpen();
  platform_video::SeedRandOnce();
  platform_internal::SoundOpen();
  return 0;
}

// The order matters: text and image textures belong to the back screen's renderer, so they are
// released before CloseWindowAndScreen destroys it, and SDL_Quit waits until those objects are
// gone. A second call returns -1.
int DxLib_End() {
  if (!g.initialised) return -1;
  platform_internal::SoundClose();
  platform_video::InputClose();
  platform_video::TextClose();
  platform_video::ImagesClose();
  CloseWindowAndScreen();
  g_pixelCopy = {};
  g.initialised = false;
  g.closed = false;
  SDL_Quit();
  platform_internal::UnwatchSessionEnd();
  return 0;
}

int SetMainWindowText(const char* caption) {
  // Kept even without a window, so a title set before DxLib_Init is used when the window is
  // created.
  g.caption = caption ? caption : "";
  if (g.window) SDL_SetWindowTitle(g.window, g.caption.c_str());
  return 0;
}

int SetDrawScreen(int screen) { return screen == kBackScreen && g.initialised ? 0 : -1; }

int ProcessMessage() { return platform_internal::PumpEvents() ? 0 : -1; }

int ClsDrawScreen() {
  if (!g.backRenderer) return -1;
  // The draw colour is renderer state shared with other drawing, so black is set again before each
  // clear.
  SDL_SetRenderDrawColor(g.backRenderer, 0, 0, 0, 255);
  return SDL_RenderClear(g.backRenderer) == 0 ? 0 : -1;
}

int ScreenFlip() {
  if (!g.initialised) return -1;
  // Presenting leaves the surface unchanged, so the next frame starts on top of this one unless
  // ClsDrawScreen is called.
  SDL_Surface* back = platform_video::BackSurface();
  if (!g.window) return 0;
  if (g.windowRenderer) {
    SDL_UpdateTexture(g.frameTexture, nullptr, back->pixels, back->pitch);
    PresentOnGpu(g.frameTexture, kScreenWidth, kScreenHeight);
  } else {
    PresentInSoftware(back);
  }
  return 0;
}

// ---- Test hooks ----------------------------------------------------------------------------

namespace platform_testing {

void SetHeadless(bool headless) { g.headless = headless; }

void PresentThroughRenderer(const char* driver) { g.rendererForTest = driver ? driver : ""; }

bool PresentingThroughRenderer() { return g.windowRenderer != nullptr; }

namespace {
// 0xAARRGGBB: the back screen has no alpha of its own, so every pixel is opaque.
uint32_t PixelAt(const SDL_Surface* back, int x, int y) {
  // Rows are pitch bytes apart, which may exceed four bytes per pixel times the width. With a
  // pitch of 2560, pixel (3, 2) starts at byte 2 * 2560 + 3 * 4 = 5132.
  const auto* row = static_cast<const uint8_t*>(back->pixels) + size_t(y) * back->pitch;
  uint32_t pixel;
  std::memcpy(&pixel, row + size_t(x) * 4, sizeof pixel);
  return 0xFF000000u | (pixel & 0x00FFFFFFu);
}
}  // namespace

uint32_t BackScreenPixel(int x, int y) {
  // A result of 0 cannot be mistaken for a black pixel, which reads 0xFF000000.
  if (!g.initialised || x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) return 0;
  return PixelAt(platform_video::BackSurface(), x, y);
}

// The pointer leads into g_pixelCopy, row by row from the top: the next call overwrites the pixels
// and DxLib_End ends their life. Before start-up they are all 0.
const uint32_t* BackScreenPixels() {
  g_pixelCopy.assign(size_t(kScreenWidth) * kScreenHeight, 0);
  if (!g.initialised) return g_pixelCopy.data();
  const SDL_Surface* back = platform_video::BackSurface();
  for (int y = 0; y < kScreenHeight; ++y)
    for (int x = 0; x < kScreenWidth; ++x) g_pixelCopy[size_t(y) * kScreenWidth + x] = PixelAt(back, x, y);
  return g_pixelCopy.data();
}

// Queues a quit event so that the request takes the same way through PumpEvents as a real one;
// where SDL is not running or refuses the event, the flag is set directly.
void RequestClose() {
  SDL_Event event{};
  event.type = SDL_QUIT;
  if (!g.initialised || SDL_PushEvent(&event) < 0) g.closed = true;
}

}  // namespace platform_testing
