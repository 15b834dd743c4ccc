// The five characters: one parametric cartoon animal painted in every pose of
// its sheet, and large in the VS portraits.
#include <cmath>

#include "tools/datagen/datagen.h"

using namespace paint;

namespace {

enum class Head { kMouse, kDog, kCat, kBear, kLion };

struct Species {
  const char* name;
  Head head;
  Rgb fur, furShade, muzzle, shirt, shirtShade, trim, shoe;
  double headR;  // head radius in cell pixels
  double bodyW;  // half width of the body
};

const Species kSpecies[5] = {
    {"MOUSE", Head::kMouse, Hex(0xb9bfd0), Hex(0x8d93a8), Hex(0xeef0f6), Hex(0xe8413c),
     Hex(0xb32a2a), Hex(0xffffff), Hex(0x3b79d8), 12.5, 8.5},
    {"DOG", Head::kDog, Hex(0xe3ad6d), Hex(0xb97f44), Hex(0xfbe9cf), Hex(0x2f8fe0), Hex(0x1d62a8),
     Hex(0xffe14d), Hex(0xe8413c), 13.0, 9.5},
    {"CAT", Head::kCat, Hex(0xf6a542), Hex(0xcf7a22), Hex(0xfff1dc), Hex(0x35b25a), Hex(0x227a3c),
     Hex(0xffffff), Hex(0x7b4fd0), 12.5, 9.0},
    {"BEAR", Head::kBear, Hex(0xa56b3d), Hex(0x7a4a27), Hex(0xe8c597), Hex(0xffc425),
     Hex(0xd08c12), Hex(0x2d5fd0), Hex(0x35b25a), 13.5, 11.5},
    {"KING LEO", Head::kLion, Hex(0xf3c24f), Hex(0xcf9630), Hex(0xfff0c8), Hex(0x8a3fd1),
     Hex(0x5c2594), Hex(0xffd23c), Hex(0x3a2a55), 12.5, 12.0},
};

constexpr Rgb kPink = Hex(0xf58fa6);
constexpr Rgb kGold = Hex(0xffcf2e);

// One body pose, in the 48x64 cell of a character facing right. Arm angles are
// measured from hanging straight down, positive toward the facing side.
struct Pose {
  double shiftX = 0, bob = 0;  // whole figure sideways; upper body down
  double lean = 0;             // radians, forward positive, about the hips
  double frontLeg = 0.12, backLeg = -0.12;
  double frontArm = 0.3, backArm = -0.3;
  double fist = 3.3;  // hand radius
  int swoosh = -1;    // swing phase 0..3 for the hit arc, -1 none
  int dash = -1;      // dash phase 0..3 for speed lines and dust, -1 none
  bool grin = false;
  bool squint = false;
};

struct Frame {
  double hipX, hipY;  // the hips; the upper body turns about them
  double ink;         // outline width
};

double Sin(double a) { return std::sin(a); }
double Cos(double a) { return std::cos(a); }

// ---- Limbs and body ------------------------------------------------------------

void PaintLeg(cairo_t* cr, const Species& s, const Frame& f, double angle, double dx,
              bool back) {
  const double x0 = f.hipX + dx, y0 = f.hipY;
  const double fx = x0 + 10.5 * Sin(angle), fy = y0 + 10.5 * Cos(angle);
  InkedLine(cr, x0, y0, fx, fy, back ? s.furShade : s.fur, 4.6, f.ink * 0.8);
  cairo_save(cr);
  cairo_translate(cr, fx + 1.6, fy + 0.8);
  cairo_rotate(cr, angle * 0.5);
  cairo_scale(cr, 4.6, 2.8);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  FillInked(cr, back ? Mix(s.shoe, kInk, 0.25) : s.shoe, f.ink);
}

void PaintArm(cairo_t* cr, const Species& s, const Frame& f, const Pose& p, double angle,
              bool back) {
  const double sx = f.hipX + (back ? -2.0 : 2.0), sy = f.hipY - 13;
  const double hx = sx + 10 * Sin(angle), hy = sy + 10 * Cos(angle);
  InkedLine(cr, sx, sy, hx, hy, back ? s.furShade : s.fur, 3.8, f.ink * 0.8);
  cairo_arc(cr, hx, hy, p.fist, 0, 2 * M_PI);
  FillInked(cr, back ? s.furShade : s.fur, f.ink);
}

void PaintTail(cairo_t* cr, const Species& s, const Frame& f, const Pose& p) {
  const double x = f.hipX - 8, y = f.hipY - 4;
  const double wag = (p.dash >= 0) ? 5 : 2 * Sin(p.bob * 2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x, y);
  double width = 3.0;
  Rgb colour = s.fur;
  switch (s.head) {
    case Head::kMouse:
      cairo_curve_to(cr, x - 10, y + 6, x - 6, y - 12, x - 15 + wag, y - 14);
      colour = kPink;
      width = 1.6;
      break;
    case Head::kCat:
      cairo_curve_to(cr, x - 10, y, x - 4, y - 16, x - 12 + wag, y - 22);
      break;
    case Head::kDog:
      cairo_curve_to(cr, x - 5, y - 2, x - 7, y - 8, x - 9 + wag, y - 12);
      break;
    case Head::kLion:
      cairo_curve_to(cr, x - 10, y + 4, x - 8, y - 10, x - 13 + wag, y - 14);
      width = 2.2;
      break;
    case Head::kBear:
      cairo_arc(cr, x + 1, y + 1, 3.5, 0, 2 * M_PI);
      FillInked(cr, s.fur, f.ink);
      return;
  }
  Colour(cr, kInk);
  cairo_set_line_width(cr, width + 2 * f.ink * 0.8);
  cairo_stroke_preserve(cr);
  Colour(cr, colour);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  if (s.head == Head::kLion) {
    cairo_arc(cr, x - 13 + wag, y - 15, 3.2, 0, 2 * M_PI);
    FillInked(cr, Hex(0xb5521f), f.ink);
  }
}

void PaintCape(cairo_t* cr, const Species& s, const Frame& f, const Pose& p) {
  const double sx = f.hipX, sy = f.hipY - 15;
  const double flow = (p.dash >= 0) ? 8 : 0;
  cairo_move_to(cr, sx + 5, sy);
  cairo_curve_to(cr, sx - 6, sy + 2, sx - 14 - flow, sy + 14, sx - 15 - flow, sy + 26);
  cairo_line_to(cr, sx - 1 - flow * 0.4, sy + 24);
  cairo_close_path(cr);
  FillInked(cr, Hex(0xd2344a), f.ink);
  (void)s;
}

void PaintBody(cairo_t* cr, const Species& s, const Frame& f) {
  const double cx = f.hipX, cy = f.hipY - 8;
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s.bodyW, 10);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
  VerticalGradient(cr, cy - 10, cy + 10, s.shirt, s.shirtShade);
  cairo_fill_preserve(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, f.ink);
  cairo_stroke(cr);
  // A stripe across the jersey and a collar, in the team's trim colour.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, s.bodyW, 10);
  cairo_arc(cr, 0, 0, 0.94, 0, 2 * M_PI);
  cairo_restore(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, cx - 20, cy + 1, 40, 2.6);
  Colour(cr, s.trim);
  cairo_fill(cr);
  cairo_reset_clip(cr);
}

// ---- Heads ------------------------------------------------------------------------

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double turn = 0) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, turn);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_restore(cr);
}

void PaintEarsBehind(cairo_t* cr, const Species& s, double cx, double cy, double ink) {
  const double r = s.headR;
  switch (s.head) {
    case Head::kMouse:
      for (double dx : {-0.75, 0.25}) {
        cairo_arc(cr, cx + dx * r, cy - 0.85 * r, 0.62 * r, 0, 2 * M_PI);
        FillInked(cr, s.fur, ink);
        cairo_arc(cr, cx + dx * r, cy - 0.85 * r, 0.38 * r, 0, 2 * M_PI);
        FillInked(cr, kPink, 0);
      }
      break;
    case Head::kCat:
      for (double dx : {-0.62, 0.38}) {
        const double bx = cx + dx * r, by = cy - 0.55 * r;
        cairo_move_to(cr, bx - 0.42 * r, by);
        cairo_line_to(cr, bx + 0.02 * r, by - 0.85 * r);
        cairo_line_to(cr, bx + 0.44 * r, by + 0.05 * r);
        cairo_close_path(cr);
        FillInked(cr, s.fur, ink);
        cairo_move_to(cr, bx - 0.22 * r, by - 0.05 * r);
        cairo_line_to(cr, bx + 0.02 * r, by - 0.55 * r);
        cairo_line_to(cr, bx + 0.24 * r, by);
        cairo_close_path(cr);
        FillInked(cr, kPink, 0);
      }
      break;
    case Head::kBear:
    case Head::kLion:
      for (double dx : {-0.68, 0.32}) {
        cairo_arc(cr, cx + dx * r, cy - 0.78 * r, 0.36 * r, 0, 2 * M_PI);
        FillInked(cr, s.fur, ink);
        cairo_arc(cr, cx + dx * r, cy - 0.78 * r, 0.18 * r, 0, 2 * M_PI);
        FillInked(cr, s.furShade, 0);
      }
      break;
    case Head::kDog:
      break;
  }
}

void PaintMane(cairo_t* cr, double cx, double cy, double r, double ink) {
  StarPath(cr, cx - 1, cy + 1, r * 1.45, r * 1.18, 11, 0.1);
  FillInked(cr, Hex(0xc8601f), ink);
  StarPath(cr, cx - 1, cy + 1, r * 1.22, r * 1.02, 11, 0.38);
  FillInked(cr, Hex(0xe98a2c), 0);
}

void PaintCrown(cairo_t* cr, double cx, double top, double ink) {
  const double w = 15, h = 8;
  cairo_move_to(cr, cx - w / 2, top + h);
  cairo_line_to(cr, cx - w / 2 - 1, top + 1);
  cairo_line_to(cr, cx - w / 4, top + 4.5);
  cairo_line_to(cr, cx, top - 1);
  cairo_line_to(cr, cx + w / 4, top + 4.5);
  cairo_line_to(cr, cx + w / 2 + 1, top + 1);
  cairo_line_to(cr, cx + w / 2, top + h);
  cairo_close_path(cr);
  FillInked(cr, kGold, ink);
  cairo_arc(cr, cx, top + 5.5, 1.5, 0, 2 * M_PI);
  FillInked(cr, Hex(0xe8413c), ink * 0.5);
}

void PaintDogEar(cairo_t* cr, const Species& s, double cx, double cy, double ink, double flap) {
  const double r = s.headR;
  cairo_move_to(cr, cx - 0.45 * r, cy - 0.85 * r);
  cairo_curve_to(cr, cx - 1.05 * r, cy - 0.8 * r, cx - 1.15 * r - flap, cy + 0.2 * r,
                 cx - 0.75 * r - flap, cy + 0.5 * r);
  cairo_curve_to(cr, cx - 0.45 * r, cy + 0.55 * r, cx - 0.25 * r, cy - 0.2 * r,
                 cx - 0.05 * r, cy - 0.75 * r);
  cairo_close_path(cr);
  FillInked(cr, Hex(0x7a4a27), ink);
}

void PaintEye(cairo_t* cr, double x, double y, double r, bool squint, double ink) {
  if (squint) {
    cairo_move_to(cr, x - r * 0.14, y + r * 0.02);
    cairo_line_to(cr, x, y - r * 0.1);
    cairo_line_to(cr, x + r * 0.14, y + r * 0.02);
    Colour(cr, kInk);
    cairo_set_line_width(cr, ink * 1.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    return;
  }
  Ellipse(cr, x, y, r * 0.12, r * 0.17);
  Colour(cr, kInk);
  cairo_fill(cr);
  cairo_arc(cr, x + r * 0.04, y - r * 0.07, r * 0.05, 0, 2 * M_PI);
  Colour(cr, kWhite);
  cairo_fill(cr);
}

void PaintWhiskers(cairo_t* cr, double x, double y, double r, double ink) {
  Colour(cr, kInk);
  cairo_set_line_width(cr, ink * 0.5);
  for (double dy : {-0.08, 0.06}) {
    cairo_move_to(cr, x, y + dy * r);
    cairo_line_to(cr, x + 0.55 * r, y + dy * r * 2.2);
  }
  cairo_stroke(cr);
}

// The face looks toward +x: muzzle, nose, eyes, mouth and cheek.
void PaintFace(cairo_t* cr, const Species& s, const Pose& p, double cx, double cy, double ink) {
  const double r = s.headR;
  const bool longSnout = s.head == Head::kMouse || s.head == Head::kDog;
  const double mx = cx + (longSnout ? 0.62 : 0.5) * r, my = cy + 0.34 * r;
  Ellipse(cr, mx, my, (longSnout ? 0.55 : 0.45) * r, 0.36 * r);
  FillInked(cr, s.muzzle, ink * 0.8);
  const double nx = mx + (longSnout ? 0.5 : 0.36) * r, ny = my - 0.16 * r;
  Ellipse(cr, nx, ny, 0.15 * r, 0.12 * r);
  FillInked(cr, s.head == Head::kMouse || s.head == Head::kCat ? kPink : kInk, ink * 0.6);
  // Mouth: a smile, or a wide open grin for the bold poses.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (p.grin) {
    cairo_move_to(cr, mx - 0.22 * r, my + 0.02 * r);
    cairo_curve_to(cr, mx - 0.1 * r, my + 0.38 * r, mx + 0.3 * r, my + 0.36 * r, mx + 0.34 * r,
                   my + 0.02 * r);
    cairo_close_path(cr);
    FillInked(cr, Hex(0xc0334a), ink * 0.6);
  } else {
    cairo_move_to(cr, mx - 0.12 * r, my + 0.1 * r);
    cairo_curve_to(cr, mx, my + 0.25 * r, mx + 0.2 * r, my + 0.22 * r, mx + 0.26 * r,
                   my + 0.06 * r);
    Colour(cr, kInk);
    cairo_set_line_width(cr, ink * 0.7);
    cairo_stroke(cr);
  }
  PaintEye(cr, cx + 0.06 * r, cy - 0.12 * r, r, p.squint, ink);
  PaintEye(cr, cx + 0.6 * r, cy - 0.14 * r, r, p.squint, ink);
  Ellipse(cr, cx - 0.12 * r, cy + 0.3 * r, 0.16 * r, 0.1 * r);
  Colour(cr, kPink, 0.8);
  cairo_fill(cr);
  if (s.head == Head::kCat || s.head == Head::kMouse) PaintWhiskers(cr, nx - 0.1 * r, ny + 0.1 * r, r, ink);
}

void PaintCatStripes(cairo_t* cr, const Species& s, double cx, double cy, double ink) {
  const double r = s.headR;
  Colour(cr, s.furShade);
  cairo_set_line_width(cr, ink * 1.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double dx : {-0.25, 0.0, 0.25}) {
    cairo_move_to(cr, cx + dx * r, cy - 0.95 * r);
    cairo_line_to(cr, cx + dx * r * 1.1, cy - 0.62 * r);
  }
  cairo_stroke(cr);
}

void PaintHead(cairo_t* cr, const Species& s, const Pose& p, double cx, double cy, double ink) {
  const double r = s.headR;
  if (s.head == Head::kLion) PaintMane(cr, cx, cy, r, ink);
  PaintEarsBehind(cr, s, cx, cy, ink);
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  cairo_pattern_t* shade = cairo_pattern_create_radial(cx + 0.3 * r, cy - 0.4 * r, r * 0.2, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(shade, 0, s.fur.r, s.fur.g, s.fur.b);
  const Rgb rim = Mix(s.fur, s.furShade, 0.55);
  cairo_pattern_add_color_stop_rgb(shade, 1, rim.r, rim.g, rim.b);
  cairo_set_source(cr, shade);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(shade);
  Colour(cr, kInk);
  cairo_set_line_width(cr, ink);
  cairo_stroke(cr);
  if (s.head == Head::kCat) PaintCatStripes(cr, s, cx, cy, ink);
  PaintFace(cr, s, p, cx, cy, ink);
  if (s.head == Head::kDog) PaintDogEar(cr, s, cx, cy, ink, p.dash >= 0 ? 2.5 : 0);
  if (s.head == Head::kLion) PaintCrown(cr, cx - 1, cy - r - 7.5, ink);
}

// ---- Motion marks -----------------------------------------------------------------

// The arc of the swing in front of the body: under the arm as it comes through,
// wide at the strike.
void PaintSwoosh(cairo_t* cr, const Frame& f, int phase) {
  if (phase < 1 || phase > 2) return;
  const double sx = f.hipX + 2, sy = f.hipY - 13;
  const double from = phase == 1 ? 2.2 : 0.75, to = phase == 1 ? 0.6 : -0.75;
  const double radius = phase == 1 ? 13.5 : 16.5;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < 2; ++i) {
    cairo_new_path(cr);
    cairo_arc_negative(cr, sx, sy, radius - 3 * i, from - 0.2 * i, to);
    Colour(cr, kWhite, 0.95 - 0.35 * i);
    cairo_set_line_width(cr, 2.8 - 1.2 * i);
    cairo_stroke(cr);
  }
}

void PaintImpactStar(cairo_t* cr, const Frame& f, double angle, double ink) {
  const double sx = f.hipX + 2, sy = f.hipY - 13;
  const double hx = sx + 14.5 * Sin(angle), hy = sy + 14.5 * Cos(angle);
  StarPath(cr, hx, hy, 6.5, 2.8, 5, 0.3);
  Colour(cr, Hex(0xfff36b));
  cairo_fill_preserve(cr);
  Colour(cr, Hex(0xff8a1f));
  cairo_set_line_width(cr, ink * 0.8);
  cairo_stroke(cr);
}

void PaintSpeedLines(cairo_t* cr, const Frame& f, int phase) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  const double ys[3] = {f.hipY - 30, f.hipY - 16, f.hipY - 4};
  for (int i = 0; i < 3; ++i) {
    const double x0 = 1 + ((phase + i) % 4) * 1.5, len = 9 - ((phase + 2 * i) % 3) * 2;
    cairo_move_to(cr, x0, ys[i] + (phase % 2));
    cairo_line_to(cr, x0 + len, ys[i] + (phase % 2));
    Colour(cr, kInk, 0.55);
    cairo_set_line_width(cr, 2.4);
    cairo_stroke_preserve(cr);
    Colour(cr, kWhite);
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
  }
  // A puff of dust kicked up behind the feet.
  const double r = 2.2 + 0.6 * phase;
  cairo_arc(cr, 10 - phase, 60 - 0.5 * phase, r, 0, 2 * M_PI);
  cairo_arc(cr, 6 - phase, 61, r * 0.7, 0, 2 * M_PI);
  Colour(cr, Hex(0xe6dccb), 0.9 - 0.15 * phase);
  cairo_fill(cr);
}

// ---- Whole figure ----------------------------------------------------------------

void PaintFigure(cairo_t* cr, const Species& s, const Pose& p, double ink) {
  Frame f{24 + p.shiftX, 50, ink};
  const bool lion = s.head == Head::kLion;
  if (p.dash >= 0) PaintSpeedLines(cr, f, p.dash);
  PaintLeg(cr, s, f, p.backLeg, -3, true);
  // The upper body turns about the hips and dips by bob.
  cairo_save(cr);
  cairo_translate(cr, f.hipX, f.hipY);
  cairo_rotate(cr, p.lean);
  cairo_translate(cr, -f.hipX, -f.hipY + p.bob);
  if (lion) PaintCape(cr, s, f, p);
  PaintArm(cr, s, f, p, p.backArm, true);
  PaintTail(cr, s, f, p);
  cairo_restore(cr);
  PaintLeg(cr, s, f, p.frontLeg, 3, false);
  cairo_save(cr);
  cairo_translate(cr, f.hipX, f.hipY);
  cairo_rotate(cr, p.lean);
  cairo_translate(cr, -f.hipX, -f.hipY + p.bob);
  PaintBody(cr, s, f);
  const double headY = lion ? 21.5 : 20.5;
  PaintHead(cr, s, p, f.hipX + 1.5, headY + (s.headR < 13 ? 0.5 : 0), ink);
  PaintSwoosh(cr, f, p.swoosh);
  PaintArm(cr, s, f, p, p.frontArm, false);
  if (p.swoosh == 2) PaintImpactStar(cr, f, p.frontArm, ink);
  cairo_restore(cr);
}

// ---- The poses of each sheet row ---------------------------------------------------

Pose IdlePose(int k) {
  Pose p;
  const double bobs[4] = {0, 0.6, 1.0, 0.6};
  p.bob = bobs[k];
  p.frontArm = 0.35 + 0.08 * (k % 2);
  p.backArm = -0.35 - 0.05 * (k % 2);
  return p;
}

Pose WalkPose(int k) {
  Pose p;
  const double legs[4] = {0.55, 0.1, -0.55, -0.1};
  const double bobs[4] = {0.4, -0.8, 0.4, -0.8};
  p.frontLeg = legs[k];
  p.backLeg = -legs[k];
  p.frontArm = -0.9 * legs[k] + 0.15;
  p.backArm = 0.9 * legs[k] - 0.15;
  p.bob = bobs[k];
  p.lean = 0.07;
  return p;
}

// Wind up behind, swing through low, strike forward and up, follow through high.
Pose HitPose(int k) {
  Pose p;
  const double arm[4] = {-1.9, 1.1, 2.0, 2.65};
  const double back[4] = {0.9, -0.7, -1.2, -1.0};
  const double lean[4] = {-0.14, 0.04, 0.16, 0.1};
  const double bob[4] = {1.6, 0.6, -0.6, -0.4};
  const double front[4] = {0.3, 0.35, 0.42, 0.3};
  const double backLeg[4] = {-0.3, -0.35, -0.45, -0.3};
  p.frontArm = arm[k];
  p.backArm = back[k];
  p.lean = lean[k];
  p.bob = bob[k];
  p.frontLeg = front[k];
  p.backLeg = backLeg[k];
  p.fist = 4.0;
  p.swoosh = k;
  p.grin = k >= 1;
  p.squint = k == 0;
  return p;
}

Pose DashPose(int k) {
  Pose p;
  const double front[4] = {1.0, 0.75, 1.05, 0.8};
  const double back[4] = {-1.05, -0.8, -1.1, -0.85};
  p.shiftX = -5;
  p.lean = 0.42;
  p.bob = (k % 2) ? 0.8 : 0;
  p.frontLeg = front[k];
  p.backLeg = back[k];
  p.frontArm = -1.25 + 0.1 * (k % 2);
  p.backArm = -1.6 - 0.1 * (k % 2);
  p.dash = k;
  p.grin = true;
  return p;
}

Pose RowPose(int row, int k) {
  switch (row / 2) {
    case 0: return IdlePose(k);
    case 1: return WalkPose(k);
    case 2: return HitPose(k);
    default: return DashPose(k);
  }
}

// The portrait's stance: one fist up, ready to play.
Pose PortraitPose() {
  Pose p;
  p.frontArm = 1.45;
  p.backArm = -0.9;
  p.frontLeg = 0.28;
  p.backLeg = -0.28;
  p.lean = 0.04;
  p.fist = 3.8;
  p.grin = true;
  return p;
}

// Rows of odd number face left: the right-facing pose, mirrored in the cell.
void PaintFacing(cairo_t* cr, bool left, double width, const std::function<void()>& paint) {
  cairo_save(cr);
  if (left) {
    cairo_translate(cr, width, 0);
    cairo_scale(cr, -1, 1);
  }
  paint();
  cairo_restore(cr);
}

constexpr double kCellInk = 1.3;

// ---- Portraits ----------------------------------------------------------------------

void PaintPortraitCard(cairo_t* cr, const Species& s) {
  RoundRect(cr, 16, 46, 208, 250, 22);
  cairo_pattern_t* g = cairo_pattern_create_radial(120, 150, 10, 120, 170, 190);
  const Rgb light = Mix(s.shirt, kWhite, 0.55);
  cairo_pattern_add_color_stop_rgb(g, 0, light.r, light.g, light.b);
  cairo_pattern_add_color_stop_rgb(g, 1, s.shirtShade.r, s.shirtShade.g, s.shirtShade.b);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  cairo_clip_preserve(cr);
  // Sun rays from behind the character's head.
  RaysPath(cr, 120, 130, 320, 16);
  Colour(cr, kWhite, 0.16);
  cairo_fill(cr);
  cairo_restore(cr);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 5);
  cairo_stroke(cr);
}

void PaintNameRibbon(cairo_t* cr, const Species& s) {
  cairo_move_to(cr, 6, 262);
  cairo_line_to(cr, 234, 256);
  cairo_line_to(cr, 230, 298);
  cairo_line_to(cr, 10, 304);
  cairo_close_path(cr);
  FillInked(cr, kInk, 0);
  cairo_move_to(cr, 10, 265);
  cairo_line_to(cr, 230, 259);
  cairo_line_to(cr, 227, 295);
  cairo_line_to(cr, 13, 301);
  cairo_close_path(cr);
  FillInked(cr, s.shirtShade, 0);
  TextStyle t;
  t.size = 30;
  t.outlineWidth = 3.5;
  t.fill = s.head == Head::kLion ? kGold : kWhite;
  cairo_save(cr);
  cairo_translate(cr, 120, 280);
  cairo_rotate(cr, -0.027);
  Text(cr, s.name, 0, 0, t, Align::kCentre, 200);
  cairo_restore(cr);
}

void PaintPortrait(cairo_t* cr, int character, bool facingLeft) {
  const Species& s = kSpecies[character];
  PaintFacing(cr, facingLeft, 240, [&] {
    PaintPortraitCard(cr, s);
    cairo_save(cr);
    cairo_translate(cr, 8, 0);
    cairo_scale(cr, 4.6, 4.6);
    PaintFigure(cr, s, PortraitPose(), 0.72);
    cairo_restore(cr);
  });
  PaintNameRibbon(cr, s);
}

}  // namespace

void PaintCharacterCell(cairo_t* cr, int character, int row, int frame) {
  const Species& s = kSpecies[character];
  PaintFacing(cr, row % 2 == 1, 48, [&] { PaintFigure(cr, s, RowPose(row, frame), kCellInk); });
}

void PaintCharacterSheet(cairo_t* cr, int character) {
  ForEachCell(cr, 4, 8, 48, 64,
              [&](cairo_t* c, int k) { PaintCharacterCell(c, character, k / 4, k % 4); });
}

void PaintPortraits(cairo_t* cr) {
  ForEachCell(cr, 5, 2, 240, 310, [](cairo_t* c, int k) { PaintPortrait(c, k % 5, k >= 5); });
}

namespace {

// Corner brackets around the cell, on the given sides, pulled in by inset.
void PaintBrackets(cairo_t* cr, bool left, bool right, double inset, Rgb colour) {
  const double x0 = 2 + inset, x1 = 46 - inset, y0 = 2 + inset, y1 = 62 - inset, arm = 11;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  for (int side = 0; side < 2; ++side) {
    if ((side == 0 && !left) || (side == 1 && !right)) continue;
    const double x = side ? x1 : x0, dx = side ? -arm : arm;
    cairo_move_to(cr, x + dx, y0);
    cairo_line_to(cr, x, y0);
    cairo_line_to(cr, x, y0 + arm);
    cairo_move_to(cr, x + dx, y1);
    cairo_line_to(cr, x, y1);
    cairo_line_to(cr, x, y1 - arm);
  }
  Colour(cr, kInk);
  cairo_set_line_width(cr, 4.2);
  cairo_stroke_preserve(cr);
  Colour(cr, colour);
  cairo_set_line_width(cr, 2.2);
  cairo_stroke(cr);
}

void PaintTag(cairo_t* cr, const char* text, double x, Rgb colour) {
  RoundRect(cr, x, 1, 17, 10, 4);
  FillInked(cr, colour, 1.2);
  TextStyle t;
  t.size = 8;
  t.outlineWidth = 0;
  Text(cr, text, x + 8.5, 6, t);
}

// A tall bracket down one whole side of the cell with short arms top and
// bottom: the two-player cursor of a player who has decided.
void PaintReadyBracket(cairo_t* cr, bool left, Rgb colour) {
  const double x = left ? 3 : 45, dx = left ? 14 : -14, y0 = 13, y1 = 61;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, x + dx, y0);
  cairo_line_to(cr, x, y0);
  cairo_line_to(cr, x, y1);
  cairo_line_to(cr, x + dx, y1);
  Colour(cr, kInk);
  cairo_set_line_width(cr, 6);
  cairo_stroke_preserve(cr);
  Colour(cr, colour);
  cairo_set_line_width(cr, 3.6);
  cairo_stroke(cr);
}

}  // namespace

// Row 0: the one-player cursor; row 1: the left player's, on the cell's left
// side; row 2: the right player's, on its right side, so both show on one slot.
// The second cell of each row is the other blink phase. A two-player cursor
// shows its first cell alone once that player has decided, so that cell is a
// heavy bracket and the second only the player's tag: a choosing player's
// bracket flashes on and off, a decided player's stands still.
void PaintCursors(cairo_t* cr) {
  ForEachCell(cr, 2, 3, 48, 64, [](cairo_t* c, int k) {
    const int row = k / 2;
    const bool blink = k % 2 == 1;
    if (row == 0) {
      PaintBrackets(c, true, true, blink ? 1.5 : 0, blink ? Hex(0xfff3a0) : Hex(0xffd23a));
      return;
    }
    const Rgb colour = row == 1 ? Hex(0xff4a4a) : Hex(0x3a8cff);
    if (!blink) PaintReadyBracket(c, row == 1, colour);
    PaintTag(c, row == 1 ? "1P" : "2P", row == 1 ? 3 : 28, colour);
  });
}
