// The real platform's frame, clock, chance and text, headless: closing the window,
// waiting, the random generator, and formatted text on the back screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/platform.h"
#include "platform/testing.h"

namespace {

// Opens the platform headless for each test and checks its message loop, timed wait, random
// numbers and text drawing. The tests that expect an open window rely on this reopening, since
// others ask for a close. Text is judged without a reference picture: the tests draw on the back
// screen, then measure the box of lit pixels that LitBox finds by scanning all 640 x 480 of them.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
    SetDrawScreen(kBackScreen);
  }
  void TearDown() override { DxLib_End(); }
};

// The box around every pixel that is not black, or an empty box.
struct Box {
  // The start values lie outside the screen on the far side, so the first lit pixel replaces all
  // four: one at (5, 7) gives 5, 7, 5, 7. With none lit, right stays -1, which is what Empty
  // tests.
  int left = 640, top = 480, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

Box LitBox() {
  Box box;
  const uint32_t* pixels = platform_testing::BackScreenPixels();
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x)
      if ((pixels[y * 640 + x] & 0xFFFFFF) != 0) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
      }
  return box;
}

TEST_F(FrameTest, ProcessMessageGoesOnUntilTheWindowIsClosed) {
  EXPECT_EQ(ProcessMessage(), 0);
  EXPECT_EQ(ProcessMessage(), 0);
  platform_testing::RequestClose();
  EXPECT_EQ(ProcessMessage(), -1);
  EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(FrameTest, WaitTimerWaitsItsTimeOut) {
  const int start = GetNowCount();
  EXPECT_EQ(WaitTimer(30), 0);
  EXPECT_GE(GetNowCount() - start, 30);
  EXPECT_EQ(ProcessMessage(), 0);
}

TEST_F(FrameTest, WaitTimerEndsWhenTheWindowIsClosed) {
  // Ten minutes, so the wait can only come in under it if the close request from the other thread
  // cut it short.
  constexpr int kLongWait = 10 * 60 * 1000;
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    platform_testing::RequestClose();
  });
  const int start = GetNowCount();
  WaitTimer(kLongWait);
  closer.join();
  EXPECT_LT(GetNowCount() - start, kLongWait);
  EXPECT_EQ(ProcessMessage(), -1);
}

TEST_F(FrameTest, ClsDrawScreenClearsToBlack) {
  DrawFormatString(0, 0, GetColor(255, 255, 255), "%s", "some text");
  EXPECT_EQ(ClsDrawScreen(), 0);
  EXPECT_TRUE(LitBox().Empty());
}

TEST_F(FrameTest, GetRandIsUniformOverItsRangeAndRepeatsFromASeed) {
  platform_testing::SeedRand(42);
  // The first 50 values are kept and compared one by one after reseeding, so a single extra or
  // missing draw in the generator would fail.
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(GetRand(6));
  platform_testing::SeedRand(42);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(GetRand(6), first[size_t(i)]);

  std::vector<int> counts(4, 0);
  for (int i = 0; i < 4000; ++i) {
    const int value = GetRand(3);
    ASSERT_GE(value, 0);
    ASSERT_LE(value, 3);
    ++counts[size_t(value)];
  }
  // The bound is inclusive, so GetRand(3) has four outcomes. The spread around 1000 is about 27,
  // which puts 800 far outside chance.
  for (int count : counts) EXPECT_GT(count, 800);  // about 1000 each
  EXPECT_EQ(GetRand(0), 0);
}

TEST_F(FrameTest, FormattedTextIsDrawnFromItsTopLeftAtTheFontSize) {
  if (!std::filesystem::exists("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"))
    GTEST_SKIP() << "the font is not installed";
  EXPECT_EQ(DrawFormatString(100, 50, GetColor(255, 255, 255), "%.1fFPS ", 59.94), 0);
  const Box small = LitBox();
  ASSERT_FALSE(small.Empty());
  EXPECT_GE(small.left, 100);
  EXPECT_GE(small.top, 50);
  EXPECT_LT(small.left, 104);
  EXPECT_LT(small.bottom - small.top, 20);
  EXPECT_GT(small.right - small.left, 40);  // "59.9FPS" in full

  ClsDrawScreen();
  SetFontSize(32);
  DrawFormatString(100, 50, GetColor(255, 0, 0), "%d", 88);
  const Box large = LitBox();
  EXPECT_GT(large.bottom - large.top, small.bottom - small.top);
  // The mask keeps green and blue. Softened glyph edges over black may be a darker red, but must
  // not carry either.
  for (int y = large.top; y <= large.bottom; ++y)
    for (int x = large.left; x <= large.right; ++x)
      EXPECT_EQ(platform_testing::BackScreenPixel(x, y) & 0x00FFFF, 0u);  // red only
}

}  // namespace
