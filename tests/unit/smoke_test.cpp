// The recording platform and the fixture work together.
#include "shell/shell.h"
#include "tests/support/game_test.h"

TEST_F(GameTest, RecordsCallsInOrder) {
  DrawNumber(7, 165, 457, 1.3f);
  ASSERT_EQ(rec::Count("DrawRotaGraph"), 1);
  EXPECT_EQ(rec::Calls("DrawRotaGraph")[0].iarg(0), 190);
}
