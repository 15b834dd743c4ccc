// The window icon: a small volleyball painted in code at start-up, so no image
// file is needed.
#include <SDL.h>

#include "platform/icon_paint.h"
#include "platform/video_internal.h"

namespace {

constexpr int kIconSize = 32;

}  // namespace

namespace platform_video {

SDL_Surface* CreateIcon() {
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormat(0, kIconSize, kIconSize, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return nullptr;
  for (int y = 0; y < kIconSize; ++y) {
    auto* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(icon->pixels) + y * icon->pitch);
    for (int x = 0; x < kIconSize; ++x) row[x] = icon_paint::IconPixel(x, y, kIconSize);
  }
  return icon;
}

}  // namespace platform_video
