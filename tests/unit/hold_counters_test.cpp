// Keyboard and joypad hold counters.
#include <vector>

#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Feeds key bytes and joypad masks in frame by frame and checks the counters after each update: a
// held input gains one per frame, and a frame without it puts its counter back to zero.
TEST_F(GameTest, AKeyCountsItsFramesAndOnlyAByteOfOneIsDown) {
  struct Step {
    char byte;
    int want;
  } steps[] = {{1, 1}, {1, 2}, {1, 3}, {0, 0}, {1, 1}, {2, 0}, {-1, 0}, {1, 1}};
  for (const Step& s : steps) {
    rec::SetKeyByte(KeyZ, s.byte);
    EXPECT_EQ(UpdateKeyCounters(), 0);
    EXPECT_EQ(KeyCounters[KeyZ], s.want);
  }
  EXPECT_EQ(KeyCounters[KeyX], 0);
}

TEST_F(GameTest, JoypadBitsCountAndAnAbsentPadStaysZero) {
  // In the last mask, 0x10001, bits 0 and 16 are set, so bit 0 starts again at 1 and bit 4 drops
  // to 0.
  std::vector<int> masks = {0x11, 0x11, 0x10, 0, 0x10001};
  std::vector<std::vector<int>> want = {{1, 1}, {2, 2}, {0, 3}, {0, 0}, {1, 0}};  // bits 0 and 4
  for (size_t i = 0; i < masks.size(); ++i) {
    rec::SetPad(1, masks[i]);
    UpdatePadCounters();
    EXPECT_EQ(Pad1Counters[0], want[i][0]);
    EXPECT_EQ(Pad1Counters[4], want[i][1]);
  }
  for (int c : Pad2Counters) EXPECT_EQ(c, 0);
}

TEST_F(GameTest, ACounterHasNoCap) {
  rec::SetKey(KeyUp, true);
  for (int i = 0; i < 1000; ++i) UpdateKeyCounters();
  EXPECT_EQ(KeyCounters[KeyUp], 1000);
}

}  // namespace
