// The three movies' pictures: a small cairo kit of cartoon props (ball, trophy,
// confetti, fireworks) and the painter of each movie's frames.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <functional>

#include "tools/datagen/datagen.h"

namespace movie {

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kFps = 30;

// Paints one whole frame (0-based) with cairo.
using Scene = std::function<void(cairo_t* cr, int frame)>;

// Wraps a scene as the encoder's frame painter (opaque 0xAARRGGBB pixels).
std::function<void(int, uint32_t*, int)> FramePainter(const Scene& scene);

// ---- Timing -------------------------------------------------------------------
double Clamp01(double t);
double Smooth(double t);    // ease in and out, 0 to 1
double OutBack(double t);   // overshoots a little, then settles: things popping in
// Progress 0 to 1 of an animation that runs from frame `from` for `frames` frames.
double Progress(int frame, int from, int frames);
uint32_t Hash(uint32_t x);  // a fixed scramble for placing particles
double Unit(uint32_t x);    // Hash mapped to 0 to 1

// ---- Props ----------------------------------------------------------------------
void Volleyball(cairo_t* cr, double cx, double cy, double r, double turn);
void Trophy(cairo_t* cr, double cx, double cy, double scale, double shine);
void SunRays(cairo_t* cr, double cx, double cy, double turn, paint::Rgb colour, double alpha);
void Confetti(cairo_t* cr, int frame, int pieces, uint32_t seed);
// A burst of sparks `age` frames after it went off (nothing once it has faded).
void Firework(cairo_t* cr, double cx, double cy, int age, paint::Rgb colour, uint32_t seed);
void Twinkles(cairo_t* cr, int frame, int count, uint32_t seed);
void Veil(cairo_t* cr, paint::Rgb colour, double alpha);  // a full-screen wash, for fades

// ---- The movies ------------------------------------------------------------------
constexpr int kLogoFrames = 3 * kFps;
constexpr int kEndingFrames = 10 * kFps;
constexpr int kTrueEndingFrames = 12 * kFps;
void PaintLogo(cairo_t* cr, int frame);
void PaintEnding(cairo_t* cr, int frame);
void PaintTrueEnding(cairo_t* cr, int frame);

}  // namespace movie
