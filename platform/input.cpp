// Input: the keyboard by DirectInput key code, mapped from SDL scancodes in one
// table, and two hot-plugged joypads, each kept on its number, as input masks.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/video_internal.h"

namespace {

struct KeyCode {
  SDL_Scancode scancode;
  uint8_t code;  // DirectInput key code
};

// The standard PC keyboard in DirectInput numbering. The key right of P also gives
// 145, the at-sign key that sits there on Japanese keyboards.
constexpr KeyCode kKeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 1},         {SDL_SCANCODE_1, 2},
    {SDL_SCANCODE_2, 3},              {SDL_SCANCODE_3, 4},
    {SDL_SCANCODE_4, 5},              {SDL_SCANCODE_5, 6},
    {SDL_SCANCODE_6, 7},              {SDL_SCANCODE_7, 8},
    {SDL_SCANCODE_8, 9},              {SDL_SCANCODE_9, 10},
    {SDL_SCANCODE_0, 11},             {SDL_SCANCODE_MINUS, 12},
    {SDL_SCANCODE_EQUALS, 13},        {SDL_SCANCODE_BACKSPACE, 14},
    {SDL_SCANCODE_TAB, 15},           {SDL_SCANCODE_Q, 16},
    {SDL_SCANCODE_W, 17},             {SDL_SCANCODE_E, 18},
    {SDL_SCANCODE_R, 19},             {SDL_SCANCODE_T, 20},
    {SDL_SCANCODE_Y, 21},             {SDL_SCANCODE_U, 22},
    {SDL_SCANCODE_I, 23},             {SDL_SCANCODE_O, 24},
    {SDL_SCANCODE_P, 25},             {SDL_SCANCODE_LEFTBRACKET, 26},
    {SDL_SCANCODE_LEFTBRACKET, 145},  {SDL_SCANCODE_RIGHTBRACKET, 27},
    {SDL_SCANCODE_RETURN, 28},        {SDL_SCANCODE_LCTRL, 29},
    {SDL_SCANCODE_A, 30},             {SDL_SCANCODE_S, 31},
    {SDL_SCANCODE_D, 32},             {SDL_SCANCODE_F, 33},
    {SDL_SCANCODE_G, 34},             {SDL_SCANCODE_H, 35},
    {SDL_SCANCODE_J, 36},             {SDL_SCANCODE_K, 37},
    {SDL_SCANCODE_L, 38},             {SDL_SCANCODE_SEMICOLON, 39},
    {SDL_SCANCODE_APOSTROPHE, 40},    {SDL_SCANCODE_GRAVE, 41},
    {SDL_SCANCODE_LSHIFT, 42},        {SDL_SCANCODE_BACKSLASH, 43},
    {SDL_SCANCODE_Z, 44},             {SDL_SCANCODE_X, 45},
    {SDL_SCANCODE_C, 46},             {SDL_SCANCODE_V, 47},
    {SDL_SCANCODE_B, 48},             {SDL_SCANCODE_N, 49},
    {SDL_SCANCODE_M, 50},             {SDL_SCANCODE_COMMA, 51},
    {SDL_SCANCODE_PERIOD, 52},        {SDL_SCANCODE_SLASH, 53},
    {SDL_SCANCODE_RSHIFT, 54},        {SDL_SCANCODE_KP_MULTIPLY, 55},
    {SDL_SCANCODE_LALT, 56},          {SDL_SCANCODE_SPACE, 57},
    {SDL_SCANCODE_CAPSLOCK, 58},      {SDL_SCANCODE_F1, 59},
    {SDL_SCANCODE_F2, 60},            {SDL_SCANCODE_F3, 61},
    {SDL_SCANCODE_F4, 62},            {SDL_SCANCODE_F5, 63},
    {SDL_SCANCODE_F6, 64},            {SDL_SCANCODE_F7, 65},
    {SDL_SCANCODE_F8, 66},            {SDL_SCANCODE_F9, 67},
    {SDL_SCANCODE_F10, 68},           {SDL_SCANCODE_NUMLOCKCLEAR, 69},
    {SDL_SCANCODE_SCROLLLOCK, 70},    {SDL_SCANCODE_KP_7, 71},
    {SDL_SCANCODE_KP_8, 72},          {SDL_SCANCODE_KP_9, 73},
    {SDL_SCANCODE_KP_MINUS, 74},      {SDL_SCANCODE_KP_4, 75},
    {SDL_SCANCODE_KP_5, 76},          {SDL_SCANCODE_KP_6, 77},
    {SDL_SCANCODE_KP_PLUS, 78},       {SDL_SCANCODE_KP_1, 79},
    {SDL_SCANCODE_KP_2, 80},          {SDL_SCANCODE_KP_3, 81},
    {SDL_SCANCODE_KP_0, 82},          {SDL_SCANCODE_KP_PERIOD, 83},
    {SDL_SCANCODE_NONUSBACKSLASH, 86}, {SDL_SCANCODE_F11, 87},
    {SDL_SCANCODE_F12, 88},           {SDL_SCANCODE_F13, 100},
    {SDL_SCANCODE_F14, 101},          {SDL_SCANCODE_F15, 102},
    {SDL_SCANCODE_INTERNATIONAL2, 112}, {SDL_SCANCODE_INTERNATIONAL1, 115},
    {SDL_SCANCODE_INTERNATIONAL4, 121}, {SDL_SCANCODE_INTERNATIONAL5, 123},
    {SDL_SCANCODE_INTERNATIONAL3, 125}, {SDL_SCANCODE_KP_EQUALS, 141},
    {SDL_SCANCODE_AUDIOPREV, 144},    {SDL_SCANCODE_AUDIONEXT, 153},
    {SDL_SCANCODE_KP_ENTER, 156},     {SDL_SCANCODE_RCTRL, 157},
    {SDL_SCANCODE_MUTE, 160},         {SDL_SCANCODE_CALCULATOR, 161},
    {SDL_SCANCODE_AUDIOPLAY, 162},    {SDL_SCANCODE_AUDIOSTOP, 164},
    {SDL_SCANCODE_VOLUMEDOWN, 174},   {SDL_SCANCODE_VOLUMEUP, 176},
    {SDL_SCANCODE_AC_HOME, 178},
    {SDL_SCANCODE_KP_COMMA, 179},     {SDL_SCANCODE_KP_DIVIDE, 181},
    {SDL_SCANCODE_PRINTSCREEN, 183},  {SDL_SCANCODE_RALT, 184},
    {SDL_SCANCODE_PAUSE, 197},        {SDL_SCANCODE_HOME, 199},
    {SDL_SCANCODE_UP, 200},           {SDL_SCANCODE_PAGEUP, 201},
    {SDL_SCANCODE_LEFT, 203},         {SDL_SCANCODE_RIGHT, 205},
    {SDL_SCANCODE_END, 207},          {SDL_SCANCODE_DOWN, 208},
    {SDL_SCANCODE_PAGEDOWN, 209},     {SDL_SCANCODE_INSERT, 210},
    {SDL_SCANCODE_DELETE, 211},       {SDL_SCANCODE_LGUI, 219},
    {SDL_SCANCODE_RGUI, 220},         {SDL_SCANCODE_APPLICATION, 221},
    {SDL_SCANCODE_POWER, 222},        {SDL_SCANCODE_SLEEP, 223},
    {SDL_SCANCODE_AC_SEARCH, 229},    {SDL_SCANCODE_AC_BOOKMARKS, 230},
    {SDL_SCANCODE_AC_REFRESH, 231},   {SDL_SCANCODE_AC_STOP, 232},
    {SDL_SCANCODE_AC_FORWARD, 233},   {SDL_SCANCODE_AC_BACK, 234},
    {SDL_SCANCODE_COMPUTER, 235},     {SDL_SCANCODE_MAIL, 236},
    {SDL_SCANCODE_MEDIASELECT, 237},
};

// A stick counts as pushed past this much of its travel (32767), about 37 percent:
// past the drift of a worn stick, early in a deliberate push.
constexpr int kStickDeadZone = 12000;
constexpr int kMaxMaskButtons = 28;  // buttons 0..27 fill bits 4..31
constexpr int kPads = 2;

constexpr unsigned kPadDown = 1u << 0;
constexpr unsigned kPadLeft = 1u << 1;
constexpr unsigned kPadRight = 1u << 2;
constexpr unsigned kPadUp = 1u << 3;

std::array<bool, SDL_NUM_SCANCODES> g_scancodeDown{};
// Keys that went down since the keyboard was last read: a tap shorter than a
// frame still reads as down once, so no quick press is lost between polls.
std::array<bool, SDL_NUM_SCANCODES> g_scancodeTapped{};
// The pads answering as joypad 1 and 2. A pad keeps its number while it stays
// connected; its slot is empty while it is away, and a new pad takes the lowest
// empty one. Pads beyond two are left closed until a slot frees.
std::array<SDL_Joystick*, kPads> g_padSlots{};
// Buttons pressed on each slot's pad since it was last read, as mask bits.
std::array<unsigned, kPads> g_buttonsTapped{};
std::array<std::optional<int>, kPads> g_padOverride;  // masks set by the tests

// A movie or a wait pumps events while the game reads none: what was tapped
// before it began is kept, what was tapped inside it is dropped when it ends.
int g_blockingDepth = 0;
std::array<bool, SDL_NUM_SCANCODES> g_scancodeTappedBefore{};
std::array<unsigned, kPads> g_buttonsTappedBefore{};

int SlotOf(SDL_JoystickID id) {
  for (int slot = 0; slot < kPads; ++slot)
    if (g_padSlots[size_t(slot)] && SDL_JoystickInstanceID(g_padSlots[size_t(slot)]) == id) return slot;
  return -1;
}

int EmptySlot() {
  for (int slot = 0; slot < kPads; ++slot)
    if (!g_padSlots[size_t(slot)]) return slot;
  return -1;
}

void OpenPad(int deviceIndex) {
  if (SlotOf(SDL_JoystickGetDeviceInstanceID(deviceIndex)) >= 0) return;
  const int slot = EmptySlot();
  if (slot < 0) return;
  g_padSlots[size_t(slot)] = SDL_JoystickOpen(deviceIndex);
}

// A freed slot goes to the first connected pad that has none.
void FillEmptySlots() {
  for (int i = 0; i < SDL_NumJoysticks() && EmptySlot() >= 0; ++i) OpenPad(i);
}

void ClosePad(SDL_JoystickID id) {
  const int slot = SlotOf(id);
  if (slot < 0) return;
  SDL_JoystickClose(g_padSlots[size_t(slot)]);
  g_padSlots[size_t(slot)] = nullptr;
  g_buttonsTapped[size_t(slot)] = 0;
  g_buttonsTappedBefore[size_t(slot)] = 0;
  FillEmptySlots();
}

void RecordButton(const SDL_JoyButtonEvent& event) {
  const int slot = SlotOf(event.which);
  if (slot >= 0 && event.button < kMaxMaskButtons) g_buttonsTapped[size_t(slot)] |= 1u << (4 + event.button);
}

void ForgetTaps() {
  g_scancodeTapped.fill(false);
  g_buttonsTapped.fill(0);
  g_scancodeTappedBefore.fill(false);
  g_buttonsTappedBefore.fill(0);
}

unsigned HatMask(SDL_Joystick* pad) {
  if (SDL_JoystickNumHats(pad) < 1) return 0;
  const Uint8 hat = SDL_JoystickGetHat(pad, 0);
  return (hat & SDL_HAT_DOWN ? kPadDown : 0u) | (hat & SDL_HAT_LEFT ? kPadLeft : 0u) |
         (hat & SDL_HAT_RIGHT ? kPadRight : 0u) | (hat & SDL_HAT_UP ? kPadUp : 0u);
}

unsigned StickMask(SDL_Joystick* pad) {
  if (SDL_JoystickNumAxes(pad) < 2) return 0;
  const int x = SDL_JoystickGetAxis(pad, 0), y = SDL_JoystickGetAxis(pad, 1);
  return (y > kStickDeadZone ? kPadDown : 0u) | (x < -kStickDeadZone ? kPadLeft : 0u) |
         (x > kStickDeadZone ? kPadRight : 0u) | (y < -kStickDeadZone ? kPadUp : 0u);
}

unsigned ButtonMask(SDL_Joystick* pad) {
  unsigned mask = 0;
  const int buttons = std::min(SDL_JoystickNumButtons(pad), kMaxMaskButtons);
  for (int k = 0; k < buttons; ++k)
    if (SDL_JoystickGetButton(pad, k)) mask |= 1u << (4 + k);
  return mask;
}

}  // namespace

namespace platform_video {

void InputOpen() {
  g_scancodeDown.fill(false);
  ForgetTaps();
  // SDL 2.26 makes a mapping of its own for a pad missing from its database each
  // time the pad is plugged in or opened, fails to find it the next time, and keeps
  // every copy until it quits: about 240 bytes a plug. Given a catch-all mapping it
  // finds that one instead. We read pads as plain joysticks, so what it maps to
  // does not matter.
  SDL_GameControllerAddMapping("default,*,a:b0");
}

void InputClose() {
  for (SDL_Joystick*& pad : g_padSlots) {
    if (pad) SDL_JoystickClose(pad);
    pad = nullptr;
  }
  g_scancodeDown.fill(false);
  ForgetTaps();
  g_padOverride.fill(std::nullopt);
  g_blockingDepth = 0;
}

void InputHandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (event.key.keysym.scancode >= 0 && event.key.keysym.scancode < SDL_NUM_SCANCODES) {
        g_scancodeDown[event.key.keysym.scancode] = event.type == SDL_KEYDOWN;
        if (event.type == SDL_KEYDOWN) g_scancodeTapped[event.key.keysym.scancode] = true;
      }
      break;
    case SDL_JOYBUTTONDOWN:
      RecordButton(event.jbutton);
      break;
    case SDL_JOYDEVICEADDED:
      OpenPad(event.jdevice.which);
      break;
    case SDL_JOYDEVICEREMOVED:
      ClosePad(event.jdevice.which);
      break;
    default:
      break;
  }
}

void InputReleaseKeys() {
  g_scancodeDown.fill(false);
  g_scancodeTapped.fill(false);
}

}  // namespace platform_video

namespace platform_internal {

BlockingWait::BlockingWait() {
  if (g_blockingDepth++ > 0) return;
  g_scancodeTappedBefore = g_scancodeTapped;
  g_buttonsTappedBefore = g_buttonsTapped;
}

// Nothing reads input inside the wait, so the taps now are those from before it
// plus those inside it; keeping only the first leaves held keys to read as down.
BlockingWait::~BlockingWait() {
  if (--g_blockingDepth > 0) return;
  for (size_t i = 0; i < g_scancodeTapped.size(); ++i)
    g_scancodeTapped[i] = g_scancodeTapped[i] && g_scancodeTappedBefore[i];
  for (size_t slot = 0; slot < g_buttonsTapped.size(); ++slot)
    g_buttonsTapped[slot] &= g_buttonsTappedBefore[slot];
}

}  // namespace platform_internal

int GetHitKeyStateAll(char* keys) {
  if (!keys) return -1;
  std::memset(keys, 0, 256);
  for (const KeyCode& key : kKeyCodes)
    if (g_scancodeDown[key.scancode] || g_scancodeTapped[key.scancode]) keys[key.code] = 1;
  g_scancodeTapped.fill(false);
  return 0;
}

int GetJoypadInputState(int pad) {
  if (pad < 1 || pad > kPads) return 0;
  const size_t slot = size_t(pad - 1);
  if (g_padOverride[slot]) return *g_padOverride[slot];
  SDL_Joystick* joystick = g_padSlots[slot];
  if (!joystick) return 0;
  const unsigned taps = std::exchange(g_buttonsTapped[slot], 0u);
  return int(HatMask(joystick) | StickMask(joystick) | ButtonMask(joystick) | taps);
}

namespace platform_testing {

void InjectKey(int code, bool down) {
  const KeyCode* key = std::find_if(std::begin(kKeyCodes), std::end(kKeyCodes),
                                    [code](const KeyCode& k) { return k.code == code; });
  if (key == std::end(kKeyCodes)) return;
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = key->scancode;
  SDL_PushEvent(&event);
}

void InjectPad(int pad, int mask) {
  if (pad < 1 || pad > kPads) return;
  g_padOverride[size_t(pad - 1)] = mask == -1 ? std::nullopt : std::optional<int>(mask);
}

}  // namespace platform_testing
