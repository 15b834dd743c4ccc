// The recording test platform: a second implementation of platform/platform.h
// that opens no window. Tests script keys, joypads, the clock and GetRand per
// pass, and read back a log of every platform call with its arguments.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace rec {

// One platform call as the game made it.
struct Call {
  std::string op;            // the operation's name, e.g. "DrawRotaGraph"
  std::vector<double> args;  // its numeric arguments in order (handles included)
  std::string text;          // its string argument: a path, caption or formatted text
  int pass = 0;              // ProcessMessage calls made before it
  double arg(size_t i) const { return i < args.size() ? args[i] : 0.0; }
  int iarg(size_t i) const { return static_cast<int>(arg(i)); }
};

// Back to a fresh platform: empty log, no input, clock at 0, no handles, window open.
void Reset();

// ---- The log ----------------------------------------------------------------
void SetLogging(bool on);                      // off: nothing is recorded (for speed)
const std::vector<Call>& Log();
void ClearLog();
std::vector<Call> Calls(const std::string& op);  // only the calls of one operation
int Count(const std::string& op);
std::vector<std::string> Ops();                // the operation names in order
// Draw calls (DrawGraph, DrawRotaGraph) whose handle is h.
std::vector<Call> DrawsOf(GraphicHandle h);
// An image drawn, with the blend alpha it was drawn under (255 when unblended).
struct Drawn {
  GraphicHandle handle;
  int x, y;
  int alpha;
  bool operator==(const Drawn&) const = default;
};
std::vector<Drawn> DrawnGraphs();  // the DrawGraph calls, in order
std::vector<Drawn> DrawnImages();  // the DrawGraph and DrawRotaGraph calls, in order
// Effects and music started, as handles in the order played.
std::vector<SoundHandle> SoundsPlayed();

// ---- Files ------------------------------------------------------------------
// Every path loads unless marked missing. Images take their size from the
// table below, else from the cell grid (LoadDivGraph), else 640 by 480.
void SetMissing(const std::string& path, bool missing = true);
void SetImageSize(const std::string& path, int w, int h);
std::string HandlePath(int handle);  // the path a handle was loaded from ("" if none)
int HandleCell(int handle);          // its cell index in a divided image, -1 for a whole image

// ---- Input -------------------------------------------------------------------
void SetKey(int code, bool down);   // stays until changed
void SetKeyByte(int code, char value);  // a raw state byte (the game counts only 1 as down)
void ReleaseAll();                  // every key up, both pads 0
void SetPad(int pad, int mask);     // pad 1 or 2; stays until changed
// Called at the start of every ProcessMessage with the pass number (1 for the
// first call), so a test can script input pass by pass.
void OnPass(std::function<void(int pass)> hook);
int Pass();  // ProcessMessage calls so far

// ---- Window -------------------------------------------------------------------
void CloseWindow();  // from now on ProcessMessage gives -1 and WaitTimer returns at once
// The display's connection breaks: the game's SetDisplayLostHandler handler runs
// once, and the process ends with status 1, as on the real platform.
[[noreturn]] void LoseDisplay();
// Runs when PlayMovie is called (e.g. to close the window during a movie).
void OnMovie(std::function<void(const std::string& path)> hook);
void FailClear(bool fail);  // ClsDrawScreen returns -1 while set

// ---- Clock --------------------------------------------------------------------
// GetNowCount starts at 0; each read adds perRead, each ScreenFlip adds perFlip,
// and WaitTimer adds its milliseconds. Defaults: 0 per read, 17 per flip.
void SetClockStep(int perRead, int perFlip);
void SetClock(int ms);
int Clock();

// ---- Chance -------------------------------------------------------------------
// GetRand answers from this queue first (each answer clamped to 0..max), then
// from a seeded generator.
void QueueRand(std::vector<int> answers);
void SeedRand(unsigned seed);
int RandCalls();  // GetRand calls so far

// ---- State the game left behind --------------------------------------------------
int BlendMode();
int BlendAlpha();
int FontSize();
bool SoundPlaying(SoundHandle h);
bool SoundLooping(SoundHandle h);
bool WindowOpen();
bool Initialised();  // between DxLib_Init and DxLib_End

}  // namespace rec
