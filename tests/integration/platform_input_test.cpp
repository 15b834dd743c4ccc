// The real platform's keyboard and joypads, headless: SDL key events reach the
// right DirectInput codes, and SDL's virtual joysticks give the input masks and
// keep their numbers as pads come and go.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/integration/virtual_pads.h"

namespace {

// Drives the platform's keyboard and joypad reads with SDL key events, virtual joysticks and the
// testing injectors, then compares the key codes and pad masks that come back. Each test starts
// the library headless and ends it again, so no pad or key carries over between tests. Keys and
// virtual pads are changed first, taken in by ProcessMessage and only then read, while an injected
// pad mask is read without that step. Reading is itself part of the behaviour under test, since a
// short tap is used up by the first read.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetHeadless(true);
    // A failure here is fatal, so GoogleTest skips the test body but still runs TearDown.
    ASSERT_EQ(DxLib_Init(), 0);
  }
  void TearDown() override {
    // Only pads a test left plugged in are still listed; they are closed before the library ends,
    // while SDL still knows them.
    for (SDL_Joystick* pad : opened_) SDL_JoystickClose(pad);
    DxLib_End();
  }

  // Codes come back in ascending order, so expected lists must be written that way too. A call can
  // use up a tap, so two calls in a row may differ.
  static std::vector<int> KeysDown() {
    std::array<char, 256> keys{};
    EXPECT_EQ(GetHitKeyStateAll(keys.data()), 0);
    std::vector<int> down;
    for (int code = 0; code < 256; ++code)
      if (keys[size_t(code)] == 1) down.push_back(code);
    return down;
  }

  // Only the scancode is filled in and the keycode stays zero, so the platform has to translate by
  // key position. SDL copies the event into its queue, where it waits for ProcessMessage.
  static void PushKey(SDL_Scancode scancode, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    SDL_PushEvent(&event);
  }

  // A virtual pad with two axes, twelve buttons and one hat, seen by the platform.
  SDL_Joystick* AttachPad() {
    SDL_Joystick* pad = virtual_pads::PlugIn();
    // A fatal ASSERT cannot be used in a function that returns a value, so a failed plug-in is
    // reported and the test runs on.
    EXPECT_NE(pad, nullptr) << SDL_GetError();
    opened_.push_back(pad);
    // The platform meets the pad here, so the order of AttachPad calls decides the pad numbers.
    ProcessMessage();
    return pad;
  }

  void DetachPad(SDL_Joystick* pad) {
    // Taken off the list first, so TearDown does not touch a pad already pulled out.
    std::erase(opened_, pad);
    virtual_pads::PullOut(pad);
    ProcessMessage();
  }

  std::vector<SDL_Joystick*> opened_;
};

TEST_F(InputTest, KeysReachTheirDirectInputCodes) {
  struct Case {
    SDL_Scancode scancode;
    // A list, as one key can set several codes: the left bracket gives both 26 and 145.
    std::vector<int> codes;
  };
  const std::vector<Case> cases = {
      {SDL_SCANCODE_ESCAPE, {1}},   {SDL_SCANCODE_R, {19}},         {SDL_SCANCODE_RIGHTBRACKET, {27}},
      {SDL_SCANCODE_RETURN, {28}},  {SDL_SCANCODE_D, {32}},         {SDL_SCANCODE_G, {34}},
      {SDL_SCANCODE_SEMICOLON, {39}}, {SDL_SCANCODE_Z, {44}},       {SDL_SCANCODE_X, {45}},
      {SDL_SCANCODE_COMMA, {51}},   {SDL_SCANCODE_PERIOD, {52}},    {SDL_SCANCODE_F1, {59}},
      {SDL_SCANCODE_UP, {200}},     {SDL_SCANCODE_LEFT, {203}},     {SDL_SCANCODE_RIGHT, {205}},
      {SDL_SCANCODE_DOWN, {208}},   {SDL_SCANCODE_LEFTBRACKET, {26, 145}},
      {SDL_SCANCODE_A, {30}},       {SDL_SCANCODE_0, {11}},         {SDL_SCANCODE_SPACE, {57}},
      {SDL_SCANCODE_LSHIFT, {42}},  {SDL_SCANCODE_RCTRL, {157}},    {SDL_SCANCODE_KP_ENTER, {156}},
      {SDL_SCANCODE_KP_5, {76}},    {SDL_SCANCODE_HOME, {199}},     {SDL_SCANCODE_PAGEDOWN, {209}},
      {SDL_SCANCODE_DELETE, {211}}, {SDL_SCANCODE_F12, {88}},       {SDL_SCANCODE_RALT, {184}},
  };
  ProcessMessage();
  EXPECT_TRUE(KeysDown().empty());
  for (const Case& c : cases) {
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    PushKey(c.scancode, true);
    ProcessMessage();
    // The whole set is compared, so a stray extra code fails as well as a missing one.
    EXPECT_EQ(KeysDown(), c.codes);
    PushKey(c.scancode, false);
    ProcessMessage();
    EXPECT_TRUE(KeysDown().empty());
  }
}

TEST_F(InputTest, InjectedKeysHoldTogether) {
  platform_testing::InjectKey(145, true);  // given by the key right of P
  platform_testing::InjectKey(44, true);
  ProcessMessage();
  EXPECT_EQ(KeysDown(), (std::vector<int>{26, 44, 145}));
  // Letting go of 145 clears 26 too, as both come from one key; only 44 stays held.
  platform_testing::InjectKey(145, false);
  ProcessMessage();
  EXPECT_EQ(KeysDown(), std::vector<int>{44});
}

TEST_F(InputTest, ATapShorterThanAFrameStillReadsOnce) {
  platform_testing::InjectKey(44, true);
  // Press and release are both queued before any ProcessMessage, yet the first read must still
  // show the key and the second must not.
  platform_testing::InjectKey(44, false);
  ProcessMessage();
  EXPECT_EQ(KeysDown(), std::vector<int>{44});
  EXPECT_EQ(KeysDown(), std::vector<int>{});

  SDL_Joystick* pad = AttachPad();
  SDL_JoystickSetVirtualButton(pad, 2, 1);
  ProcessMessage();
  // Here press and release fall in separate ProcessMessage calls with no read between them, and
  // the press must still be kept for one read. Button 2 shows as bit 4 + 2 = 6.
  SDL_JoystickSetVirtualButton(pad, 2, 0);
  ProcessMessage();
  EXPECT_EQ(GetJoypadInputState(1), 1 << 6);
  EXPECT_EQ(GetJoypadInputState(1), 0);
}

TEST_F(InputTest, PadMaskComesFromHatStickAndButtons) {
  SDL_Joystick* pad = AttachPad();
  struct Case {
    const char* what;
    Uint8 hat;
    Sint16 x, y;
    std::vector<int> buttons;
    // Bits 0 to 3 are down, left, right and up, shared by hat and stick; button k is bit 4 + k, so
    // button 11 gives bit 15.
    int mask;
  };
  // Positive y is down. A deflection of 8000 must read as rest and 20000 as a direction, so the
  // dead zone's edge may lie anywhere between them.
  const std::vector<Case> cases = {
      {"at rest", SDL_HAT_CENTERED, 0, 0, {}, 0},
      {"hat down", SDL_HAT_DOWN, 0, 0, {}, 1 << 0},
      {"hat left", SDL_HAT_LEFT, 0, 0, {}, 1 << 1},
      {"hat right", SDL_HAT_RIGHT, 0, 0, {}, 1 << 2},
      {"hat up", SDL_HAT_UP, 0, 0, {}, 1 << 3},
      {"hat up-left", SDL_HAT_LEFTUP, 0, 0, {}, 1 << 1 | 1 << 3},
      {"stick down", SDL_HAT_CENTERED, 0, 32767, {}, 1 << 0},
      {"stick left", SDL_HAT_CENTERED, -32768, 0, {}, 1 << 1},
      {"stick right", SDL_HAT_CENTERED, 20000, 0, {}, 1 << 2},
      {"stick up", SDL_HAT_CENTERED, 0, -20000, {}, 1 << 3},
      {"stick inside the dead zone", SDL_HAT_CENTERED, 8000, -8000, {}, 0},
      {"button 0", SDL_HAT_CENTERED, 0, 0, {0}, 1 << 4},
      {"buttons 3 and 11", SDL_HAT_CENTERED, 0, 0, {3, 11}, 1 << 7 | 1 << 15},
      {"hat, stick and button at once", SDL_HAT_UP, 32767, 0, {5}, 1 << 3 | 1 << 2 | 1 << 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDL_JoystickSetVirtualHat(pad, 0, c.hat);
    SDL_JoystickSetVirtualAxis(pad, 0, c.x);
    SDL_JoystickSetVirtualAxis(pad, 1, c.y);
    // All twelve buttons are set in each case, pressed or released, so nothing held in the last
    // case leaks into this one.
    for (int k = 0; k < 12; ++k)
      SDL_JoystickSetVirtualButton(pad, k, std::find(c.buttons.begin(), c.buttons.end(), k) != c.buttons.end());
    ProcessMessage();
    EXPECT_EQ(GetJoypadInputState(1), c.mask);
    EXPECT_EQ(GetJoypadInputState(2), 0);
  }
}

// Each pad holds its own button, so what a number reads tells which pad answers.
TEST_F(InputTest, PadsKeepTheirNumbersWhileConnected) {
  EXPECT_EQ(GetJoypadInputState(1), 0);
  SDL_Joystick* first = AttachPad();
  SDL_Joystick* second = AttachPad();
  SDL_JoystickSetVirtualButton(first, 0, 1);
  SDL_JoystickSetVirtualButton(second, 1, 1);
  ProcessMessage();
  EXPECT_EQ(GetJoypadInputState(1), 1 << 4);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 5);

  DetachPad(first);  // pad 1's slot stands empty; pad 2 stays pad 2
  EXPECT_EQ(GetJoypadInputState(1), 0);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 5);

  SDL_Joystick* third = AttachPad();  // takes the empty number
  SDL_JoystickSetVirtualButton(third, 2, 1);
  ProcessMessage();
  EXPECT_EQ(GetJoypadInputState(1), 1 << 6);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 5);

  DetachPad(second);
  EXPECT_EQ(GetJoypadInputState(1), 1 << 6);
  EXPECT_EQ(GetJoypadInputState(2), 0);
  DetachPad(third);
  EXPECT_EQ(GetJoypadInputState(1), 0);

  // Number 2 was freed before number 1, yet the new pad must get 1: with both empty, the lower
  // number goes first.
  SDL_Joystick* again = AttachPad();
  SDL_JoystickSetVirtualButton(again, 3, 1);
  ProcessMessage();
  EXPECT_EQ(GetJoypadInputState(1), 1 << 7);
  EXPECT_EQ(GetJoypadInputState(2), 0);
}

// A pad plugged in while both numbers are taken waits, unread, and takes the
// number the first pad pulled out leaves.
TEST_F(InputTest, AThirdPadWaitsForAFreeNumber) {
  SDL_Joystick* first = AttachPad();
  SDL_Joystick* second = AttachPad();
  SDL_Joystick* third = AttachPad();
  SDL_JoystickSetVirtualButton(first, 0, 1);
  SDL_JoystickSetVirtualButton(second, 1, 1);
  // Pressed while the pad has no number, so neither read below may show bit 6.
  SDL_JoystickSetVirtualButton(third, 2, 1);
  ProcessMessage();
  EXPECT_EQ(GetJoypadInputState(1), 1 << 4);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 5);

  // The waiting pad moves up within this call. Its button 2 is still held, so number 2 changes
  // from bit 5 to bit 6 without a new press.
  DetachPad(second);
  EXPECT_EQ(GetJoypadInputState(1), 1 << 4);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 6);
}

TEST_F(InputTest, InjectedPadMaskStandsUntilEnded) {
  // No pad is attached, so the mask can only come from the injection; -1 ends it, and number 2
  // reads 0 again.
  platform_testing::InjectPad(2, 1 << 3 | 1 << 8);
  EXPECT_EQ(GetJoypadInputState(2), 1 << 3 | 1 << 8);
  EXPECT_EQ(GetJoypadInputState(1), 0);
  platform_testing::InjectPad(2, -1);
  EXPECT_EQ(GetJoypadInputState(2), 0);
}

}  // namespace
