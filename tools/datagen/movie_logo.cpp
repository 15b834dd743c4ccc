// The logo movie's pictures: the letters of QUILLBY drop in one by one while a
// volleyball bounces past, then the line under them pops up and all fades out.
#include <cmath>
#include <string>

#include "tools/datagen/synth_movie.h"

namespace movie {

namespace {

using paint::Hex;

constexpr const char* kLogoLetters = "QUILLBY";
constexpr int kLetterCount = 7;
constexpr double kLetterSpacing = 70;
constexpr double kLetterY = 205;
constexpr double kFloorY = 360;
constexpr double kBallRadius = 26;
constexpr int kFadeFrames = 10;

// The frames at which the ball touches the floor, and how high it flies before each.
constexpr int kBounceFrames[] = {-6, 18, 36, 54, 66};
constexpr double kBounceHeights[] = {0, 170, 120, 80, 30};
constexpr double kBounceX[] = {-60, 150, 330, 480, 560};

int LetterLandFrame(int i) { return 20 + 4 * i; }  // the jingle's letter notes land on these

double LetterY(int i, int frame) {
  const int from = LetterLandFrame(i) - 14;
  double t = Progress(frame, from, 14);
  if (frame < from) return -80;
  if (t < 1) return -80 + (kLetterY + 80) * t * t;  // falling under gravity
  double since = frame - LetterLandFrame(i);
  return kLetterY - 18 * std::exp(-since / 4.0) * std::fabs(std::sin(since * 0.45));  // a little rebound
}

void Letters(cairo_t* cr, int frame) {
  const paint::Rgb fills[kLetterCount] = {Hex(0xff5a7a), Hex(0xffa53d), Hex(0xffd23f), Hex(0x7ed957),
                                          Hex(0x3dc1d8), Hex(0x5a8dff), Hex(0xb07bff)};
  for (int i = 0; i < kLetterCount; ++i) {
    paint::TextStyle style;
    style.size = 104;
    style.fill = fills[i];
    style.outlineWidth = 6;
    style.shadow = 6;
    double x = 320 + (i - (kLetterCount - 1) / 2.0) * kLetterSpacing;
    paint::Text(cr, std::string(1, kLogoLetters[i]), x, LetterY(i, frame), style);
  }
}

// Where the ball is: on a parabola between two floor touches, then at rest.
void BallAt(int frame, double& x, double& y) {
  const int last = sizeof(kBounceFrames) / sizeof(kBounceFrames[0]) - 1;
  const double rest = kFloorY - kBallRadius;
  if (frame >= kBounceFrames[last]) {
    x = kBounceX[last];
    y = rest;
    return;
  }
  int k = 1;
  while (frame >= kBounceFrames[k]) ++k;
  double t = static_cast<double>(frame - kBounceFrames[k - 1]) / (kBounceFrames[k] - kBounceFrames[k - 1]);
  x = kBounceX[k - 1] + (kBounceX[k] - kBounceX[k - 1]) * t;
  y = rest - kBounceHeights[k] * 4 * t * (1 - t);
}

void Ground(cairo_t* cr) {
  cairo_rectangle(cr, -10, kFloorY, kWidth + 20, kHeight);
  paint::VerticalGradient(cr, kFloorY, kHeight, Hex(0xf7d98c), Hex(0xe8b860));
  cairo_fill_preserve(cr);
  paint::Colour(cr, paint::kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

void Ball(cairo_t* cr, int frame) {
  double x, y;
  BallAt(frame, x, y);
  const double height = kFloorY - kBallRadius - y;
  cairo_save(cr);
  cairo_translate(cr, x, kFloorY + 6);
  cairo_scale(cr, 1.0, 0.25);
  cairo_arc(cr, 0, 0, kBallRadius * (1.1 - height / 400), 0, 6.283185307179586);
  cairo_restore(cr);
  paint::Colour(cr, paint::kInk, 0.25);
  cairo_fill(cr);
  Volleyball(cr, x, y, kBallRadius, x / kBallRadius);
}

void Subtitle(cairo_t* cr, int frame) {
  double pop = OutBack(Progress(frame, 58, 10));
  if (pop <= 0) return;
  paint::TextStyle style;
  style.size = 30 * pop;
  style.fill = paint::kWhite;
  style.outlineWidth = 4;
  paint::Text(cr, "A VOLLEYBALL GAME", 320, 300, style);
  // A sparkle where the ball came to rest.
  double glow = std::sin(Progress(frame, 66, 16) * 3.14159);
  if (glow > 0) {
    paint::StarPath(cr, kBounceX[4] + 26, kFloorY - 2 * kBallRadius - 6, 16 * glow, 5 * glow, 4, 0);
    paint::FillInked(cr, Hex(0xfff3a0), 2);
  }
}

}  // namespace

void PaintLogo(cairo_t* cr, int frame) {
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  paint::VerticalGradient(cr, 0, kFloorY, Hex(0x6cc6ff), Hex(0xdff4ff));
  cairo_fill(cr);
  SunRays(cr, 320, 200, frame * 0.01, paint::kWhite, 0.22);
  Ground(cr);
  Letters(cr, frame);
  Ball(cr, frame);
  Subtitle(cr, frame);
  Veil(cr, Hex(0x000000), Progress(frame, kLogoFrames - kFadeFrames, kFadeFrames - 1));
}

}  // namespace movie
