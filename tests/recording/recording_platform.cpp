// The recording platform's implementation: platform/platform.h over plain
// memory, with every call appended to a log.
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <set>

#include "tests/recording/recording.h"

namespace rec {
namespace {

// Replaces the real platform in tests: images, drawing, sound, input, time and chance all act on
// one in-memory State. The functions in namespace rec are the test's side: they prepare keys,
// missing files, the clock and random answers, and afterwards query the log and the state. The
// global functions are the game's side; apart from GetNowCount and SetDisplayLostHandler, they
// append themselves to the log while logging is on. Both sides meet in S(), whose State lives as
// long as the program, so Reset has to run between tests. Images and sounds draw handles from one
// counter, so they never share a number.
struct Image {
  std::string path;
  int cell = -1;
  int w = 0, h = 0;
};

struct Sound {
  std::string path;
  bool playing = false;
  bool looping = false;
};

struct State {
  bool logging = true;
  std::vector<Call> log;
  std::set<std::string> missing;
  std::map<std::string, std::pair<int, int>> sizes;
  std::map<int, Image> images;
  std::map<int, Sound> sounds;
  int nextHandle = 1000;
  char keys[256] = {};
  // Indexed by pad number, 1 or 2; slot 0 stays zero.
  int pads[3] = {};
  std::function<void(int)> passHook;
  std::function<void(const std::string&)> movieHook;
  void (*displayLost)() = nullptr;
  bool displayLostRan = false;
  int passes = 0;
  bool windowOpen = true;
  bool failClear = false;
  bool initialised = false;
  int clock = 0, perRead = 0, perFlip = 17;
  std::vector<int> randQueue;
  // Index of the next unread answer in randQueue; the entries before it are spent.
  size_t randNext = 0;
  // The fixed seed gives the same sequence again after each Reset.
  std::mt19937 rng{12345};
  int randCalls = 0;
  int blendMode = 0, blendAlpha = 0, fontSize = 16;
};

// The State is built on the first call, so it is ready even if another file's global initialiser
// gets here first.
State& S() {
  static State s;
  return s;
}

// Stamps the entry with the current pass number. With logging off only the entry is dropped:
// callers still change the State, so a long replay runs the same without a growing log.
void Record(const char* op, std::initializer_list<double> args, std::string text = {}) {
  State& s = S();
  if (!s.logging) return;
  s.log.push_back(Call{op, std::vector<double>(args), std::move(text), s.passes});
}

bool IsImage(int h) { return S().images.count(h) != 0; }

std::pair<int, int> SizeFor(const std::string& path) {
  auto it = S().sizes.find(path);
  return it != S().sizes.end() ? it->second : std::pair<int, int>{640, 480};
}

}  // namespace

// Assigning a fresh State also turns logging back on, drops the hooks and restarts handles at
// 1000, so handles kept from before must not be used again.
void Reset() { S() = State{}; }

void SetLogging(bool on) { S().logging = on; }
// Gives the live log by reference; further recorded calls can move its entries, so copy whatever
// must outlast them.
const std::vector<Call>& Log() { return S().log; }
void ClearLog() { S().log.clear(); }

std::vector<Call> Calls(const std::string& op) {
  std::vector<Call> out;
  for (const Call& c : S().log)
    if (c.op == op) out.push_back(c);
  return out;
}

int Count(const std::string& op) { return static_cast<int>(Calls(op).size()); }

std::vector<std::string> Ops() {
  std::vector<std::string> out;
  for (const Call& c : S().log) out.push_back(c.op);
  return out;
}

std::vector<Call> DrawsOf(GraphicHandle h) {
  std::vector<Call> out;
  for (const Call& c : S().log) {
    // The handle's place differs by call: DrawGraph logs it third, after x and y, while
    // DrawRotaGraph has scale and angle before it, which makes it argument 4.
    if (c.op == "DrawGraph" && c.iarg(2) == h) out.push_back(c);
    if (c.op == "DrawRotaGraph" && c.iarg(4) == h) out.push_back(c);
  }
  return out;
}

// Walks the log in order and gives each draw the alpha of the latest blend call before it. It
// starts at 255 because a blend set before the log was cleared leaves no trace here. Mode 0 counts
// as opaque whatever its alpha: a logged (0, 100) gives 255, while (1, 100) gives 100 and (1, 300)
// is clamped to 255.
static std::vector<Drawn> DrawnBy(bool rotated) {
  std::vector<Drawn> out;
  int alpha = 255;
  for (const Call& c : S().log) {
    if (c.op == "SetDrawBlendMode") alpha = c.iarg(0) == 0 ? 255 : std::clamp(c.iarg(1), 0, 255);
    if (c.op == "DrawGraph") out.push_back({c.iarg(2), c.iarg(0), c.iarg(1), alpha});
    if (rotated && c.op == "DrawRotaGraph") out.push_back({c.iarg(4), c.iarg(0), c.iarg(1), alpha});
  }
  return out;
}
std::vector<Drawn> DrawnGraphs() { return DrawnBy(false); }
std::vector<Drawn> DrawnImages() { return DrawnBy(true); }

std::vector<SoundHandle> SoundsPlayed() {
  std::vector<SoundHandle> out;
  for (const Call& c : S().log)
    if (c.op == "PlaySoundMem") out.push_back(c.iarg(0));
  return out;
}

// Read only when a file is loaded, so handles already given out keep working.
void SetMissing(const std::string& path, bool missing) {
  if (missing)
    S().missing.insert(path);
  else
    S().missing.erase(path);
}
void SetImageSize(const std::string& path, int w, int h) { S().sizes[path] = {w, h}; }

std::string HandlePath(int handle) {
  if (auto it = S().images.find(handle); it != S().images.end()) return it->second.path;
  if (auto it = S().sounds.find(handle); it != S().sounds.end()) return it->second.path;
  return "";
}

// Gives -1 both for an image that was not cut from a sheet and for an unknown handle.
int HandleCell(int handle) {
  auto it = S().images.find(handle);
  return it != S().images.end() ? it->second.cell : -1;
}

void SetKey(int code, bool down) {
  if (code >= 0 && code < 256) S().keys[code] = down ? 1 : 0;
}
void SetKeyByte(int code, char value) {
  if (code >= 0 && code < 256) S().keys[code] = value;
}
void ReleaseAll() {
  std::memset(S().keys, 0, sizeof S().keys);
  S().pads[1] = S().pads[2] = 0;
}
void SetPad(int pad, int mask) {
  if (pad == 1 || pad == 2) S().pads[pad] = mask;
}
void OnPass(std::function<void(int)> hook) { S().passHook = std::move(hook); }
int Pass() { return S().passes; }

void CloseWindow() { S().windowOpen = false; }
void LoseDisplay() {
  State& s = S();
  if (s.displayLost != nullptr && !s.displayLostRan) {
    // Set before the call, so a handler that itself ends up in LoseDisplay goes straight to the
    // exit instead of recursing.
    s.displayLostRan = true;
    s.displayLost();
  }
  // Ends the whole process with status 1, skipping atexit handlers, static destructors and stdio
  // flushing, so nothing after a call to LoseDisplay runs.
  _exit(1);
}
void OnMovie(std::function<void(const std::string&)> hook) { S().movieHook = std::move(hook); }
void FailClear(bool fail) { S().failClear = fail; }

void SetClockStep(int perRead, int perFlip) {
  S().perRead = perRead;
  S().perFlip = perFlip;
}
void SetClock(int ms) { S().clock = ms; }
int Clock() { return S().clock; }

void QueueRand(std::vector<int> answers) {
  State& s = S();
  // Drops the spent answers first so that new ones follow the unread ones: with {4, 7, 9} queued
  // and two read, adding {1, 2} leaves {9, 1, 2}.
  s.randQueue.erase(s.randQueue.begin(), s.randQueue.begin() + static_cast<long>(s.randNext));
  s.randNext = 0;
  s.randQueue.insert(s.randQueue.end(), answers.begin(), answers.end());
}
// Queued answers are untouched and still come first; they do not advance the generator.
void SeedRand(unsigned seed) { S().rng.seed(seed); }
int RandCalls() { return S().randCalls; }

int BlendMode() { return S().blendMode; }
int BlendAlpha() { return S().blendAlpha; }
int FontSize() { return S().fontSize; }
bool SoundPlaying(SoundHandle h) {
  auto it = S().sounds.find(h);
  return it != S().sounds.end() && it->second.playing;
}
bool SoundLooping(SoundHandle h) {
  auto it = S().sounds.find(h);
  // StopSoundMem leaves the looping flag as it was, so playing has to be checked as well.
  return it != S().sounds.end() && it->second.playing && it->second.looping;
}
bool WindowOpen() { return S().windowOpen; }
bool Initialised() { return S().initialised; }

}  // namespace rec

using rec::Record;
using rec::S;

// ---- Window and frame -------------------------------------------------------
int ChangeWindowMode(int windowed) {
  Record("ChangeWindowMode", {double(windowed)});
  return 0;
}
int SetOutApplicationLogValidFlag(int flag) {
  Record("SetOutApplicationLogValidFlag", {double(flag)});
  return 0;
}
int SetWindowIconID(int id) {
  Record("SetWindowIconID", {double(id)});
  return 0;
}
int DxLib_Init() {
  Record("DxLib_Init", {});
  S().initialised = true;
  return 0;
}
int DxLib_End() {
  Record("DxLib_End", {});
  S().initialised = false;
  return 0;
}
int SetMainWindowText(const char* caption) {
  Record("SetMainWindowText", {}, caption ? caption : "");
  return 0;
}
int SetDrawScreen(int screen) {
  Record("SetDrawScreen", {double(screen)});
  return 0;
}
int ProcessMessage() {
  rec::State& s = S();
  ++s.passes;
  // The hook runs before the entry is logged and before windowOpen is read. Calls it records
  // therefore come ahead of this ProcessMessage under the same pass number, and a CloseWindow
  // inside it takes effect in this very pass. The first pass is 1.
  if (s.passHook) s.passHook(s.passes);
  Record("ProcessMessage", {});
  return s.windowOpen ? 0 : -1;
}
int ClsDrawScreen() {
  Record("ClsDrawScreen", {});
  return S().failClear ? -1 : 0;
}
// Not logged: it only stores the handler, which LoseDisplay runs.
void SetDisplayLostHandler(void (*handler)()) { S().displayLost = handler; }

int ScreenFlip() {
  Record("ScreenFlip", {});
  S().clock += S().perFlip;
  return 0;
}

// ---- Images -----------------------------------------------------------------
GraphicHandle LoadGraph(const char* path, int notUse3D) {
  // Logged ahead of the missing check, so failed loads show up too; they use up no handle.
  Record("LoadGraph", {double(notUse3D)}, path);
  if (S().missing.count(path)) return -1;
  auto [w, h] = rec::SizeFor(path);
  int handle = S().nextHandle++;
  S().images[handle] = rec::Image{path, -1, w, h};
  return handle;
}

int LoadDivGraph(const char* path, int count, int across, int down, int cellW, int cellH,
                 GraphicHandle* handles, int notUse3D) {
  Record("LoadDivGraph",
         {double(count), double(across), double(down), double(cellW), double(cellH),
          double(notUse3D)},
         path);
  if (S().missing.count(path)) return -1;
  // Each cell becomes an image of its own with consecutive handles: a count of 3 starting at 1000
  // fills handles with 1000, 1001 and 1002 for cells 0, 1 and 2. The caller's array needs room for
  // count entries, and a missing file leaves it unwritten.
  for (int k = 0; k < count; ++k) {
    int handle = S().nextHandle++;
    S().images[handle] = rec::Image{path, k, cellW, cellH};
    handles[k] = handle;
  }
  return 0;
}

int GetGraphSize(GraphicHandle h, int* w, int* hgt) {
  Record("GetGraphSize", {double(h)});
  // On an unknown handle w and hgt are left unwritten, so callers must check the result. The test
  // also keeps the lookups below from inserting an empty image.
  if (!rec::IsImage(h)) return -1;
  *w = S().images[h].w;
  *hgt = S().images[h].h;
  return 0;
}

int DrawGraph(int x, int y, GraphicHandle h, int transparent) {
  Record("DrawGraph", {double(x), double(y), double(h), double(transparent)});
  return rec::IsImage(h) ? 0 : -1;
}

int DrawRotaGraph(int x, int y, double scale, double angle, GraphicHandle h, int transparent,
                  int reverse) {
  Record("DrawRotaGraph",
         {double(x), double(y), scale, angle, double(h), double(transparent), double(reverse)});
  return rec::IsImage(h) ? 0 : -1;
}

int SetDrawBlendMode(int mode, int alpha) {
  Record("SetDrawBlendMode", {double(mode), double(alpha)});
  S().blendMode = mode;
  // The state holds the clamped alpha while the log keeps the raw one: 300 is logged as 300, but
  // BlendAlpha gives 255.
  S().blendAlpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
  return 0;
}

GraphicHandle MakeGraph(int w, int h, int notUse3D) {
  Record("MakeGraph", {double(w), double(h), double(notUse3D)});
  int handle = S().nextHandle++;
  S().images[handle] = rec::Image{"<made>", -1, w, h};
  return handle;
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphicHandle h, int useClientFlag) {
  Record("GetDrawScreenGraph",
         {double(x1), double(y1), double(x2), double(y2), double(h), double(useClientFlag)});
  return rec::IsImage(h) ? 0 : -1;
}

// ---- Text -------------------------------------------------------------------
unsigned int GetColor(int red, int green, int blue) {
  Record("GetColor", {double(red), double(green), double(blue)});
  // Packs red, green and blue from the high byte down, so (255, 128, 0) gives 0xFF8000. Nothing is
  // masked, so each part must be within 0 to 255.
  return (unsigned(red) << 16) | (unsigned(green) << 8) | unsigned(blue);
}

int DrawFormatString(int x, int y, unsigned int color, const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  // Text beyond 511 characters is cut off. The log entry also carries the font size in force at
  // the time of the draw.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  Record("DrawFormatString", {double(x), double(y), double(color), double(S().fontSize)}, text);
  return 0;
}

int SetFontSize(int size) {
  Record("SetFontSize", {double(size)});
  S().fontSize = size;
  return 0;
}

// ---- Sound ------------------------------------------------------------------
SoundHandle LoadSoundMem(const char* path, int bufferNum, int unionHandle) {
  Record("LoadSoundMem", {double(bufferNum), double(unionHandle)}, path);
  if (S().missing.count(path)) return -1;
  int handle = S().nextHandle++;
  S().sounds[handle] = rec::Sound{path};
  return handle;
}

int PlaySoundMem(SoundHandle h, int playType, int topPositionFlag) {
  Record("PlaySoundMem", {double(h), double(playType), double(topPositionFlag)});
  auto it = S().sounds.find(h);
  if (it == S().sounds.end()) return -1;
  // No sound ends by itself here: it counts as playing until StopSoundMem or Reset, even when it
  // was not started as a loop.
  it->second.playing = true;
  it->second.looping = playType == kPlayLoop;
  return 0;
}

int StopSoundMem(SoundHandle h) {
  Record("StopSoundMem", {double(h)});
  auto it = S().sounds.find(h);
  if (it == S().sounds.end()) return -1;
  it->second.playing = false;
  return 0;
}

// ---- Movies -----------------------------------------------------------------
int PlayMovie(const char* path, int exRate, int playType) {
  Record("PlayMovie", {double(exRate), double(playType)}, path);
  if (S().movieHook) S().movieHook(path);
  return 0;
}

// ---- Input ------------------------------------------------------------------
int GetHitKeyStateAll(char* keys) {
  Record("GetHitKeyStateAll", {});
  // Copies all 256 key bytes, so the caller's buffer must be at least that long.
  std::memcpy(keys, S().keys, 256);
  return 0;
}

int GetJoypadInputState(int pad) {
  Record("GetJoypadInputState", {double(pad)});
  return (pad == 1 || pad == 2) ? S().pads[pad] : 0;
}

// ---- Time and chance --------------------------------------------------------
int GetNowCount(int) {
  // Returns the time before the step is added: at 100 with a step of 5, two reads give 100 and
  // then 105.
  int now = S().clock;
  S().clock += S().perRead;
  return now;
}

int WaitTimer(int ms) {
  Record("WaitTimer", {double(ms)});
  // Once the window is closed, waiting no longer moves the clock, though the call is still logged.
  if (S().windowOpen) S().clock += ms;
  return 0;
}

int GetRand(int max) {
  rec::State& s = S();
  ++s.randCalls;
  int answer;
  if (s.randNext < s.randQueue.size()) {
    answer = s.randQueue[s.randNext++];
    // Queued answers are forced into the range the caller asked for: with max 3, a queued 9 gives
    // 3 and a queued -2 gives 0.
    if (answer < 0) answer = 0;
    if (answer > max) answer = max;
  } else {
    // The result includes max itself. Adding 1 as unsigned keeps the largest int from overflowing,
    // and a max of 0 or less gives 0 without advancing the generator.
    answer = max <= 0 ? 0 : static_cast<int>(s.rng() % (unsigned(max) + 1));
  }
  Record("GetRand", {double(max), double(answer)});
  return answer;
}
