// The volleyball in flight and at the smash, and the digit sheet.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

constexpr Rgb kPanelA = Hex(0xffd23a);
constexpr Rgb kPanelB = Hex(0x2f7fe0);
constexpr Rgb kPanelC = Hex(0xffffff);

// One seam from the centre to the rim, bent so the three panels swirl.
void SeamTo(cairo_t* cr, double r, double angle) {
  const double a1 = angle - 0.75, a2 = angle - 0.4;
  cairo_curve_to(cr, 0.55 * r * std::cos(a1), 0.55 * r * std::sin(a1), 0.92 * r * std::cos(a2),
                 0.92 * r * std::sin(a2), r * std::cos(angle), r * std::sin(angle));
}

// A volleyball of radius r at the origin, its panels turned by turn. The
// pattern repeats every third of a turn, which the flight cells rely on.
void PaintVolleyball(cairo_t* cr, double r, double turn, double ink) {
  const Rgb panels[3] = {kPanelA, kPanelB, kPanelC};
  for (int i = 0; i < 3; ++i) {
    const double a0 = turn + i * 2 * M_PI / 3, a1 = a0 + 2 * M_PI / 3;
    cairo_move_to(cr, 0, 0);
    SeamTo(cr, r, a0);
    cairo_arc(cr, 0, 0, r, a0, a1);
    // Back along the next seam to the centre.
    const double b1 = a1 - 0.75, b2 = a1 - 0.4;
    cairo_curve_to(cr, 0.92 * r * std::cos(b2), 0.92 * r * std::sin(b2),
                   0.55 * r * std::cos(b1), 0.55 * r * std::sin(b1), 0, 0);
    cairo_close_path(cr);
    Colour(cr, panels[i]);
    cairo_fill(cr);
  }
  // The seams, with a second stitch line inside every panel.
  Colour(cr, kInk);
  cairo_set_line_width(cr, ink * 0.75);
  for (int i = 0; i < 3; ++i) {
    const double a = turn + i * 2 * M_PI / 3;
    cairo_move_to(cr, 0, 0);
    SeamTo(cr, r, a);
    cairo_move_to(cr, 0.42 * r * std::cos(a + 1.05), 0.42 * r * std::sin(a + 1.05));
    SeamTo(cr, r, a + 1.4);
  }
  cairo_stroke(cr);
  cairo_arc(cr, 0, 0, r, 0, 2 * M_PI);
  cairo_pattern_t* shade = cairo_pattern_create_radial(-0.35 * r, -0.4 * r, 0.1 * r, 0, 0, r);
  cairo_pattern_add_color_stop_rgba(shade, 0, 1, 1, 1, 0.55);
  cairo_pattern_add_color_stop_rgba(shade, 0.5, 1, 1, 1, 0);
  cairo_pattern_add_color_stop_rgba(shade, 1, 0.1, 0.05, 0.2, 0.3);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  Colour(cr, kInk);
  cairo_set_line_width(cr, ink);
  cairo_stroke(cr);
}

// The smash flying right: a flame streak behind (to the left of) the ball.
void PaintSmash(cairo_t* cr, int frame) {
  const double bx = 20.5, by = 16, r = 10.5;
  const double flicker = (frame % 2) ? 1.5 : -1.0;
  cairo_move_to(cr, bx, by - r - 1);
  cairo_curve_to(cr, bx - 10, by - r + 1, bx - 16, by - 6 + flicker, 0.5, by - 2 + flicker);
  cairo_curve_to(cr, bx - 14, by + 1, bx - 14, by + 4 - flicker, 2.5, by + 7 - flicker);
  cairo_curve_to(cr, bx - 12, by + r + 1, bx - 6, by + r + 1, bx, by + r + 1);
  cairo_close_path(cr);
  cairo_pattern_t* fire = cairo_pattern_create_linear(0, 0, bx, 0);
  cairo_pattern_add_color_stop_rgba(fire, 0, 1.0, 0.35, 0.1, 0.0);
  cairo_pattern_add_color_stop_rgba(fire, 0.5, 1.0, 0.45, 0.1, 0.85);
  cairo_pattern_add_color_stop_rgba(fire, 1, 1.0, 0.9, 0.3, 1.0);
  cairo_set_source(cr, fire);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  Colour(cr, kWhite, 0.9);
  cairo_set_line_width(cr, 1.6);
  for (int i = 0; i < 3; ++i) {
    const double y = by - 5 + 5 * i, x0 = 2 + ((frame + i) % 3) * 2;
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x0 + 6, y);
  }
  cairo_stroke(cr);
  cairo_save(cr);
  cairo_translate(cr, bx, by);
  PaintVolleyball(cr, r, frame * M_PI / 6, 1.3);
  cairo_restore(cr);
}

}  // namespace

void PaintBall(cairo_t* cr) {
  ForEachCell(cr, 4, 3, 32, 32, [](cairo_t* c, int k) {
    const int row = k / 4, frame = k % 4;
    if (row == 0) {
      cairo_translate(c, 16, 16);
      PaintVolleyball(c, 14.6, frame * M_PI / 6, 1.4);
      return;
    }
    if (row == 2) {
      cairo_translate(c, 32, 0);
      cairo_scale(c, -1, 1);
    }
    PaintSmash(c, frame);
  });
}

void PaintDigits(cairo_t* cr) {
  ForEachCell(cr, 10, 1, 25, 40, [](cairo_t* c, int k) {
    const std::string digit(1, static_cast<char>('0' + k));
    cairo_translate(c, 12.5, 20.5);
    // Tall digits: the font is stretched upward to fill the narrow cell.
    cairo_scale(c, 1, 1.42);
    TextStyle t;
    t.size = 27;
    t.outlineWidth = 2.1;
    t.fill = Hex(0xfff4c2);
    Text(c, digit, 0, 0, t, Align::kCentre, 19);
    // A warm lower half keeps the figures bright over sky and floor alike.
    cairo_rectangle(c, -12.5, 1.5, 25, 14);
    cairo_clip(c);
    TextStyle lower = t;
    lower.fill = Hex(0xffc21f);
    lower.outlineWidth = 0;
    Text(c, digit, 0, 0, lower, Align::kCentre, 19);
  });
}
