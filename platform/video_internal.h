// Hooks between the platform's video-side sources: the back screen and its
// software renderer (video.cpp), images, PNG decoding, text, input, timing, icon.
#pragma once
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <future>
#include <vector>

namespace platform_video {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

// ---- Back screen (video.cpp) ------------------------------------------------------
SDL_Renderer* BackRenderer();  // draws on the back screen; nullptr while not initialised
SDL_Surface* BackSurface();    // the back screen, with every queued drawing done

// ---- Images (images.cpp) ----------------------------------------------------------
struct Blend {
  bool on;        // SetDrawBlendMode(1, a) is in force
  uint8_t alpha;  // its strength, 255 when off
};
Blend CurrentBlend();
void ImagesClose();  // frees every image; DxLib_End calls it before the renderer goes

// ---- PNG decoding (png_decode.cpp) --------------------------------------------------
struct DecodedPng {
  bool ok = false;
  std::vector<uint32_t> argb;  // width * height pixels, 0xAARRGGBB, not premultiplied
};
// Reads the file's header now and decodes its body on a worker thread, taking
// its decoded size from the decoded-data budget (given in *budgeted, for the
// caller to release with the picture). False, taking nothing, for a missing or
// non-regular file, an unreadable header, an image outside 1..kMaxImageSide a
// side, one the budget has no room for, or memory that cannot be had.
bool StartPngDecode(const char* path, int* width, int* height, size_t* budgeted, std::future<DecodedPng>* body);
void StopPngDecoders();  // waits for the queued decodes, then ends the workers
constexpr int kMaxImageSide = 4096;

// ---- Text (text.cpp) ---------------------------------------------------------------
void TextOpen();
void TextClose();

// ---- Input (input.cpp) --------------------------------------------------------------
void InputOpen();
void InputClose();
void InputHandleEvent(const SDL_Event& event);
void InputReleaseKeys();  // the window lost the keyboard: every key reads up

// ---- Time and chance (timing.cpp) ----------------------------------------------------
void SeedRandOnce();

// ---- Icon (icon.cpp) -----------------------------------------------------------------
SDL_Surface* CreateIcon();  // our window icon, painted in code; the caller frees it

}  // namespace platform_video
