// The option screen and the joypad key configuration: backgrounds, row labels,
// value cells and the save row shared by both.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

constexpr Rgb kRowTop = Hex(0x5d6fd6), kRowBottom = Hex(0x3343a8);
constexpr Rgb kValueTop = Hex(0xffd84a), kValueBottom = Hex(0xf08c1a);

// A calm striped backdrop with a title on a ribbon across the top.
void PaintSettingsBackdrop(cairo_t* cr, const std::string& title, double panelY,
                           double panelH) {
  VerticalGradient(cr, 0, 480, Hex(0x7fd0ff), Hex(0x3b7fe0));
  cairo_paint(cr);
  for (int i = -10; i < 20; ++i) {
    cairo_move_to(cr, i * 60.0, 0);
    cairo_line_to(cr, i * 60.0 + 30, 0);
    cairo_line_to(cr, i * 60.0 + 30 + 240, 480);
    cairo_line_to(cr, i * 60.0 + 240, 480);
    cairo_close_path(cr);
  }
  Colour(cr, kWhite, 0.08);
  cairo_fill(cr);
  RoundRect(cr, 70, panelY, 500, panelH, 22);
  Colour(cr, Hex(0x1b1430), 0.35);
  cairo_fill_preserve(cr);
  Colour(cr, kWhite, 0.6);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  ButtonFace(cr, 170, 18, 300, 62, Hex(0xff8a4a), Hex(0xd8324a), 26, 4);
  TextStyle t;
  t.size = 38;
  t.outlineWidth = 4;
  t.fill = Hex(0xffe45c);
  Text(cr, title, 320, 49, t, Align::kCentre, 270);
}

LabelLook RowLook() {
  LabelLook look;
  look.top = kRowTop;
  look.bottom = kRowBottom;
  look.text.size = 19;
  look.text.outlineWidth = 2.5;
  look.align = Align::kLeft;
  look.inset = 4;
  return look;
}

LabelLook ValueLook(double size) {
  LabelLook look;
  look.top = kValueTop;
  look.bottom = kValueBottom;
  look.text.size = size;
  look.text.outlineWidth = 2.5;
  look.inset = 5;
  look.textPad = 8;
  return look;
}

}  // namespace

void PaintOptionBackground(cairo_t* cr) {
  PaintSettingsBackdrop(cr, "OPTIONS", 92, 372);
  TextStyle hint;
  hint.size = 13;
  hint.outlineWidth = 2;
  Text(cr, "UP/DOWN: choose   LEFT/RIGHT: change   Z: open   X: back", 320, 470, hint,
       Align::kCentre, 480);
}

// The first four rows carry their values from x 250 on, 150 pixels into the
// row, so their faces end before that and a long label takes two lines; the
// key-configuration rows have no values and use the whole width. Every label
// is the same size.
void PaintOptionButtons(cairo_t* cr) {
  LabelLook look = RowLook();
  look.text.size = 16;
  ForEachCell(cr, 1, 6, 270, 50, [&](cairo_t* c, int k) {
    const std::vector<std::string> labels[6] = {{"MUSIC"},         {"SOUND", "EFFECTS"},
                                                {"WIN", "POINTS"}, {"WINDOW", "MODE"},
                                                {"JOYPAD 1 KEYS"}, {"JOYPAD 2 KEYS"}};
    const double faceW = k < 4 ? 140 : 262;
    ButtonFace(c, 4, 4, faceW, 42, look.top, look.bottom, 18);
    const double lineStep = 16;
    double y = 25 - lineStep * (labels[k].size() - 1) / 2;
    for (const std::string& line : labels[k]) {
      Text(c, line, 18, y, look.text, Align::kLeft, faceW - 24);
      y += lineStep;
    }
  });
}

void PaintOnOff(cairo_t* cr) { LabelColumn(cr, 68, 50, {"ON", "OFF"}, ValueLook(20)); }

void PaintWindowMode(cairo_t* cr) {
  LabelColumn(cr, 150, 50, {"WINDOW", "FULL SCREEN"}, ValueLook(18));
}

// The number large, with POINTS under it, so the value fits its small cell.
void PaintWinPoints(cairo_t* cr) {
  const LabelLook look = ValueLook(22);
  ForEachCell(cr, 1, 3, 75, 50, [&](cairo_t* c, int k) {
    const char* numbers[3] = {"5", "10", "15"};
    ButtonFace(c, 5, 5, 65, 40, look.top, look.bottom, 16);
    TextStyle n = look.text;
    Text(c, numbers[k], 37.5, 20, n);
    TextStyle small = look.text;
    small.size = 10;
    small.outlineWidth = 1.6;
    Text(c, "POINTS", 37.5, 37, small);
  });
}

void PaintSaveButton(cairo_t* cr) {
  ButtonFace(cr, 3, 3, 194, 42, Hex(0x6fdc6a), Hex(0x259b3c), 18);
  TextStyle t;
  t.size = 21;
  t.outlineWidth = 2.5;
  Text(cr, "SAVE & BACK", 100, 24, t, Align::kCentre, 170);
}

void PaintKeyConfigBackground(cairo_t* cr) {
  PaintSettingsBackdrop(cr, "JOYPAD KEYS", 88, 330);
  TextStyle head;
  head.size = 15;
  head.outlineWidth = 2;
  head.fill = Hex(0xffe45c);
  Text(cr, "ACTION", 204, 108, head);
  Text(cr, "BUTTON", 310, 108, head);
  TextStyle hint = head;
  hint.fill = kWhite;
  hint.size = 13;
  Text(cr, "Press a button on the joypad", 470, 180, hint, Align::kCentre, 180);
  Text(cr, "for the lit action.", 470, 200, hint, Align::kCentre, 180);
  Text(cr, "Then DECIDE on", 470, 240, hint, Align::kCentre, 180);
  Text(cr, "SAVE & BACK.", 470, 260, hint, Align::kCentre, 180);
  Text(cr, "Esc / X: back to options", 470, 300, hint, Align::kCentre, 180);
  // A well behind the button numbers of every row.
  for (int i = 0; i < 7; ++i) {
    RoundRect(cr, 272, 127 + 40 * i, 76, 36, 10);
    Colour(cr, Hex(0x1b1430), 0.45);
    cairo_fill(cr);
  }
}

void PaintKeyConfigButtons(cairo_t* cr) {
  LabelLook look = RowLook();
  look.align = Align::kCentre;
  look.text.size = 17;
  look.inset = 3;
  look.textPad = 8;
  LabelColumn(cr, 109, 40, {"UP", "LEFT", "RIGHT", "DOWN", "DECIDE", "CANCEL", "PAUSE"}, look);
}
