// The two ending movies' pictures: a sunny cup ceremony after an easy or normal
// run, and a night of fireworks around a giant cup after the hardest one.
#include <cmath>
#include <string>

#include "tools/datagen/synth_movie.h"

namespace movie {

namespace {

using paint::Hex;
using paint::Rgb;

constexpr int kFadeFrames = 20;
constexpr double kPi = 3.14159265358979;

// Pops a line of text in from nothing between `from` and `from + 12`, and lets
// it go again at `until` (0: stays).
void PopText(cairo_t* cr, const std::string& text, double y, int frame, int from, int until, paint::TextStyle style) {
  double grow = OutBack(Progress(frame, from, 12));
  if (until > 0) grow *= 1 - Smooth(Progress(frame, until, 8));
  if (grow <= 0.01) return;
  style.size *= grow;
  style.outlineWidth *= grow;
  paint::Text(cr, text, 320, y, style, paint::Align::kCentre, 600);
}

// A row of the game's characters, drawn by the sheets' own painter in their
// fist-up stance, hopping to the beat each a little after the last; those
// right of the middle face left, towards the cup.
void HoppingParty(cairo_t* cr, int frame, const int* characters, int count, double groundY,
                  double scale, double beatFrames) {
  for (int i = 0; i < count; ++i) {
    double x = 320 + (i - (count - 1) / 2.0) * (500.0 / (count - 1));
    double phase = (frame + i * beatFrames / count) / beatFrames;
    double hop = std::fabs(std::sin(kPi * phase));
    cairo_save(cr);
    cairo_translate(cr, x, groundY);
    cairo_scale(cr, 1.0, 0.2);
    cairo_arc(cr, 0, 0, 18 * scale * (1 - 0.3 * hop), 0, 2 * kPi);
    cairo_restore(cr);
    paint::Colour(cr, paint::kInk, 0.25);
    cairo_fill(cr);
    cairo_save(cr);
    cairo_translate(cr, x - 24 * scale, groundY - 62 * scale - 50 * hop);
    cairo_scale(cr, scale, scale);
    const int row = 2 * i >= count ? 1 : 0;
    PaintCharacterCell(cr, characters[i], row, (frame / 8 + i) % 4);
    cairo_restore(cr);
  }
}

paint::TextStyle Title(double size, Rgb fill) {
  paint::TextStyle s;
  s.size = size;
  s.fill = fill;
  s.outlineWidth = 5;
  s.shadow = 5;
  return s;
}

void SunnySky(cairo_t* cr, int frame) {
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  paint::VerticalGradient(cr, 0, kHeight, Hex(0x5cc1ff), Hex(0xe6f7ff));
  cairo_fill(cr);
  SunRays(cr, 320, 220, frame * 0.006, paint::kWhite, 0.25);
  cairo_move_to(cr, -10, 400);  // a green hill for the party to stand on
  cairo_curve_to(cr, 160, 370, 480, 370, 650, 400);
  cairo_line_to(cr, 650, 490);
  cairo_line_to(cr, -10, 490);
  cairo_close_path(cr);
  paint::FillInked(cr, Hex(0x7ed957), 4);
}

void NightSky(cairo_t* cr, int frame) {
  cairo_rectangle(cr, 0, 0, kWidth, kHeight);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.06, 0.07, 0.25);
  cairo_pattern_add_color_stop_rgb(p, 0.65, 0.27, 0.16, 0.45);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.85, 0.45, 0.4);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  Twinkles(cr, frame, 40, 77);
}

// Bursts go off every 16 frames from frame 24, each at its own place and colour.
void FireworkShow(cairo_t* cr, int frame) {
  const Rgb colours[5] = {Hex(0xff5a7a), Hex(0xffd23f), Hex(0x3dc1d8), Hex(0x7ed957), Hex(0xb07bff)};
  for (int k = 0; k * 16 + 24 <= frame; ++k) {
    uint32_t id = 4000u + k;
    double x = 80 + 480 * Unit(id);
    double y = 70 + 160 * Unit(id + 1);
    Firework(cr, x, y, frame - (k * 16 + 24), colours[k % 5], id);
  }
}

void Podium(cairo_t* cr) {
  paint::RoundRect(cr, 250, 300, 140, 70, 8);
  paint::FillInked(cr, Hex(0xff8a5c), 4);
  paint::TextStyle s = Title(40, Hex(0xffd23f));
  s.shadow = 0;
  paint::Text(cr, "1", 320, 335, s);
}

}  // namespace

void PaintEnding(cairo_t* cr, int frame) {
  SunnySky(cr, frame);
  Podium(cr);
  double pop = OutBack(Progress(frame, 10, 20));
  if (pop > 0) Trophy(cr, 320, 220, 0.85 * pop, std::fmod(frame / 60.0, 1.0));
  const int party[4] = {0, 1, 2, 3};  // mouse, dog, cat, bear
  HoppingParty(cr, frame, party, 4, 452, 1.9, 15);
  if (frame >= 15) Confetti(cr, frame, 90, 5);
  PopText(cr, "CONGRATULATIONS!", 58, frame, 20, 0, Title(54, Hex(0xffd23f)));
  paint::TextStyle line = Title(28, paint::kWhite);
  line.outlineWidth = 4;
  line.shadow = 3;
  PopText(cr, "YOU WON THE QUILLBY CUP!", 112, frame, 48, 190, line);
  PopText(cr, "THANK YOU FOR PLAYING!", 112, frame, 200, 0, line);
  Veil(cr, Hex(0x000000), Progress(frame, kEndingFrames - kFadeFrames, kFadeFrames - 1));
}

void PaintTrueEnding(cairo_t* cr, int frame) {
  NightSky(cr, frame);
  FireworkShow(cr, frame);
  double rise = Smooth(Progress(frame, 0, 45));
  double y = 620 - (620 - 240) * rise;
  SunRays(cr, 320, y, -frame * 0.008, Hex(0xffd23f), 0.22 * rise);
  Trophy(cr, 320, y, 1.02 + 0.04 * std::sin(frame * 0.1), std::fmod(frame / 45.0, 1.0));
  const int everyone[5] = {0, 1, 4, 2, 3};  // the boss, the lion, in the middle
  HoppingParty(cr, frame, everyone, 5, 456, 1.8, 18);
  if (frame >= 150) Confetti(cr, frame, 110, 9);
  paint::TextStyle title = Title(64, Hex(0xffd23f));
  title.size *= 1 + 0.03 * std::sin(frame * 0.15);
  PopText(cr, "TRUE CHAMPION!", 58, frame, 45, 0, title);
  paint::TextStyle line = Title(26, paint::kWhite);
  line.outlineWidth = 4;
  line.shadow = 3;
  PopText(cr, "YOU BEAT EVERY RIVAL ON HARD!", 116, frame, 85, 220, line);
  PopText(cr, "THANK YOU FOR PLAYING QUILLBY!", 116, frame, 232, 0, line);
  Veil(cr, Hex(0x000000), Progress(frame, kTrueEndingFrames - kFadeFrames, kFadeFrames - 1));
}

}  // namespace movie
