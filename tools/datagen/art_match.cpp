// The court behind every match, the net drawn opaque over it, and the
// match-point sign.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

constexpr double kFloorY = 430;     // the players stand and the ball lands here
constexpr double kFloorTop = 396;   // the far edge of the playing floor
constexpr double kStandsTop = 236;  // the crowd rises from here to the wall

void PaintSky(cairo_t* cr) {
  VerticalGradient(cr, 0, kStandsTop, Hex(0x4aa8f0), Hex(0xbfe6ff));
  cairo_paint(cr);
  cairo_arc(cr, 560, 62, 34, 0, 2 * M_PI);
  Colour(cr, Hex(0xfff3a0), 0.35);
  cairo_fill(cr);
  cairo_arc(cr, 560, 62, 24, 0, 2 * M_PI);
  FillInked(cr, Hex(0xffe45c), 2.5);
  const double clouds[4][3] = {{90, 70, 1.0}, {250, 40, 0.7}, {420, 95, 0.85}, {40, 170, 0.6}};
  for (const auto& c : clouds) {
    const double x = c[0], y = c[1], s = c[2];
    cairo_new_path(cr);
    cairo_arc(cr, x, y, 18 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 22 * s, y - 8 * s, 22 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 46 * s, y, 17 * s, 0, 2 * M_PI);
    cairo_new_sub_path(cr);
    RoundRect(cr, x - 6 * s, y - 2 * s, 62 * s, 20 * s, 10 * s);
    Colour(cr, kWhite, 0.92);
    cairo_fill(cr);
  }
}

// Rows of spectators: round heads over shoulders, in many shirt colours.
void PaintCrowd(cairo_t* cr) {
  VerticalGradient(cr, kStandsTop, 350, Hex(0x5a4f8a), Hex(0x3d3566));
  cairo_rectangle(cr, 0, kStandsTop, 640, 350 - kStandsTop);
  cairo_fill(cr);
  const Rgb shirts[6] = {Hex(0xe8413c), Hex(0xffc425), Hex(0x35b25a), Hex(0x2f8fe0),
                         Hex(0xf58fa6), Hex(0xffffff)};
  const Rgb skins[4] = {Hex(0xe3ad6d), Hex(0xb9bfd0), Hex(0xa56b3d), Hex(0xf6a542)};
  unsigned seed = 7;
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
  for (int row = 0; row < 4; ++row) {
    const double y = kStandsTop + 22 + row * 27;
    for (int i = 0; i < 34; ++i) {
      const double x = i * 20 + (row % 2) * 10 + static_cast<double>(next() % 5) - 2;
      RoundRect(cr, x - 8, y + 4, 16, 16, 6);
      FillInked(cr, Mix(shirts[next() % 6], Hex(0x3d3566), 0.5 + 0.08 * row), 0);
      cairo_arc(cr, x, y, 6.5, 0, 2 * M_PI);
      FillInked(cr, Mix(skins[next() % 4], Hex(0x3d3566), 0.45 + 0.08 * row), 0);
    }
  }
}

// The padded wall behind the court with its boards.
void PaintWall(cairo_t* cr) {
  VerticalGradient(cr, 350, kFloorTop, Hex(0x2f62c8), Hex(0x1f4596));
  cairo_rectangle(cr, 0, 350, 640, kFloorTop - 350);
  cairo_fill(cr);
  Colour(cr, kInk);
  cairo_rectangle(cr, 0, 348, 640, 3);
  cairo_fill(cr);
  TextStyle t;
  t.size = 20;
  t.outlineWidth = 2;
  t.fill = Hex(0xe8e4f6);
  const char* boards[4] = {"QUILLBY", "SPIKE!", "GO GO GO", "QUILLBY"};
  for (int i = 0; i < 4; ++i) {
    const double x = 8 + i * 160;
    RoundRect(cr, x, 357, 144, 32, 6);
    FillInked(cr, Mix(i % 2 ? Hex(0xffc425) : Hex(0xe8413c), Hex(0x1f4596), 0.45), 2);
    Text(cr, boards[i], x + 72, 373, t);
  }
}

void PaintFloor(cairo_t* cr) {
  VerticalGradient(cr, kFloorTop, kFloorY, Hex(0xe9a85c), Hex(0xf6c27c));
  cairo_rectangle(cr, 0, kFloorTop, 640, kFloorY - kFloorTop);
  cairo_fill(cr);
  // Boards running toward the viewer, fanning out from the far edge.
  Colour(cr, Hex(0xc98641), 0.7);
  cairo_set_line_width(cr, 1);
  for (int i = -6; i <= 22; ++i) {
    const double far = 320 + (i * 40 - 320) * 0.82;
    cairo_move_to(cr, far, kFloorTop);
    cairo_line_to(cr, i * 40.0, kFloorY);
  }
  cairo_stroke(cr);
  // Court lines: the side lines and the line under the net.
  Colour(cr, kWhite, 0.95);
  cairo_set_line_width(cr, 3);
  cairo_move_to(cr, 0, kFloorTop + 6);
  cairo_line_to(cr, 640, kFloorTop + 6);
  cairo_stroke(cr);
  cairo_move_to(cr, 318, kFloorTop);
  cairo_line_to(cr, 322, kFloorTop);
  cairo_line_to(cr, 323, kFloorY);
  cairo_line_to(cr, 317, kFloorY);
  cairo_close_path(cr);
  cairo_fill(cr);
  Colour(cr, kInk);
  cairo_rectangle(cr, 0, kFloorTop - 1.5, 640, 3);
  cairo_fill(cr);
}

// Below the floor: the score strip, with a plate where each score is drawn.
void PaintScoreStrip(cairo_t* cr) {
  VerticalGradient(cr, kFloorY, 480, Hex(0x3a2a55), Hex(0x221833));
  cairo_rectangle(cr, 0, kFloorY, 640, 480 - kFloorY);
  cairo_fill(cr);
  Colour(cr, kInk);
  cairo_rectangle(cr, 0, kFloorY, 640, 3);
  cairo_fill(cr);
  const struct { double x; Rgb colour; const char* side; } plates[2] = {
      {150, Hex(0xe8413c), "L"}, {470, Hex(0x2f7fe0), "R"}};
  TextStyle t;
  t.size = 13;
  t.outlineWidth = 0;
  t.fill = Hex(0xd8cff0);
  for (const auto& p : plates) {
    RoundRect(cr, p.x, 436, 110, 40, 10);
    FillInked(cr, Hex(0x140e22), 2.5);
    RoundRect(cr, p.x + 4, 440, 18, 32, 5);
    FillInked(cr, p.colour, 0);
    Text(cr, p.side, p.x + 13, 456, t);
  }
}

}  // namespace

void PaintCourt(cairo_t* cr) {
  PaintSky(cr);
  PaintCrowd(cr);
  PaintWall(cr);
  PaintFloor(cr);
  PaintScoreStrip(cr);
}

// The net stands on the court's own picture, so drawing it opaque shows no box.
void PaintNet(cairo_t* cr) {
  cairo_save(cr);
  cairo_translate(cr, -310, -290);
  PaintCourt(cr);
  cairo_restore(cr);
  // The mesh hangs from the tape to halfway down.
  cairo_rectangle(cr, 0, 8, 20, 78);
  Colour(cr, Hex(0xf4f4ff), 0.25);
  cairo_fill(cr);
  Colour(cr, Hex(0x1b1430), 0.8);
  cairo_set_line_width(cr, 1);
  for (double y = 14; y < 86; y += 6) {
    cairo_move_to(cr, 0, y);
    cairo_line_to(cr, 20, y);
  }
  for (double x = 2.5; x < 20; x += 5) {
    cairo_move_to(cr, x, 8);
    cairo_line_to(cr, x, 86);
  }
  cairo_stroke(cr);
  RoundRect(cr, 7, 0, 6, 140, 2);
  VerticalGradient(cr, 0, 140, Hex(0xdfe3ee), Hex(0x9aa1b5));
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  RoundRect(cr, 0.5, 2, 19, 7, 2);
  FillInked(cr, kWhite, 1.5);
  cairo_rectangle(cr, 0.5, 85, 19, 3);
  FillInked(cr, kWhite, 1);
  RoundRect(cr, 3, 132, 14, 8, 2);
  FillInked(cr, Hex(0x6b7185), 1.5);
}

void PaintMatchPoint(cairo_t* cr) {
  RoundRect(cr, 6, 8, 258, 48, 22);
  VerticalGradient(cr, 8, 56, Hex(0xff5a4a), Hex(0xc21d33));
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  TextStyle t;
  t.size = 30;
  t.outlineWidth = 3.5;
  t.fill = Hex(0xffe45c);
  Text(cr, "MATCH POINT!", 135, 32, t, Align::kCentre, 236);
}
