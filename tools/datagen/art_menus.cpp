// The title menu, level select, character-select backdrop and panel, help,
// credits and the loading sign.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

// A bright sky with sun rays turning about a point: the menus' common ground.
void PaintRays(cairo_t* cr, double cx, double cy, Rgb top, Rgb bottom) {
  // The gradient is painted over the whole clip region, so callers run this before anything else
  // on the screen; whatever was drawn earlier would vanish. The rays then go on as thin white,
  // which lightens both gradient colours alike.
  VerticalGradient(cr, 0, 480, top, bottom);
  cairo_paint(cr);
  RaysPath(cr, cx, cy, 900, 24);
  Colour(cr, kWhite, 0.12);
  cairo_fill(cr);
}

// Gets its two-tone lettering by drawing the same word twice: yellow with outline and shadow, then
// orange through a clip that lets only the lower part show. Outline and shadow grow with the size,
// so at 96 they are 8.64 and 6.72.
void PaintLogo(cairo_t* cr, double cx, double cy, double size) {
  TextStyle t;
  t.size = size;
  t.outlineWidth = size * 0.09;
  t.fill = Hex(0xffe45c);
  t.shadow = size * 0.07;
  Text(cr, "QUILLBY", cx, cy, t);
  cairo_save(cr);
  // The clip starts a little below the centre line: with cy 112 and size 96 the orange begins at y
  // 116.8. It must stay between the save and the restore, or all later drawing would be cut to
  // this band.
  cairo_rectangle(cr, 0, cy + size * 0.05, 640, size);
  cairo_clip(cr);
  TextStyle lower = t;
  // Both copies need the same size and position for the letters to coincide. The second has no
  // outline or shadow, so it recolours the letter faces and leaves the first copy's outline
  // visible.
  lower.fill = Hex(0xff9a1f);
  lower.outlineWidth = 0;
  lower.shadow = 0;
  Text(cr, "QUILLBY", cx, cy, lower);
  cairo_restore(cr);
}

// Puts the cell's point (24, 32) at x, y whatever the scale. The translation comes before the
// scaling, so the offset has to be multiplied by hand: for 80, 330 at scale 2.2 the cell's origin
// lands at 27.2, 259.6.
void PaintCharacterAt(cairo_t* cr, int character, int row, int frame, double x, double y,
                      double scale) {
  cairo_save(cr);
  cairo_translate(cr, x - 24 * scale, y - 32 * scale);
  cairo_scale(cr, scale, scale);
  PaintCharacterCell(cr, character, row, frame);
  cairo_restore(cr);
}

void PaintBallAt(cairo_t* cr, double x, double y, double r) {
  const Rgb panels[3] = {Hex(0xffd23a), Hex(0x2f7fe0), kWhite};
  for (int i = 0; i < 3; ++i) {
    // Starting at the centre makes cairo join it to the start of the arc, and closing the path
    // returns there, giving a wedge of a third of the circle. The 0.4 radians tilt all three seams
    // equally.
    cairo_move_to(cr, x, y);
    cairo_arc(cr, x, y, r, i * 2 * M_PI / 3 + 0.4, (i + 1) * 2 * M_PI / 3 + 0.4);
    cairo_close_path(cr);
    Colour(cr, panels[i]);
    cairo_fill(cr);
  }
  // The rim goes on last to cover the outer edges of the wedges. Its width follows the radius, so
  // a ball of radius 26 gets a line of 3.12.
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  Colour(cr, kInk);
  cairo_set_line_width(cr, r * 0.12);
  cairo_stroke(cr);
}

// A grassy hill along the bottom for the characters to stand on.
void PaintGround(cairo_t* cr, double y) {
  cairo_move_to(cr, 0, y);
  // A curve reaches only three quarters of the way to control points set level like these, so the
  // crest is 19.5 above y, not 26. With y 400 it is at 380.5, which is why the gradient starts at
  // y - 20.
  cairo_curve_to(cr, 160, y - 26, 480, y - 26, 640, y);
  cairo_line_to(cr, 640, 480);
  cairo_line_to(cr, 0, 480);
  cairo_close_path(cr);
  VerticalGradient(cr, y - 20, 480, Hex(0x7ad65a), Hex(0x3c9a3a));
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// Paragraphs of plain text, a line per entry; entries starting with '#' are
// headings.
void PaintLines(cairo_t* cr, const std::vector<std::string>& lines, double x, double y,
                double step, double width) {
  TextStyle heading;
  heading.size = 17;
  heading.outlineWidth = 2.5;
  heading.fill = Hex(0xffe45c);
  TextStyle body;
  body.size = 14;
  body.outlineWidth = 0;
  body.bold = false;
  body.fill = kWhite;
  // An empty entry draws nothing but still advances y, so it serves as a blank line. Body text is
  // indented by 8 and its width cut by 8, which keeps the right limit at x + width for both
  // styles.
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '#')
      Text(cr, line.substr(1), x, y + 2, heading, Align::kLeft, width);
    else if (!line.empty())
      Text(cr, line, x + 8, y, body, Align::kLeft, width - 8);
    y += step;
  }
}

// The border is centred on the rectangle's edge and so reaches 1.5 pixels outside it. A caller
// filling a whole picture must leave that margin, as PaintPara does by starting at 2, 2.
void PaintDarkPanel(cairo_t* cr, double x, double y, double w, double h) {
  RoundRect(cr, x, y, w, h, 18);
  Colour(cr, Hex(0x1b1430), 0.72);
  cairo_fill_preserve(cr);
  Colour(cr, kWhite, 0.7);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void PaintScreenTitle(cairo_t* cr, const std::string& title, double y) {
  // The face is centred on x 320 and on y, the same point the title is centred on. The title's
  // limit of 310 leaves 15 pixels at each end of the 340 wide face.
  ButtonFace(cr, 150, y - 30, 340, 60, Hex(0xff8a4a), Hex(0xd8324a), 26, 4);
  TextStyle t;
  t.size = 34;
  t.outlineWidth = 4;
  t.fill = Hex(0xffe45c);
  Text(cr, title, 320, y, t, Align::kCentre, 310);
}

}  // namespace

void PaintLoading(cairo_t* cr) {
  PaintBallAt(cr, 28, 30, 18);
  TextStyle t;
  t.size = 30;
  t.outlineWidth = 3;
  Text(cr, "LOADING...", 56, 31, t, Align::kLeft, 236);
}

// The menu items stand in the middle from y 260 down, so that area stays a
// calm panel between the characters on the hill.
void PaintMenuBackground(cairo_t* cr) {
  PaintRays(cr, 320, 120, Hex(0x49b4ff), Hex(0xc4ecff));
  PaintGround(cr, 400);
  PaintLogo(cr, 320, 112, 96);
  TextStyle sub;
  sub.size = 22;
  sub.outlineWidth = 3;
  Text(cr, "ANIMAL VOLLEYBALL", 320, 192, sub);
  PaintBallAt(cr, 560, 60, 26);
  RoundRect(cr, 222, 248, 190, 226, 20);
  Colour(cr, Hex(0x1b1430), 0.3);
  cairo_fill(cr);
  PaintCharacterAt(cr, 0, 0, 0, 80, 330, 2.2);
  PaintCharacterAt(cr, 2, 4, 2, 170, 350, 2.0);
  PaintCharacterAt(cr, 1, 3, 1, 470, 350, 2.0);
  PaintCharacterAt(cr, 3, 1, 0, 560, 330, 2.2);
  TextStyle hint;
  hint.size = 12;
  hint.outlineWidth = 2;
  Text(cr, "F1: CREDITS", 632, 470, hint, Align::kRight);
}

void PaintMenuButtons(cairo_t* cr) {
  LabelLook look;
  look.top = Hex(0xffb347);
  look.bottom = Hex(0xe8552a);
  look.text.size = 21;
  look.text.outlineWidth = 2.5;
  LabelColumn(cr, 154, 47, {"1 PLAYER", "2 PLAYERS", "HELP", "OPTIONS", "QUIT"}, look);
}

void PaintLevelSelectBackground(cairo_t* cr) {
  PaintRays(cr, 320, 240, Hex(0x57c06a), Hex(0xd6f5a8));
  PaintScreenTitle(cr, "SELECT LEVEL", 56);
  PaintCharacterAt(cr, 4, 0, 0, 578, 400, 1.9);
  TextStyle hint;
  hint.size = 13;
  hint.outlineWidth = 2;
  Text(cr, "UP/DOWN: choose   Z: decide   X: back", 320, 462, hint);
}

void PaintLevelButtons(cairo_t* cr) {
  const struct { const char* name; const char* line; Rgb top, bottom; } levels[3] = {
      {"EASY", "3 STAGES - A GENTLE WARM-UP", Hex(0x8be36a), Hex(0x2f9b3c)},
      {"NORMAL", "3 STAGES - A REAL MATCH", Hex(0xffcf4a), Hex(0xe07a1a)},
      {"HARD", "4 STAGES - MEET THE KING", Hex(0xff7a6a), Hex(0xc21d3a)},
  };
  // The callback draws in the cell's own coordinates, so the same numbers serve each row and 177
  // is the middle of the 354 width. k also indexes levels, so the row count and the array must
  // change together.
  ForEachCell(cr, 1, 3, 354, 94, [&](cairo_t* c, int k) {
    ButtonFace(c, 4, 6, 346, 82, levels[k].top, levels[k].bottom, 28, 4);
    TextStyle name;
    name.size = 38;
    name.outlineWidth = 4;
    Text(c, levels[k].name, 177, 36, name);
    TextStyle line;
    line.size = 14;
    line.outlineWidth = 2;
    Text(c, levels[k].line, 177, 70, line, Align::kCentre, 320);
  });
}

void PaintHelp(cairo_t* cr) {
  PaintRays(cr, 320, 0, Hex(0x4aa8f0), Hex(0x2a5fb8));
  PaintScreenTitle(cr, "HOW TO PLAY", 40);
  PaintDarkPanel(cr, 16, 80, 608, 372);
  // Fourteen entries at a step of 25 put the last one at y 429, and the panel ends at 452, so
  // another entry would not fit. This column ends at x 312, clear of the second one starting at
  // 330.
  PaintLines(cr,
             {"#THE RULES", "Hit the ball over the net. A point", "goes to the other side when the",
              "ball lands on your floor. First to", "the win points takes the match.",
              "#SHOTS", "Smash: hit toward the net", "while in the air.",
              "Dash: hold a direction, then", "hit on the ground.", "#PAUSE AND JOYPADS",
              "Esc: pause the match.", "Stick or hat: move; buttons", "as set in OPTIONS."},
             32, 104, 25, 280);
  PaintLines(cr,
             {"#1 PLAYER",
              "LEFT / RIGHT arrows: move",
              "UP arrow: jump",
              "Z: hit    X: back",
              "#2 PLAYERS",
              "Left side:  D / G move,  R jump,",
              "Z hit,  X back",
              "Right side:  ; / ] move,",
              "@ (the key right of P) jump,",
              ", (comma) hit,  . (period) back",
              "", "Hold jump while deciding:", "a secret guest!"},
             330, 104, 25, 286);
  TextStyle hint;
  hint.size = 13;
  hint.outlineWidth = 2;
  Text(cr, "Esc / X: back to the title", 320, 466, hint);
}

void PaintCredits(cairo_t* cr) {
  PaintRays(cr, 320, 480, Hex(0x3b2f7a), Hex(0x8a5fd1));
  PaintLogo(cr, 320, 64, 64);
  PaintDarkPanel(cr, 70, 116, 500, 318);
  PaintLines(cr,
             {"#MADE BY", "The Quillby developers", "", "#BUILT WITH",
              "SDL2 and SDL2_ttf", "libpng and zlib", "libogg and libvorbis",
              "FFmpeg", "cairo", "DejaVu fonts", "", "Thank you for playing!"},
             100, 142, 24, 440);
  // Drawn after the panel and the text so that the characters stand in front of them.
  PaintCharacterAt(cr, 0, 4, 2, 470, 250, 1.6);
  PaintCharacterAt(cr, 2, 1, 0, 530, 370, 1.6);
  TextStyle hint;
  hint.size = 13;
  hint.outlineWidth = 2;
  Text(cr, "Esc / X: back to the title", 320, 462, hint);
}

void PaintPlayerSelectBackground(cairo_t* cr) {
  PaintRays(cr, 320, 250, Hex(0xff9a5a), Hex(0xffd78a));
  PaintScreenTitle(cr, "CHOOSE YOUR PLAYER", 48);
  // A spotlight pad under each of the four slots.
  for (int j = 0; j < 4; ++j) {
    const double x = 135 + 130 * j;
    // A unit circle under an uneven scale becomes an ellipse 112 wide and 26 high. Restoring the
    // matrix does not discard the path, so the ink is applied unscaled and the outline keeps an
    // even thickness; inked before the restore, it would be stretched sideways.
    cairo_save(cr);
    cairo_translate(cr, x, 316);
    cairo_scale(cr, 56, 13);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    FillInked(cr, Hex(0xfff3c4), 3);
  }
}

// Under the slots: each character's strengths, in columns under its slot.
void PaintPara(cairo_t* cr) {
  PaintDarkPanel(cr, 2, 2, 496, 136);
  const struct { const char* name; int speed, jump, power; } stats[4] = {
      {"MOUSE", 5, 3, 2}, {"DOG", 3, 3, 4}, {"CAT", 3, 5, 2}, {"BEAR", 2, 3, 5}};
  TextStyle name;
  name.size = 17;
  name.outlineWidth = 2.5;
  name.fill = Hex(0xffe45c);
  TextStyle label;
  label.size = 10;
  label.outlineWidth = 0;
  label.fill = Hex(0xd8cff0);
  for (int j = 0; j < 4; ++j) {
    // The 130 spacing matches the pads in PaintPlayerSelectBackground, whose centres start at 135
    // instead of 65, so the columns line up when this picture is placed at x 70.
    const double cx = 65 + 130 * j;
    Text(cr, stats[j].name, cx, 22, name);
    // The order here must match the labels below, since r picks from both.
    const int values[3] = {stats[j].speed, stats[j].jump, stats[j].power};
    const char* labels[3] = {"SPEED", "JUMP", "POWER"};
    for (int r = 0; r < 3; ++r) {
      const double y = 48 + 20 * r;
      Text(cr, labels[r], cx - 57, y, label, Align::kLeft);
      for (int p = 0; p < 5; ++p) {
        // Five dots, 9 apart, run from cx - 3 to cx + 33, and the first values[r] of them are lit.
        // DOG's power of 4 gives four orange dots and one dark; a value above 5 would look the
        // same as 5.
        cairo_arc(cr, cx - 3 + 9 * p, y, 3.5, 0, 2 * M_PI);
        FillInked(cr, p < values[r] ? Hex(0xffb347) : Hex(0x4a3f6a), 1.2);
      }
    }
  }
  TextStyle hint;
  hint.size = 12;
  hint.outlineWidth = 0;
  hint.fill = kWhite;
  // The same panel serves both selects, so it names each player's own keys
  // rather than the arrows, which only the one-player select reads.
  Text(cr, "MOVE KEYS: choose     HIT: decide     Esc: back", 250, 121, hint, Align::kCentre, 470);
}
