// The VS intro: its split background, the two scrolling bands, the VS mark and
// the stage titles.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

constexpr double kBandRepeat = 750;  // the intro draws each band twice, this far apart

}  // namespace

// Red for the left side, blue for the right, split on a slant through the
// middle where the VS mark turns.
void PaintVsBackground(cairo_t* cr) {
  VerticalGradient(cr, 0, 480, Hex(0xff6a3d), Hex(0xb3163a));
  cairo_paint(cr);
  cairo_move_to(cr, 380, 0);
  cairo_line_to(cr, 640, 0);
  cairo_line_to(cr, 640, 480);
  cairo_line_to(cr, 260, 480);
  cairo_close_path(cr);
  VerticalGradient(cr, 0, 480, Hex(0x4aa8f0), Hex(0x1a3f9e));
  cairo_fill(cr);
  RaysPath(cr, 320, 240, 900, 36);
  Colour(cr, kWhite, 0.1);
  cairo_fill(cr);
  cairo_move_to(cr, 372, 0);
  cairo_line_to(cr, 388, 0);
  cairo_line_to(cr, 268, 480);
  cairo_line_to(cr, 252, 480);
  cairo_close_path(cr);
  FillInked(cr, Hex(0xffe45c), 3);
}

// Slanted stripes whose spacing divides the band's repeat, so the copies join.
void PaintVsBand1(cairo_t* cr) {
  const double step = kBandRepeat / 10;
  for (int i = -4; i < 11; ++i) {
    const double x = i * step;
    cairo_move_to(cr, x, 0);
    cairo_line_to(cr, x + 34, 0);
    cairo_line_to(cr, x + 34 + 160, 480);
    cairo_line_to(cr, x + 160, 480);
    cairo_close_path(cr);
  }
  Colour(cr, kWhite);
  cairo_fill(cr);
}

// Speed streaks; each one that runs off the right edge comes back on the left.
void PaintVsBand2(cairo_t* cr) {
  unsigned seed = 11;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 60; ++i) {
    const double y = 6 + (next() % 460), x = next() % 750, len = 60 + next() % 200;
    const double width = 3 + next() % 8;
    for (double shift : {0.0, -kBandRepeat}) {
      cairo_move_to(cr, x + shift, y);
      cairo_line_to(cr, x + shift + len, y);
    }
    Colour(cr, i % 3 ? kWhite : Hex(0xffe45c));
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
  }
}

// Drawn centred and turned while it grows, so it is painted about its middle.
void PaintVsMark(cairo_t* cr) {
  StarPath(cr, 110, 85, 84, 56, 12, 0.1);
  FillInked(cr, Hex(0xffe45c), 4);
  StarPath(cr, 110, 85, 64, 46, 12, 0.35);
  FillInked(cr, Hex(0xff8a1f), 0);
  TextStyle t;
  t.size = 84;
  t.outlineWidth = 6;
  t.fill = kWhite;
  t.shadow = 4;
  cairo_save(cr);
  cairo_translate(cr, 110, 85);
  cairo_rotate(cr, -0.12);
  Text(cr, "VS", 0, 0, t);
  cairo_restore(cr);
}

void PaintStageTitles(cairo_t* cr) {
  ForEachCell(cr, 1, 4, 310, 50, [](cairo_t* c, int k) {
    const char* titles[4] = {"STAGE 1", "STAGE 2", "STAGE 3", "FINAL STAGE"};
    cairo_move_to(c, 16, 4);
    cairo_line_to(c, 306, 4);
    cairo_line_to(c, 294, 46);
    cairo_line_to(c, 4, 46);
    cairo_close_path(c);
    const bool last = k == 3;
    VerticalGradient(c, 4, 46, last ? Hex(0xff5a4a) : Hex(0x4a3f8a),
                     last ? Hex(0xb3163a) : Hex(0x241b4a));
    cairo_fill_preserve(c);
    Colour(c, kInk);
    cairo_set_line_width(c, 3);
    cairo_stroke(c);
    TextStyle t;
    t.size = 30;
    t.outlineWidth = 3;
    t.fill = Hex(0xffe45c);
    Text(c, titles[k], 155, 25, t, Align::kCentre, 260);
  });
}
