// Keys and joypad buttons around the calls that block the game, on the real
// platform headless: a tap that begins and ends inside a movie or a wait is gone
// when it returns, one still held reads as down, one from before it is kept.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/integration/virtual_pads.h"
#include "tools/datagen/movie_encoder.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeyReturn = 28;
constexpr int kKeyF1 = 59;
constexpr int kButton = 3;                 // the pad's button 3: mask bit 7
constexpr int kButtonBit = 1 << (4 + kButton);
constexpr int kWaitMs = 300;               // many event pumps, even on a loaded machine

bool KeyReads(int code) {
  std::array<char, 256> keys{};
  GetHitKeyStateAll(keys.data());
  return keys[size_t(code)] == 1;
}

// Counts the pad's presses and releases as SDL queues them; with releaseOnPress
// it lets go of each button as soon as its press is seen, so the whole tap
// happens inside the next call that pumps events.
struct PadWatch {
  SDL_Joystick* pad = nullptr;
  bool releaseOnPress = false;
  int presses = 0;
  int releases = 0;
};

int WatchPad(void* data, SDL_Event* event) {
  auto* watch = static_cast<PadWatch*>(data);
  if (event->type == SDL_JOYBUTTONDOWN) {
    ++watch->presses;
    if (watch->releaseOnPress) SDL_JoystickSetVirtualButton(watch->pad, event->jbutton.button, 0);
  }
  if (event->type == SDL_JOYBUTTONUP) ++watch->releases;
  return 1;
}

int QueuedKeyEvents() {
  SDL_PumpEvents();
  return SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_KEYDOWN, SDL_KEYUP);
}

class BlockingInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillby_block_input_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
    watch_.pad = virtual_pads::PlugIn();
    ASSERT_NE(watch_.pad, nullptr) << SDL_GetError();
    ProcessMessage();
    SDL_AddEventWatch(WatchPad, &watch_);
  }
  void TearDown() override {
    SDL_DelEventWatch(WatchPad, &watch_);
    virtual_pads::PullOut(watch_.pad);
    DxLib_End();
    fs::remove_all(dir_);
  }

  // A third of a second of a small silent movie.
  std::string Movie() {
    const std::string path = (dir_ / "short.wmv").string();
    MovieSpec spec;
    spec.width = 64;
    spec.height = 48;
    spec.frameCount = 8;
    spec.videoBitRate = 200000;
    auto paint = [](int f, uint32_t* argb, int pitch) {
      for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) argb[y * pitch + x] = 0xFF000000u | uint32_t(f * 20) << 8;
    };
    EXPECT_TRUE(EncodeMovie(path, spec, paint, {}));
    return path;
  }

  struct Blocking {
    const char* what;
    std::function<void()> call;
  };
  std::vector<Blocking> Calls() {
    const std::string movie = Movie();
    return {
        {"WaitTimer", [] { WaitTimer(kWaitMs); }},
        {"PlayMovie", [movie] { EXPECT_EQ(PlayMovie(movie.c_str(), 1, kPlayOnce), 0); }},
    };
  }

  fs::path dir_;
  PadWatch watch_;
};

TEST_F(BlockingInputTest, TapsInsideReadUpAfterwards) {
  for (const Blocking& blocking : Calls()) {
    SCOPED_TRACE(blocking.what);
    watch_.presses = watch_.releases = 0;
    watch_.releaseOnPress = true;
    platform_testing::InjectKey(kKeyReturn, true);
    platform_testing::InjectKey(kKeyReturn, false);
    platform_testing::InjectKey(kKeyF1, true);
    platform_testing::InjectKey(kKeyF1, false);
    SDL_JoystickSetVirtualButton(watch_.pad, kButton, 1);
    blocking.call();
    // The taps did happen inside the call.
    EXPECT_EQ(QueuedKeyEvents(), 0);
    EXPECT_EQ(watch_.presses, 1);
    EXPECT_EQ(watch_.releases, 1);

    ProcessMessage();
    EXPECT_FALSE(KeyReads(kKeyReturn));
    EXPECT_FALSE(KeyReads(kKeyF1));
    EXPECT_EQ(GetJoypadInputState(1), 0);
  }
}

TEST_F(BlockingInputTest, KeysAndButtonsHeldAcrossTheEndReadDown) {
  for (const Blocking& blocking : Calls()) {
    SCOPED_TRACE(blocking.what);
    watch_.presses = 0;
    watch_.releaseOnPress = false;
    platform_testing::InjectKey(kKeyReturn, true);
    SDL_JoystickSetVirtualButton(watch_.pad, kButton, 1);
    blocking.call();
    EXPECT_EQ(watch_.presses, 1);

    ProcessMessage();
    EXPECT_TRUE(KeyReads(kKeyReturn));
    EXPECT_EQ(GetJoypadInputState(1), kButtonBit);
    platform_testing::InjectKey(kKeyReturn, false);
    SDL_JoystickSetVirtualButton(watch_.pad, kButton, 0);
    ProcessMessage();
    EXPECT_FALSE(KeyReads(kKeyReturn));
    EXPECT_EQ(GetJoypadInputState(1), 0);
  }
}

// A tap the game had no frame to read before the call began still reads once.
TEST_F(BlockingInputTest, TapsFromBeforeAreKept) {
  for (const Blocking& blocking : Calls()) {
    SCOPED_TRACE(blocking.what);
    watch_.releaseOnPress = false;
    platform_testing::InjectKey(kKeyF1, true);
    platform_testing::InjectKey(kKeyF1, false);
    SDL_JoystickSetVirtualButton(watch_.pad, kButton, 1);
    ProcessMessage();
    SDL_JoystickSetVirtualButton(watch_.pad, kButton, 0);
    ProcessMessage();
    blocking.call();

    ProcessMessage();
    EXPECT_TRUE(KeyReads(kKeyF1));
    EXPECT_EQ(GetJoypadInputState(1), kButtonBit);
    EXPECT_FALSE(KeyReads(kKeyF1));
    EXPECT_EQ(GetJoypadInputState(1), 0);
  }
}

}  // namespace
