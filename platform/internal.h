// Hooks between the platform's own sources (video, input, session end, sound, movie). Not for the game.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform_internal {

// ---- Video (platform/video.cpp) ---------------------------------------------------
// Shows one 32-bit ARGB picture on the window, scaled to fit with its aspect kept.
void PresentFrame(const uint32_t* pixels, int w, int h, int pitchBytes);
bool PumpEvents();    // processes window events; false once the window has been closed
bool WindowClosed();  // the window has been closed (or never opened)

// ---- Input (platform/input.cpp) ---------------------------------------------------
// Held for the length of a movie or a wait: taps that begin inside it are dropped
// when it ends, so they do not act on the next frame; held keys still read down.
struct BlockingWait {
  BlockingWait();
  ~BlockingWait();
  BlockingWait(const BlockingWait&) = delete;
  BlockingWait& operator=(const BlockingWait&) = delete;
};

// ---- Session end (platform/session_end.cpp) ----------------------------------------
void WatchSessionEnd();    // after SDL_Init: SIGHUP and a lost X display are caught
void UnwatchSessionEnd();  // after SDL_Quit: both back to their defaults
bool HangupReceived();     // a SIGHUP came since WatchSessionEnd

// ---- Sound (platform/sound.cpp) ----------------------------------------------------
bool SoundOpen();   // opens the audio device (SDL's dummy driver counts); DxLib_Init calls it
void SoundClose();  // DxLib_End calls it
int SoundDeviceRate();  // frames per second of the device, 0 when none is open
// A stream of 16-bit interleaved stereo at the device rate, mixed with the sounds,
// for a movie's sound track.
void StreamStart();
void StreamPush(const int16_t* frames, size_t count);
double StreamPlayedSeconds();  // of what was pushed, how much the device has played
size_t StreamQueuedFrames();
void StreamStop();

}  // namespace platform_internal
