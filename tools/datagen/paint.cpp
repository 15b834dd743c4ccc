// The painting kit: colours, outlined shapes and outlined text in one cartoon
// style, shared by every picture of the game.
#include <cmath>

#include "tools/datagen/datagen.h"

namespace paint {

// Draws the shared cartoon look on a caller's cairo context. The path functions only add outlines
// to the current path, and the caller, or a function such as FillInked, then paints it. Button
// faces and label columns are built from these pieces, with ForEachCell giving each picture in a
// sheet its own origin and clip. The shape functions leave their colour and line settings on the
// context, whereas the text functions and ForEachCell restore what they found.
Rgb Mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

void Colour(cairo_t* cr, Rgb c, double alpha) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Without a new sub-path, cairo would draw a line from the previous point to the first arc.
  cairo_new_sub_path(cr);
  // The sides are never drawn explicitly: cairo joins each arc to the next with a straight line.
  // The radius should be at most half the shorter side, or the corners overlap.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// Consumes the current path. A zero or negative ink width gives a plain fill.
void FillInked(cairo_t* cr, Rgb fill, double inkWidth) {
  Colour(cr, fill);
  if (inkWidth <= 0) {
    cairo_fill(cr);
    return;
  }
  // Keeps the path for the stroke, which is centred on the edge, so half the ink lies outside the
  // shape.
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, inkWidth);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

void InkedLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width,
               double inkWidth) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  Colour(cr, kInk);
  // The ink is a wider line beneath the coloured one: width 6 with ink 2 strokes 10, then 6,
  // leaving 2 on each side.
  cairo_set_line_width(cr, width + 2 * inkWidth);
  cairo_stroke_preserve(cr);
  Colour(cr, c);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
  cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so ours can be released at once.
  cairo_pattern_destroy(p);
}

void RaysPath(cairo_t* cr, double cx, double cy, double radius, int count) {
  for (int i = 0; i < count; ++i) {
    const double a = i * 2 * M_PI / count;
    cairo_move_to(cr, cx, cy);
    // Each wedge covers half its share of the circle, leaving equal gaps: with 8 rays, 22.5 of
    // every 45 degrees.
    cairo_arc(cr, cx, cy, radius, a, a + M_PI / count);
    cairo_close_path(cr);
  }
}

void StarPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int n,
              double turn) {
  for (int i = 0; i < 2 * n; ++i) {
    const double r = (i % 2 == 0) ? rOuter : rInner;
    // Subtracting a quarter turn points the first tip upwards, as y grows downwards. Five points
    // give ten corners 36 degrees apart, alternating between the two radii.
    const double a = turn - M_PI / 2 + i * M_PI / n;
    if (i == 0)
      cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    else
      cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

namespace {

void SelectFont(cairo_t* cr, const TextStyle& style, double size) {
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL,
                         style.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, size);
}

}  // namespace

double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style) {
  cairo_save(cr);
  SelectFont(cr, style, style.size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_restore(cr);
  // The advance includes the space around the letters, so it can differ from the inked width that
  // Text aligns by.
  return e.x_advance;
}

void Text(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style,
          Align align, double maxWidth) {
  cairo_save(cr);
  double size = style.size;
  const double width = TextWidth(cr, text, style);
  // Only ever shrinks: a width of 125 against a limit of 100 scales the size by 0.8. A limit of
  // zero turns this off.
  if (maxWidth > 0 && width > maxWidth) size *= maxWidth / width;
  SelectFont(cr, style, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, text.c_str(), &e);
  cairo_text_extents_t cap;
  cairo_text_extents(cr, "H", &cap);
  // Removing the bearing puts the inked edge, not the pen position, at x.
  double left = x - e.x_bearing;
  if (align == Align::kCentre) left = x - e.x_bearing - e.width / 2;
  if (align == Align::kRight) left = x - e.x_bearing - e.width;
  // Centres on the height of a capital H rather than on the text itself, so labels with and
  // without descenders share a baseline. The bearing is negative: -20 puts the baseline 10 below
  // y.
  const double baseline = y - cap.y_bearing / 2;
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  if (style.shadow > 0) {
    cairo_move_to(cr, left + style.shadow, baseline + style.shadow);
    cairo_text_path(cr, text.c_str());
    Colour(cr, kInk, 0.45);
    cairo_set_line_width(cr, 2 * style.outlineWidth);
    cairo_stroke_preserve(cr);
    cairo_fill(cr);
  }
  // The outline is stroked at twice its width under the fill, so the letters
  // keep their full shape and only the outer half of the stroke shows.
  cairo_move_to(cr, left, baseline);
  cairo_text_path(cr, text.c_str());
  if (style.outlineWidth > 0) {
    Colour(cr, style.outline);
    cairo_set_line_width(cr, 2 * style.outlineWidth);
    cairo_stroke_preserve(cr);
  }
  Colour(cr, style.fill);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace paint

namespace paint {

void ForEachCell(cairo_t* cr, int across, int down, int cellW, int cellH,
                 const std::function<void(cairo_t*, int k)>& paintCell) {
  for (int k = 0; k < across * down; ++k) {
    cairo_save(cr);
    // Cells run row by row: with 4 across, k = 5 lands in column 1, row 1. The integer division is
    // what picks the row.
    cairo_translate(cr, (k % across) * cellW, (k / across) * cellH);
    cairo_rectangle(cr, 0, 0, cellW, cellH);
    cairo_clip(cr);
    cairo_new_path(cr);
    paintCell(cr, k);
    cairo_restore(cr);
  }
}

void ButtonFace(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom,
                double radius, double inkWidth) {
  const double half = inkWidth / 2;
  // Inset by half the ink width, so the outline's outer edge meets the given rectangle and isn't
  // cut off by a cell's clip.
  RoundRect(cr, x + half, y + half, w - inkWidth, h - inkWidth, radius);
  VerticalGradient(cr, y, y + h, top, bottom);
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, inkWidth);
  cairo_stroke(cr);
  // A soft highlight over the upper half gives the face its gloss.
  RoundRect(cr, x + inkWidth + 2, y + inkWidth + 1, w - 2 * inkWidth - 4, (h - 2 * inkWidth) * 0.42,
            radius * 0.7);
  Colour(cr, kWhite, 0.28);
  cairo_fill(cr);
}

void LabelColumn(cairo_t* cr, int cellW, int cellH, const std::vector<std::string>& labels,
                 const LabelLook& look) {
  // One cell per label, stacked downwards, so the surface needs a height of cellH times the number
  // of labels.
  ForEachCell(cr, 1, static_cast<int>(labels.size()), cellW, cellH, [&](cairo_t* c, int k) {
    const double in = look.inset;
    ButtonFace(c, in, in, cellW - 2 * in, cellH - 2 * in, look.top, look.bottom,
               (cellH - 2 * in) * 0.45);
    double x = cellW / 2.0;
    if (look.align == Align::kLeft) x = in + look.textPad;
    if (look.align == Align::kRight) x = cellW - in - look.textPad;
    // The width limit leaves the padding free on both sides: a 200 wide cell with inset 4 and
    // padding 10 allows 172, and longer labels shrink to fit.
    Text(c, labels[k], x, cellH / 2.0, look.text, look.align, cellW - 2 * in - 2 * look.textPad);
  });
}

}  // namespace paint
