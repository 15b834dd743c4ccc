// The real platform's joypads over many frames, headless, with SDL's virtual
// joysticks: a third pad mashed and a pad plugged in and pulled out every frame
// leave the memory in use where it was, counted as SDL's live allocations and
// the bytes live on our own heap, which this program tracks itself.
#include <SDL.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/integration/virtual_pads.h"

namespace {

std::atomic<long long> gHeapBytes{0};  // live bytes from operator new in this program

constexpr int kWarmFrames = 200;     // the event queue and SDL's lists reach their working size
constexpr int kFrames = 3000;        // fifty seconds of play
constexpr long long kSlackBytes = 256;  // a few stray bytes; a pile-up grows by kilobytes

struct MemoryInUse {
  int sdlAllocations;
  long long heapBytes;
};

MemoryInUse Now() { return {SDL_GetNumAllocations(), gHeapBytes.load()}; }

// One frame as the main loop has it: events, then both pads read.
void Frame() {
  ProcessMessage();
  GetJoypadInputState(1);
  GetJoypadInputState(2);
}

using virtual_pads::PlugIn;
using virtual_pads::PullOut;

class PadMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
  }
  void TearDown() override { DxLib_End(); }

  // The memory in use after the warm frames and again after all of them.
  template <typename Step>
  static void ExpectSteady(Step step) {
    for (int f = 0; f < kWarmFrames; ++f) step(f);
    const MemoryInUse before = Now();
    for (int f = kWarmFrames; f < kFrames; ++f) step(f);
    const MemoryInUse after = Now();
    EXPECT_EQ(after.sdlAllocations, before.sdlAllocations);
    EXPECT_LE(after.heapBytes - before.heapBytes, kSlackBytes);
  }
};

TEST_F(PadMemoryTest, AThirdPadMashedForMinutesLeavesNothingBehind) {
  SDL_Joystick* pads[3] = {PlugIn(), PlugIn(), PlugIn()};
  for (SDL_Joystick* pad : pads) ASSERT_NE(pad, nullptr) << SDL_GetError();
  Frame();
  ExpectSteady([&](int f) {
    for (int k = 0; k < 12; ++k) SDL_JoystickSetVirtualButton(pads[2], k, f % 2 == 0);
    Frame();
  });
  // Its presses never reached pads 1 and 2.
  EXPECT_EQ(GetJoypadInputState(1), 0);
  EXPECT_EQ(GetJoypadInputState(2), 0);
  for (SDL_Joystick* pad : pads) PullOut(pad);
}

// Each pad's press is taken in but never read before the pad goes: nothing of it
// stays, and the next pad on that number does not read it.
TEST_F(PadMemoryTest, APadPressedThenPulledOutEveryFrameLeavesNothingBehind) {
  int leftOver = 0;
  ExpectSteady([&](int f) {
    SDL_Joystick* pad = PlugIn();
    ProcessMessage();
    if (GetJoypadInputState(1) != 0) ++leftOver;
    SDL_JoystickSetVirtualButton(pad, f % 12, 1);
    ProcessMessage();
    PullOut(pad);
    Frame();
  });
  EXPECT_EQ(leftOver, 0);
}

TEST_F(PadMemoryTest, APadPluggedInAndPulledOutEveryFrameLeavesNothingBehind) {
  ExpectSteady([](int) {
    SDL_Joystick* pad = PlugIn();
    PullOut(pad);
    Frame();
  });
}

}  // namespace

// Every allocation of this program passes here, so the live bytes are known.
void* operator new(std::size_t size) {
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  gHeapBytes += (long long)malloc_usable_size(p);
  return p;
}
void operator delete(void* p) noexcept {
  if (!p) return;
  gHeapBytes -= (long long)malloc_usable_size(p);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
