// The movies' cartoon props: the ball, the trophy, confetti, fireworks and sun
// rays, painted with cairo in the game's inked style.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/datagen/synth_movie.h"

namespace movie {

using paint::Colour;
using paint::FillInked;
using paint::Hex;
using paint::kInk;
using paint::Rgb;

constexpr double kTau = 6.283185307179586;

// Copies scene into the returned function and gives each call its own surface and context, so no
// cairo state passes from one frame to the next. argb must hold kHeight rows, with pitchPixels at
// least kWidth.
std::function<void(int, uint32_t*, int)> FramePainter(const Scene& scene) {
  return [scene](int frame, uint32_t* argb, int pitchPixels) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);  // opaque from the start, so every pixel's alpha is full
    scene(cr, frame);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kHeight; ++y)
      std::memcpy(argb + static_cast<size_t>(y) * pitchPixels, data + static_cast<size_t>(y) * stride,
                  kWidth * sizeof(uint32_t));
    cairo_surface_destroy(surface);
  };
}

double Clamp01(double t) { return std::clamp(t, 0.0, 1.0); }
// Eases in and out with a level start and finish: 0.25 gives about 0.156 and 0.5 gives 0.5.
double Smooth(double t) {
  t = Clamp01(t);
  return t * t * (3 - 2 * t);
}
// Overshoots and then settles: 0.5 gives 1.1125, the peak is about 1.12, and 1 gives exactly 1.
double OutBack(double t) {
  t = Clamp01(t);
  const double c = 1.9;
  double u = t - 1;
  return 1 + (c + 1) * u * u * u + c * u * u;
}
// With from 10 and frames 20, frame 5 gives 0, frame 20 gives 0.5, and frame 30 onwards gives 1.
// frames must not be 0.
double Progress(int frame, int from, int frames) { return Clamp01(static_cast<double>(frame - from) / frames); }

// Keeps no state, so an id gives the same value in every frame; this lets Confetti and Twinkles
// work out each piece from the frame number alone. Each step can be undone, so different ids give
// different results.
uint32_t Hash(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352du;
  x ^= x >> 15;
  x *= 0x846ca68bu;
  x ^= x >> 16;
  return x;
}
double Unit(uint32_t x) { return Hash(x) / 4294967295.0; }

// Three curved panels in the game's yellow and blue, turned by `turn`.
void Volleyball(cairo_t* cr, double cx, double cy, double r, double turn) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_arc(cr, 0, 0, r, 0, kTau);
  Colour(cr, paint::kWhite);
  cairo_fill_preserve(cr);
  cairo_clip(cr);
  cairo_rotate(cr, turn);
  const Rgb panels[3] = {Hex(0xffd23f), Hex(0x3d7dd8), paint::kWhite};
  for (int k = 0; k < 3; ++k) {
    cairo_save(cr);
    cairo_rotate(cr, k * kTau / 3);
    cairo_new_path(cr);
    cairo_arc(cr, r * 1.1, -r * 0.2, r * 0.95, 0, kTau);
    // Runs the opposite way round, so under cairo's default winding rule it cancels the first disc
    // where they overlap and leaves a crescent.
    cairo_arc_negative(cr, r * 1.25, -r * 0.35, r * 0.75, kTau, 0);
    Colour(cr, panels[k]);
    cairo_fill(cr);
    cairo_arc(cr, r * 1.1, -r * 0.2, r * 0.95, 0, kTau);
    Colour(cr, kInk);
    cairo_set_line_width(cr, std::max(1.5, r * 0.07));
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  // Lifts the clip as well as the turn, so the outline keeps its full width and the highlight
  // stays at the upper left however the ball rolls.
  cairo_restore(cr);
  cairo_arc(cr, cx, cy, r, 0, kTau);
  Colour(cr, kInk);
  cairo_set_line_width(cr, std::max(2.0, r * 0.1));
  cairo_stroke(cr);
  cairo_arc(cr, cx - r * 0.35, cy - r * 0.4, r * 0.18, 0, kTau);
  Colour(cr, paint::kWhite, 0.7);
  cairo_fill(cr);
}

// Painted back to front in fixed units around (cx, cy), so the bowl covers the inner parts of the
// handles. scale must not be 0, which cairo rejects as a matrix it cannot invert.
void Trophy(cairo_t* cr, double cx, double cy, double scale, double shine) {
  const Rgb gold = Hex(0xffc83d), deep = Hex(0xe09a1a);
  const double w = 4;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, scale, scale);
  for (int side = -1; side <= 1; side += 2) {  // handles
    cairo_new_path(cr);
    cairo_arc(cr, side * 52, -40, 22, 0, kTau);
    Colour(cr, kInk);
    cairo_set_line_width(cr, 16);
    cairo_stroke_preserve(cr);
    Colour(cr, deep);
    cairo_set_line_width(cr, 8);
    cairo_stroke(cr);
  }
  paint::RoundRect(cr, -48, 62, 96, 26, 6);  // base
  FillInked(cr, Hex(0x7a4b2a), w);
  cairo_rectangle(cr, -12, 10, 24, 56);  // stem
  FillInked(cr, deep, w);
  cairo_move_to(cr, -62, -78);  // bowl
  cairo_line_to(cr, 62, -78);
  cairo_curve_to(cr, 62, -10, 30, 20, 0, 20);
  cairo_curve_to(cr, -30, 20, -62, -10, -62, -78);
  cairo_close_path(cr);
  FillInked(cr, gold, w);
  paint::StarPath(cr, 0, -38, 22, 10, 5, 0);
  FillInked(cr, paint::kWhite, 3);
  // A glint that sweeps across the bowl.
  const double x = -70 + 140 * Clamp01(shine);
  cairo_move_to(cr, x - 8, -78);
  cairo_line_to(cr, x + 10, -78);
  cairo_line_to(cr, x - 10, 18);
  cairo_line_to(cr, x - 28, 18);
  cairo_close_path(cr);
  // Opacity is 0 at both ends of the sweep and peaks at 0.45 halfway, so the glint's jump back to
  // the left does not show when a caller wraps shine.
  Colour(cr, paint::kWhite, 0.45 * std::sin(Clamp01(shine) * kTau / 2));
  cairo_fill(cr);
  cairo_restore(cr);
}

// The wedges share one path and a single fill, so the alpha stays even where they meet. Each
// covers half of its fourteenth of the turn, leaving equal gaps.
void SunRays(cairo_t* cr, double cx, double cy, double turn, Rgb colour, double alpha) {
  const int rays = 14;
  for (int k = 0; k < rays; ++k) {
    double a0 = turn + k * kTau / rays, a1 = a0 + kTau / rays / 2;
    cairo_move_to(cr, cx, cy);
    cairo_arc(cr, cx, cy, 900, a0, a1);
    cairo_close_path(cr);
  }
  Colour(cr, colour, alpha);
  cairo_fill(cr);
}

void Confetti(cairo_t* cr, int frame, int pieces, uint32_t seed) {
  const Rgb colours[5] = {Hex(0xff5a7a), Hex(0xffd23f), Hex(0x3dc1d8), Hex(0x7ed957), Hex(0xb07bff)};
  for (int i = 0; i < pieces; ++i) {
    uint32_t id = seed * 7919u + static_cast<uint32_t>(i) * 131u;
    double speed = 1.6 + 2.2 * Unit(id + 1);
    // Wraps over 560 pixels, from -40 up to 520: a start of 280 at speed 2 reaches 680 by frame
    // 200, which wraps to 120 and gives y 80.
    double y = std::fmod(Unit(id + 2) * 560 + frame * speed, 560.0) - 40;
    double x = Unit(id + 3) * kWidth + 18 * std::sin(frame * 0.07 + i);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, frame * 0.1 * (Unit(id + 4) - 0.5) * 2 + i);
    // The added 0.15 keeps the scale above 0, which cairo would reject.
    cairo_scale(cr, 1.0, std::fabs(std::cos(frame * 0.12 + i)) + 0.15);  // a flake flipping over
    cairo_rectangle(cr, -5, -3, 10, 6);
    Colour(cr, colours[Hash(id) % 5]);
    cairo_fill(cr);
    cairo_restore(cr);
  }
}

// Draws nothing outside ages 0 to 44, so FireworkShow can pass every burst launched so far. The
// ring opens fast and then slows: at age 15, t is 1/3 and radius is already 50 of 90.
void Firework(cairo_t* cr, double cx, double cy, int age, Rgb colour, uint32_t seed) {
  const int kLife = 45;
  if (age < 0 || age >= kLife) return;
  const double t = static_cast<double>(age) / kLife;
  const int sparks = 28;
  const double radius = 90 * (1 - (1 - t) * (1 - t));
  for (int i = 0; i < sparks; ++i) {
    double a = i * kTau / sparks + Unit(seed + i) * 0.2;
    double r = radius * (0.8 + 0.2 * Unit(seed + 100 + i));
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a) + 30 * t * t;
    cairo_arc(cr, x, y, 3.2 * (1 - t) + 1, 0, kTau);
    Colour(cr, paint::Mix(paint::kWhite, colour, std::min(1.0, t * 3)), 1 - t * t);
    cairo_fill(cr);
  }
  if (age < 6) {  // the flash of the burst
    cairo_arc(cr, cx, cy, 24 - age * 3, 0, kTau);
    Colour(cr, paint::kWhite, 0.8);
    cairo_fill(cr);
  }
}

void Twinkles(cairo_t* cr, int frame, int count, uint32_t seed) {
  for (int i = 0; i < count; ++i) {
    uint32_t id = seed + static_cast<uint32_t>(i) * 977u;
    double x = Unit(id) * kWidth, y = Unit(id + 1) * kHeight * 0.7;
    // Swings between 0 and 1 at 0.05 to 0.15 radians a frame; adding i shifts the phase so the
    // stars do not pulse together.
    double glow = 0.5 + 0.5 * std::sin(frame * (0.05 + 0.1 * Unit(id + 2)) + i);
    paint::StarPath(cr, x, y, 2 + 3 * glow, 1, 4, 0);
    Colour(cr, paint::kWhite, 0.3 + 0.7 * glow);
    cairo_fill(cr);
  }
}

// Covers the whole surface, so a scene has to call it after everything that should fade.
void Veil(cairo_t* cr, Rgb colour, double alpha) {
  if (alpha <= 0) return;
  Colour(cr, colour, Clamp01(alpha));
  cairo_paint(cr);
}

}  // namespace movie
