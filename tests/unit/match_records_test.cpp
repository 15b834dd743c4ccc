// The contact test between a player's box and the ball's box.
#include <cstring>

#include "match/match.h"
#include "tests/support/game_test.h"

namespace {

// Checks BoxesOverlap against a table of player and ball boxes, each given as a centre with a
// width and height. The cases sit on either side of a limit: edges that just touch are no overlap,
// while a hundredth of a pixel further is one. MakePlayer and MakeBall turn a box into a whole
// record whose other bytes hold a chosen fill, so the same table also shows that no other field
// counts.
struct Box {
  float x, y;
  int w, h;
};

struct OverlapCase {
  const char* name;
  Box player;
  Box ball;
  bool overlap;
};

// A 48 by 64 player standing at (100, 398) spans x 76..124 and y 366..430;
// the 32-pixel ball reaches 16 either side of its centre.
const OverlapCase kCases[] = {
    {"ball well inside", {100, 398, 48, 64}, {100, 398, 32, 32}, true},
    {"ball left edge on player right edge", {100, 398, 48, 64}, {140, 398, 32, 32}, false},
    {"ball a fraction past player right edge", {100, 398, 48, 64}, {139.99f, 398, 32, 32}, true},
    {"ball right edge on player left edge", {100, 398, 48, 64}, {60, 398, 32, 32}, false},
    {"ball a fraction past player left edge", {100, 398, 48, 64}, {60.01f, 398, 32, 32}, true},
    {"ball bottom on player top", {100, 398, 48, 64}, {100, 350, 32, 32}, false},
    {"ball bottom a fraction below player top", {100, 398, 48, 64}, {100, 350.01f, 32, 32}, true},
    {"ball top on player bottom", {100, 398, 48, 64}, {100, 446, 32, 32}, false},
    {"ball top a fraction above player bottom", {100, 398, 48, 64}, {100, 445.99f, 32, 32}, true},
    {"odd player width reaches the smaller half right", {100, 398, 33, 64}, {132, 398, 32, 32}, false},
    {"odd player width, a fraction past", {100, 398, 33, 64}, {131.99f, 398, 32, 32}, true},
    {"odd player width reaches the smaller half left", {100, 398, 33, 64}, {68, 398, 32, 32}, false},
    {"odd player height reaches the smaller half down", {100, 398, 48, 65}, {100, 446, 32, 32}, false},
    {"odd ball width", {100, 398, 48, 64}, {140, 398, 33, 32}, false},
    {"odd ball width, a fraction past", {100, 398, 48, 64}, {139.99f, 398, 33, 32}, true},
    {"far apart", {50, 398, 48, 64}, {315, -10, 32, 32}, false},
};

PlayerRecord MakePlayer(const Box& b, unsigned char fill) {
  PlayerRecord p;
  // The fill has to come before the four assignments, or it would overwrite the box.
  std::memset(static_cast<void*>(&p), fill, sizeof p);
  p.x = b.x, p.y = b.y, p.w = b.w, p.h = b.h;
  return p;
}

BallRecord MakeBall(const Box& b, unsigned char fill) {
  BallRecord r;
  std::memset(static_cast<void*>(&r), fill, sizeof r);
  r.x = b.x, r.y = b.y, r.w = b.w, r.h = b.h;
  return r;
}

}  // namespace

// Halves are whole numbers: a player 33 wide at x 100 reaches 33 / 2 = 16 to the right, to 116,
// and a ball at 132 has its left edge right there. With a half of 16.5 the two would overlap.
TEST_F(GameTest, BoxesOverlapIsStrictOnEverySideAndUsesIntegerHalves) {
  for (const OverlapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BoxesOverlap(MakePlayer(c.player, 0), MakeBall(c.ball, 0)), c.overlap ? 1 : 0);
  }
}

TEST_F(GameTest, BoxesOverlapIgnoresEveryFieldPastTheFirstFour) {
  for (const OverlapCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The fills give the other fields very different values: an int of 0xFF bytes is -1, one of
    // 0x7F bytes is huge.
    for (unsigned char fill : {0x01, 0x7F, 0xFF}) {
      EXPECT_EQ(BoxesOverlap(MakePlayer(c.player, fill), MakeBall(c.ball, fill)),
                c.overlap ? 1 : 0);
    }
  }
}
