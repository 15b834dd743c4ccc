// The data-tree generator's shared declarations: one entry point per kind of
// data, and the painting kit every picture of the game is made with.
#pragma once
#include <cairo.h>

#include <functional>
#include <string>
#include <vector>

// Each writes its files under datDir (the game folder's dat/), creating folders.
void GenerateImages(const std::string& datDir);
void GenerateSounds(const std::string& datDir);
void GenerateMusic(const std::string& datDir);
void GenerateMovies(const std::string& datDir);
void GenerateIcon(const std::string& datDir);  // the desktop icon, beside dat/

// Paints a few of the game's screens from the pictures already under datDir,
// laid out as the game draws them, into outDir (for looking at the art).
void ComposeScreens(const std::string& datDir, const std::string& outDir);

// Paints one animation cell of a character into the 48x64 box at the origin
// (scale the context for other sizes): character 0 mouse, 1 dog, 2 cat, 3 bear,
// 4 boss; row 0 to 7 and frame 0 to 3 as on the character sheets.
void PaintCharacterCell(cairo_t* cr, int character, int row, int frame);

namespace paint {

struct Rgb {
  double r, g, b;
};
constexpr Rgb Hex(unsigned v) {
  return {((v >> 16) & 0xff) / 255.0, ((v >> 8) & 0xff) / 255.0, (v & 0xff) / 255.0};
}
constexpr Rgb kInk = Hex(0x241b33);  // the dark outline of every shape
constexpr Rgb kWhite = Hex(0xffffff);
Rgb Mix(Rgb a, Rgb b, double t);  // a at t = 0, b at t = 1

void Colour(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Fills the current path with fill and outlines it in ink; the path is consumed.
void FillInked(cairo_t* cr, Rgb fill, double inkWidth);
// A thick round-capped stroke with an ink rim, for limbs and tails.
void InkedLine(cairo_t* cr, double x0, double y0, double x1, double y1, Rgb c, double width,
               double inkWidth);
void VerticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);
// count rays from (cx, cy) out to radius, each half the angle between two rays.
void RaysPath(cairo_t* cr, double cx, double cy, double radius, int count);
// A star path of n points centred at (cx, cy).
void StarPath(cairo_t* cr, double cx, double cy, double rOuter, double rInner, int n,
              double turn);

enum class Align { kLeft, kCentre, kRight };
struct TextStyle {
  double size = 24;
  Rgb fill = kWhite;
  Rgb outline = kInk;
  double outlineWidth = 3;  // 0 for none
  bool bold = true;
  double shadow = 0;  // drop-shadow offset in pixels, 0 for none
};
// One line of text whose capital letters are vertically centred on y; x is its
// left edge, centre or right edge by align. Shrinks to maxWidth when given.
void Text(cairo_t* cr, const std::string& text, double x, double y, const TextStyle& style,
          Align align = Align::kCentre, double maxWidth = 0);
double TextWidth(cairo_t* cr, const std::string& text, const TextStyle& style);

// Runs paintCell once per cell of an across x down grid, with the context
// moved to the cell's top-left corner and clipped to it; k counts row by row.
void ForEachCell(cairo_t* cr, int across, int down, int cellW, int cellH,
                 const std::function<void(cairo_t*, int k)>& paintCell);
// A glossy rounded button face with an ink rim, filling the given box.
void ButtonFace(cairo_t* cr, double x, double y, double w, double h, Rgb top, Rgb bottom,
                double radius, double inkWidth = 3);
// Cells of labels, one per cell down a single column, each on a button face.
struct LabelLook {
  Rgb top, bottom;
  TextStyle text;
  Align align = Align::kCentre;
  double inset = 3;     // gap between the cell edge and the button face
  double textPad = 14;  // gap between the face's edge and left or right text
};
void LabelColumn(cairo_t* cr, int cellW, int cellH, const std::vector<std::string>& labels,
                 const LabelLook& look);

}  // namespace paint

// ---- The painters: one per picture, each filling the whole image it is given ----
// Characters (art_characters.cpp): sheets by index 0 mouse, 1 dog, 2 cat,
// 3 bear, 4 boss; the VS portraits; the select cursors.
void PaintCharacterSheet(cairo_t* cr, int character);
void PaintPortraits(cairo_t* cr);
void PaintCursors(cairo_t* cr);
// The ball and the digits (art_ball.cpp).
void PaintBall(cairo_t* cr);
void PaintDigits(cairo_t* cr);
// Title, level select, help, credits and loading (art_menus.cpp).
void PaintLoading(cairo_t* cr);
void PaintMenuBackground(cairo_t* cr);
void PaintMenuButtons(cairo_t* cr);
void PaintLevelSelectBackground(cairo_t* cr);
void PaintLevelButtons(cairo_t* cr);
void PaintHelp(cairo_t* cr);
void PaintCredits(cairo_t* cr);
void PaintPlayerSelectBackground(cairo_t* cr);
void PaintPara(cairo_t* cr);
// The court, the net and the match-point sign (art_match.cpp).
void PaintCourt(cairo_t* cr);
void PaintNet(cairo_t* cr);
void PaintMatchPoint(cairo_t* cr);
// The VS intro (art_vs.cpp).
void PaintVsBackground(cairo_t* cr);
void PaintVsBand1(cairo_t* cr);
void PaintVsBand2(cairo_t* cr);
void PaintVsMark(cairo_t* cr);
void PaintStageTitles(cairo_t* cr);
// Win, lose, result and pause (art_results.cpp).
void PaintWinLose(cairo_t* cr);
void PaintPlayerWin(cairo_t* cr);
void PaintRetry(cairo_t* cr);
void PaintPause(cairo_t* cr);
void PaintYesNo(cairo_t* cr);
// Options and key configuration (art_options.cpp).
void PaintOptionBackground(cairo_t* cr);
void PaintOptionButtons(cairo_t* cr);
void PaintOnOff(cairo_t* cr);
void PaintWindowMode(cairo_t* cr);
void PaintWinPoints(cairo_t* cr);
void PaintSaveButton(cairo_t* cr);
void PaintKeyConfigBackground(cairo_t* cr);
void PaintKeyConfigButtons(cairo_t* cr);
