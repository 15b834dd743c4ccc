// The banners and questions drawn over the frozen court after a match or at a
// pause, and their two answers.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

// Sun rays behind a winner's banner.
void PaintBurst(cairo_t* cr, double cx, double cy, double r, Rgb colour) {
  // The 20 rays start 18 degrees apart and each is 9 degrees wide, so rays and gaps are equal. All
  // of them go into one path, which the single fill below colours.
  for (int i = 0; i < 20; ++i) {
    const double a = i * M_PI / 10;
    cairo_move_to(cr, cx, cy);
    // Only the sine is multiplied by 0.55, which flattens the burst into an ellipse to suit the
    // wide, low cells.
    cairo_line_to(cr, cx + r * std::cos(a), cy + 0.55 * r * std::sin(a));
    cairo_line_to(cr, cx + r * std::cos(a + M_PI / 20), cy + 0.55 * r * std::sin(a + M_PI / 20));
    cairo_close_path(cr);
  }
  cairo_pattern_t* g = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
  cairo_pattern_add_color_stop_rgba(g, 0, colour.r, colour.g, colour.b, 0.95);
  cairo_pattern_add_color_stop_rgba(g, 1, colour.r, colour.g, colour.b, 0);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context holds its own reference to the pattern, so this releases only the one made here.
  cairo_pattern_destroy(g);
}

// A ribbon banner across the cell with folded ends.
void PaintRibbon(cairo_t* cr, double w, double h, Rgb top, Rgb bottom) {
  const double y0 = h * 0.3, y1 = h * 0.82;
  // Both tails use the same outline: side 1 starts at the right edge and a negative inset mirrors
  // it. They must be painted before the band, which starts at x = 26 and hides the inner part of
  // the left tail, reaching from 6 to 40.
  for (int side = 0; side < 2; ++side) {
    const double x = side ? w - 6 : 6, in = side ? -34 : 34;
    cairo_move_to(cr, x, y0 + 10);
    cairo_line_to(cr, x + in, y0 + 10);
    cairo_line_to(cr, x + in, y1 + 8);
    cairo_line_to(cr, x, y1 + 8);
    cairo_line_to(cr, x + in * 0.4, (y0 + y1) / 2 + 9);
    cairo_close_path(cr);
    FillInked(cr, Mix(bottom, kInk, 0.3), 3);
  }
  RoundRect(cr, 26, y0, w - 52, y1 - y0, 8);
  VerticalGradient(cr, y0, y1, top, bottom);
  // The path is kept so that the ink stroke follows the same outline.
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

// Paints back to front: burst, ribbon, letters. The text may take up w - 90 pixels, so 220 in a
// 310-pixel cell, and shrinks beyond that.
void PaintBanner(cairo_t* cr, double w, double h, const std::string& text, Rgb top, Rgb bottom,
                 Rgb letters, bool burst) {
  if (burst) PaintBurst(cr, w / 2, h / 2, w / 2, Hex(0xffe45c));
  PaintRibbon(cr, w, h, top, bottom);
  TextStyle t;
  t.size = 54;
  t.outlineWidth = 4.5;
  t.fill = letters;
  t.shadow = 3;
  Text(cr, text, w / 2, h * 0.5, t, Align::kCentre, w - 90);
}

// A dark rounded plate that keeps a question readable over any court.
void PaintPlate(cairo_t* cr, double x, double y, double w, double h) {
  RoundRect(cr, x, y, w, h, h * 0.3);
  Colour(cr, Hex(0x1b1430), 0.82);
  cairo_fill_preserve(cr);
  Colour(cr, kWhite, 0.9);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

}  // namespace

// Cell 0 is the win and cell 1 the loss; Results in the screen composer picks them by these
// numbers.
void PaintWinLose(cairo_t* cr) {
  ForEachCell(cr, 1, 2, 310, 120, [](cairo_t* c, int k) {
    if (k == 0) {
      PaintBanner(c, 310, 120, "YOU WIN!", Hex(0xff6a3d), Hex(0xd11f3a), Hex(0xffe45c), true);
      // The win screen asks nothing, so the banner itself says how to go on.
      TextStyle hint;
      hint.size = 13;
      hint.outlineWidth = 3;
      // The ribbon ends at 0.82 * 120 = 98.4, so a line centred on 112 sits below it.
      Text(c, "Z or ENTER: continue", 155, 112, hint, Align::kCentre, 200);
    } else {
      PaintBanner(c, 310, 120, "YOU LOSE", Hex(0x6d7fb8), Hex(0x3a4577), Hex(0xd9e4ff), false);
    }
  });
}

void PaintPlayerWin(cairo_t* cr) {
  ForEachCell(cr, 1, 2, 450, 120, [](cairo_t* c, int k) {
    if (k == 0)
      PaintBanner(c, 450, 120, "1P WINS!", Hex(0xff6a3d), Hex(0xd11f3a), Hex(0xffe45c), true);
    else
      PaintBanner(c, 450, 120, "2P WINS!", Hex(0x4aa8f0), Hex(0x1f55b8), Hex(0xffe45c), true);
  });
}

void PaintRetry(cairo_t* cr) {
  PaintPlate(cr, 30, 3, 260, 44);
  TextStyle t;
  t.size = 28;
  t.outlineWidth = 3;
  Text(cr, "PLAY AGAIN?", 160, 25, t, Align::kCentre, 230);
}

void PaintPause(cairo_t* cr) {
  PaintPlate(cr, 20, 4, 300, 102);
  TextStyle big;
  big.size = 44;
  big.outlineWidth = 4;
  big.fill = Hex(0xffe45c);
  Text(cr, "PAUSE", 170, 38, big);
  TextStyle small;
  small.size = 22;
  small.outlineWidth = 2.5;
  Text(cr, "CONTINUE THE MATCH?", 170, 82, small, Align::kCentre, 270);
}

void PaintYesNo(cairo_t* cr) {
  LabelLook look;
  look.text.size = 24;
  look.text.outlineWidth = 3;
  look.inset = 4;
  ForEachCell(cr, 1, 2, 104, 47, [&](cairo_t* c, int k) {
    // Each cell colours its own copy, leaving the shared look unchanged.
    LabelLook l = look;
    l.top = k == 0 ? Hex(0x6fdc6a) : Hex(0xff7a6a);
    l.bottom = k == 0 ? Hex(0x259b3c) : Hex(0xcc2b3b);
    // A look holds one pair of colours, so each answer is passed as a column of one label to get
    // its own.
    LabelColumn(c, 104, 47, {k == 0 ? "YES" : "NO"}, l);
  });
}
