// The game's icon, a volleyball of three swirled panels, as plain arithmetic:
// the window icon and the desktop icon are painted from the same function.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace icon_paint {

constexpr int kSamples = 4;          // per pixel and axis, to smooth the edges
constexpr double kSwirl = 2.2;       // how far a seam turns from the centre to the rim
constexpr double kSeamWidth = 0.09;  // of a seam, as a fraction of the radius
constexpr double kRimWidth = 0.1;    // of the dark rim, as a fraction of the radius
constexpr double kTau = 6.28318530717958647692;

struct Rgb {
  double r, g, b;
};
constexpr Rgb kPanels[3] = {{250, 205, 40}, {30, 90, 200}, {245, 245, 245}};
constexpr Rgb kSeam = {35, 35, 45};

// The colour of the ball at (u, v), both in units of the radius from its centre.
inline Rgb BallColour(double u, double v) {
  const double r = std::sqrt(u * u + v * v);
  if (r > 1.0 - kRimWidth) return kSeam;
  const double turn = std::atan2(v, u) + kSwirl * r;
  const double sector = turn / (kTau / 3);
  const double fromSeam = std::abs(sector - std::round(sector)) * (kTau / 3) * r;
  if (fromSeam < kSeamWidth / 2 && r > 0.05) return kSeam;
  const int panel = int(std::floor(sector)) % 3;
  return kPanels[(panel + 3) % 3];
}

// Pixel (x, y) of a size-by-size icon as 0xAARRGGBB: the average of its samples,
// with the coverage as its alpha.
inline uint32_t IconPixel(int x, int y, int size) {
  const double radius = size / 2.0 - 1.0;
  Rgb sum{0, 0, 0};
  int inside = 0;
  for (int sy = 0; sy < kSamples; ++sy) {
    for (int sx = 0; sx < kSamples; ++sx) {
      const double u = (x + (sx + 0.5) / kSamples - size / 2.0) / radius;
      const double v = (y + (sy + 0.5) / kSamples - size / 2.0) / radius;
      if (u * u + v * v > 1.0) continue;
      const Rgb c = BallColour(u, v);
      sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
      ++inside;
    }
  }
  if (inside == 0) return 0;
  auto channel = [inside](double total) { return uint32_t(std::clamp(total / inside, 0.0, 255.0)); };
  const uint32_t alpha = uint32_t(255 * inside / (kSamples * kSamples));
  return alpha << 24 | channel(sum.r) << 16 | channel(sum.g) << 8 | channel(sum.b);
}

}  // namespace icon_paint
