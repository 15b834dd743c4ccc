// The one contact test of the match: a player's box against the ball's box.
#include "match/match.h"

namespace {

// A box centred on (x, y); halves drop the remainder, so odd sizes reach the
// smaller half on both sides.
struct Edges {
  float left, right, top, bottom;
};

Edges EdgesOf(float x, float y, int w, int h) {
  const float halfW = static_cast<float>(w / 2);
  const float halfH = static_cast<float>(h / 2);
  return Edges{x - halfW, x + halfW, y - halfH, y + halfH};
}

}  // namespace

uint8_t BoxesOverlap(const PlayerRecord& player, const BallRecord& ball) {
  const Edges p = EdgesOf(player.x, player.y, player.w, player.h);
  const Edges b = EdgesOf(ball.x, ball.y, ball.w, ball.h);
  // Strict on every side: boxes that only touch do not meet.
  return b.right > p.left && p.right > b.left && b.bottom > p.top && p.bottom > b.top;
}
