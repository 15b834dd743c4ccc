// Hooks for the headless integration tests of the real platform. The game never
// includes this header.
#pragma once
#include <cstddef>
#include <cstdint>

namespace platform_testing {

// ---- Video and input (platform/video.cpp, platform/input.cpp) --------------------
// Before DxLib_Init: run with no visible window; the back screen is still the
// 640x480 surface drawn in software, exactly as in play.
void SetHeadless(bool headless);
// Before DxLib_Init: the window shows frames as textures through this SDL render
// driver ("opengl"), the path taken on machines with a GPU, whatever the driver
// runs on; nullptr gives the choice back to the platform.
void PresentThroughRenderer(const char* driver);
bool PresentingThroughRenderer();  // the window's frames go through a renderer's textures
uint32_t BackScreenPixel(int x, int y);  // 0xAARRGGBB of the back screen
const uint32_t* BackScreenPixels();      // 640x480, row by row
void InjectKey(int code, bool down);     // DirectInput code, as if pressed on the keyboard
void InjectPad(int pad, int mask);       // overrides pad 1 or 2's mask; -1 ends the override
void RequestClose();                     // as if the window manager closed the window
void SeedRand(unsigned seed);

// ---- Sound (platform/sound.cpp) ----------------------------------------------------
// Mixes count stereo frames as the audio callback would, into out (2 * count samples).
void MixForTest(int16_t* out, size_t count);
size_t SoundLengthFrames(int handle);  // decoded length at the device rate, 0 if none
int SoundSourceRate(int handle);       // the file's own sample rate, 0 if none
bool SoundIsStreamed(int handle);      // kept compressed and decoded as it plays
// Waits until the music feeder has decoded at least half a second ahead of every
// playing track (a test mixing by hand has no audio thread to wait on); false on a timeout.
bool WaitMusicFed();

// ---- Movies (platform/movie.cpp) -----------------------------------------------------
int MovieFramesShown();  // frames the last PlayMovie put on the window
int MoviePacketsBeforeFirstPicture();  // packets it decoded before its first picture showed; -1 if none showed

}  // namespace platform_testing
