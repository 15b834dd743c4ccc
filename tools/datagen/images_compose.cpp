// Composes a characteristic frame of each screen from the generated pictures,
// placed as the game places them, so the art can be judged in its layout.
#include <cmath>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <vector>

#include "tools/datagen/datagen.h"

namespace {

// A loaded picture, or one cell of it.
struct Graph {
  // Borrowed from the Library that made it, and valid only while that Library lives.
  cairo_surface_t* surface;
  int w, h;
};

// Loads each PNG once, keyed by its path, and owns both the full pictures and the cell views cut
// from them. Everything handed out stays alive until the Library is destroyed, so callers never
// release a Graph.
class Library {
 public:
  explicit Library(std::string datDir) : dir_(std::move(datDir)) {}
  // The release order does not matter, because a cell view holds its own reference to the picture
  // beneath it.
  ~Library() {
    for (auto& [path, s] : loaded_) cairo_surface_destroy(s);
    for (auto* s : cells_) cairo_surface_destroy(s);
  }
  Graph Single(const std::string& path) {
    cairo_surface_t* s = Load(path);
    return {s, cairo_image_surface_get_width(s), cairo_image_surface_get_height(s)};
  }
  // Cell k of a grid, counted row by row.
  Graph Cell(const std::string& path, int across, int w, int h, int k) {
    // A view into the loaded picture, not a copy. With 5 across and cells of 240x310, k = 9 gives
    // column 4, row 1, so the view starts at (960, 310).
    cairo_surface_t* cell = cairo_surface_create_for_rectangle(
        Load(path), (k % across) * w, (k / across) * h, w, h);
    cells_.push_back(cell);
    return {cell, w, h};
  }

 private:
  cairo_surface_t* Load(const std::string& path) {
    auto it = loaded_.find(path);
    if (it != loaded_.end()) return it->second;
    cairo_surface_t* s = cairo_image_surface_create_from_png((dir_ + "/" + path).c_str());
    // Cairo returns an error surface rather than null for a missing or unreadable file, so the
    // status has to be checked. Only good surfaces reach the cache.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS)
      throw std::runtime_error("cannot read " + path);
    loaded_[path] = s;
    return s;
  }
  std::string dir_;
  std::map<std::string, cairo_surface_t*> loaded_;
  std::vector<cairo_surface_t*> cells_;
};

// The game's two ways of drawing a picture: by its top-left corner, or centred,
// scaled and turned (scaled smoothly, as the platform does).
void DrawAt(cairo_t* cr, const Graph& g, double x, double y, double alpha = 1) {
  cairo_set_source_surface(cr, g.surface, x, y);
  cairo_paint_with_alpha(cr, alpha);
}

// The transforms put the origin at (x, y), then turn and scale around it; offsetting the picture
// by half its size puts its middle there. A 48x64 cell at scale 2 on (135, 250) covers x 87 to 183
// and y 186 to 314. The angle is in radians.
void DrawCentred(cairo_t* cr, const Graph& g, double x, double y, double scale, double angle,
                 double alpha = 1) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, g.surface, -g.w / 2.0, -g.h / 2.0);
  // The filter belongs to the current source pattern, so it must be set after the source is
  // chosen.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

// About half opacity, for the choices that are not highlighted.
constexpr double kDim = 128 / 255.0;

// What a screen function needs to draw: the target and the shared picture library. It owns none of
// them; ComposeScreens creates and releases the surface and context.
struct Screen {
  cairo_surface_t* surface;
  cairo_t* cr;
  Library& lib;
  Graph Bg(const std::string& name) { return lib.Single("image/bg/" + name); }
  // The prefix here is only image/, unlike in Bg, so names carry their own bg/ or chara/ folder.
  Graph Cell(const std::string& name, int across, int w, int h, int k) {
    return lib.Cell("image/" + name, across, w, h, k);
  }
  // c must be 0 to 4. Sheets are four cells wide, so cell 9 is row 2, frame 1, and cell 22 is row
  // 5, frame 2.
  Graph Chara(int c, int cell) {
    const char* sheets[5] = {"nezumi", "inu", "neko", "kuma", "boss"};
    return Cell(std::string("chara/") + sheets[c] + ".png", 4, 48, 64, cell);
  }
  // Counts the digits, then draws from the last to the first. For 14 at x = 485, the 4 is centred
  // on 535 and the 1 on 510, so x lies one digit step left of the first digit. The step stays 25
  // whatever the scale. Zero draws one digit; value must not be negative.
  void Number(int value, int x, int y, double scale) {
    int n = 1;
    for (int v = value; v >= 10; v /= 10) ++n;
    for (int k = 0; k < n; ++k, value /= 10)
      DrawCentred(cr, Cell("Num.png", 10, 25, 40, value % 10), x + 25 * (n - k), y, scale, 0);
  }
};

void Title(Screen& s) {
  DrawAt(s.cr, s.Bg("menu.png"), 0, 0);
  for (int i = 0; i < 5; ++i)
    DrawAt(s.cr, s.Cell("bg/menubtn.png", 1, 154, 47, i), 240, 260 + 40 * i, i == 0 ? 1 : kDim);
}

void LevelSelect(Screen& s) {
  DrawAt(s.cr, s.Bg("levelselect.png"), 0, 0);
  for (int i = 0; i < 3; ++i)
    DrawAt(s.cr, s.Cell("bg/levelmanu.png", 1, 354, 94, i), 150, 120 + 100 * i, i == 1 ? 1 : kDim);
}

// With one player, character 1 is chosen; with two, characters 0 and 2. The others are drawn
// without a cursor and skip the rest of the loop.
void Select(Screen& s, bool two) {
  DrawAt(s.cr, s.Bg("playerselect.png"), 0, 0);
  DrawAt(s.cr, s.Bg("para.png"), 70, 330);
  for (int j = 0; j < 4; ++j) {
    const double x = 135 + 130 * j;
    const bool p1 = two ? j == 0 : j == 1, p2 = two && j == 2;
    if (!p1 && !p2) {
      DrawCentred(s.cr, s.Chara(j, two ? 2 : 0), x, 250, 2.0, 0);
      continue;
    }
    DrawCentred(s.cr, s.Chara(j, 9), x, 250, 2.0, 0);
    if (!two) DrawCentred(s.cr, s.Cell("bg/cursor.png", 2, 48, 64, 0), x, 250, 2.0, 0);
    if (p1 && two) DrawCentred(s.cr, s.Cell("bg/cursor.png", 2, 48, 64, 2), x, 250, 2.3, 0);
    if (p2) DrawCentred(s.cr, s.Cell("bg/cursor.png", 2, 48, 64, 5), x, 250, 2.3, 0);
  }
}

void VsIntro(Screen& s) {
  DrawAt(s.cr, s.Bg("starteffectbg.png"), 0, 0);
  // A sample scroll position. The first band's copies start at -650 and 100, the second's at -210
  // and 540: both pairs are 750 apart and together cover the 640-pixel width. A larger m moves the
  // first band right and the second left.
  const int m = 100;
  DrawAt(s.cr, s.Bg("starteffbg1.png"), m - 750, 0, 50 / 255.0);
  DrawAt(s.cr, s.Bg("starteffbg1.png"), m, 0, 50 / 255.0);
  DrawAt(s.cr, s.Bg("starteffbg2.png"), -m - 110, 7, 50 / 255.0);
  DrawAt(s.cr, s.Bg("starteffbg2.png"), 640 - m, 7, 50 / 255.0);
  DrawAt(s.cr, s.Cell("bg/stagetitle.png", 1, 310, 50, 3), 320, 50);
  DrawAt(s.cr, s.Cell("bg/vschara.png", 5, 240, 310, 0), 0, 70);
  // 6.28 is almost a full turn, so the mark appears upright.
  DrawCentred(s.cr, s.Bg("vs.png"), 320, 240, 1.0, 6.28);
  DrawAt(s.cr, s.Cell("bg/vschara.png", 5, 240, 310, 9), 400, 140);
}

// Painted back to front, so the characters and the ball come out over the court, the net and the
// scores. Results reuses it as its backdrop.
void Match(Screen& s) {
  DrawAt(s.cr, s.Bg("Back.png"), 0, 0);
  DrawAt(s.cr, s.Bg("net.png"), 310, 290);
  s.Number(3, 165, 457, 1.3);
  s.Number(14, 485, 457, 1.3);
  DrawAt(s.cr, s.Bg("muchpoint.png"), 340, 100, 0.8);
  DrawCentred(s.cr, s.Cell("Num.png", 10, 25, 40, 2), 325, 200, 4.5, 0, 0.6);
  DrawCentred(s.cr, s.Chara(0, 9), 150, 398, 1.0, 0);
  DrawCentred(s.cr, s.Chara(3, 22), 470, 300, 1.0, 0);
  DrawCentred(s.cr, s.Cell("chara/ball.png", 4, 32, 32, 9), 420, 250, 1.0, 0);
  DrawCentred(s.cr, s.Cell("chara/ball.png", 4, 32, 32, 1), 240, 120, 1.0, 0.7);
}

void Answers(Screen& s) {
  for (int i = 0; i < 2; ++i)
    DrawCentred(s.cr, s.Cell("bg/yesno.png", 1, 104, 47, i), 320, 280 + 40 * i, 1, 0,
                i == 0 ? 1 : kDim);
}

// which is 0 for the win, 1 for the loss, 2 for player 2's win and 3 for the pause. Only the win
// shows no question, as its banner already tells how to continue.
void Results(Screen& s, int which) {
  Match(s);
  if (which == 0) DrawCentred(s.cr, s.Cell("bg/winlose.png", 1, 310, 120, 0), 325, 150, 1, 0);
  if (which == 1) DrawCentred(s.cr, s.Cell("bg/winlose.png", 1, 310, 120, 1), 325, 150, 1, 0);
  if (which == 2) DrawCentred(s.cr, s.Cell("bg/playerwin.png", 1, 450, 120, 1), 320, 150, 1, 0);
  if (which == 3) {
    DrawCentred(s.cr, s.Bg("pause.png"), 320, 200, 1, 0);
    Answers(s);
  } else if (which > 0) {
    DrawCentred(s.cr, s.Bg("retry.png"), 320, 230, 1, 0);
    Answers(s);
  }
}

void Options(Screen& s) {
  DrawAt(s.cr, s.Bg("optionbg.png"), 0, 0);
  for (int i = 0; i < 6; ++i)
    DrawAt(s.cr, s.Cell("bg/optionbtn.png", 1, 270, 50, i), 100, 100 + 50 * i, i == 2 ? 1 : kDim);
  DrawAt(s.cr, s.Bg("savebtn.png"), 210, 405, kDim);
  // Row 0 is shown switched on and row 1 switched off, so the bright cell changes sides between
  // them.
  for (int row = 0; row < 2; ++row) {
    DrawAt(s.cr, s.Cell("bg/onoff.png", 1, 68, 50, 0), 250, 100 + 50 * row, row == 0 ? 1 : kDim);
    DrawAt(s.cr, s.Cell("bg/onoff.png", 1, 68, 50, 1), 330, 100 + 50 * row, row == 1 ? 1 : kDim);
  }
  for (int i = 0; i < 3; ++i)
    DrawAt(s.cr, s.Cell("bg/winpointop.png", 1, 75, 50, i), 250 + 80 * i, 200, i == 1 ? 1 : kDim);
  DrawAt(s.cr, s.Cell("bg/windowmode.png", 1, 150, 50, 0), 250, 250, 1);
  DrawAt(s.cr, s.Cell("bg/windowmode.png", 1, 150, 50, 1), 400, 250, kDim);
}

void KeyConfig(Screen& s) {
  DrawAt(s.cr, s.Bg("keyconfig.png"), 0, 0);
  // Sample button numbers; the 11 shows how two digits fit. Each number is centred on 145 + 40 *
  // i, the middle of its 40-pixel label.
  const int numbers[7] = {3, 1, 2, 0, 4, 5, 11};
  for (int i = 0; i < 7; ++i) {
    DrawAt(s.cr, s.Cell("bg/keyconfigbtn.png", 1, 109, 40, i), 150, 125 + 40 * i, i == 3 ? 1 : kDim);
    s.Number(numbers[i], 270, 145 + 40 * i, 1.0);
  }
  DrawAt(s.cr, s.Bg("savebtn.png"), 230, 425, kDim);
}

void Loading(Screen& s) {
  cairo_set_source_rgb(s.cr, 0, 0, 0);
  cairo_paint(s.cr);
  DrawAt(s.cr, s.Bg("loading.png"), 310, 400);
}

}  // namespace

// The pictures must already exist under datDir, as a missing one throws. All screens share one
// Library, so a picture used on several of them is read from disk once.
void ComposeScreens(const std::string& datDir, const std::string& outDir) {
  std::filesystem::create_directories(outDir);
  Library lib(datDir);
  const std::vector<std::pair<const char*, std::function<void(Screen&)>>> screens = {
      {"title", Title},
      {"level_select", LevelSelect},
      {"select_1p", [](Screen& s) { Select(s, false); }},
      {"select_2p", [](Screen& s) { Select(s, true); }},
      {"vs_intro", VsIntro},
      {"match", Match},
      {"win", [](Screen& s) { Results(s, 0); }},
      {"lose", [](Screen& s) { Results(s, 1); }},
      {"result_2p", [](Screen& s) { Results(s, 2); }},
      {"pause", [](Screen& s) { Results(s, 3); }},
      {"options", Options},
      {"key_config", KeyConfig},
      {"help", [](Screen& s) { DrawAt(s.cr, s.Bg("help.png"), 0, 0); }},
      {"credits", [](Screen& s) { DrawAt(s.cr, s.Bg("credit.png"), 0, 0); }},
      {"loading", Loading},
  };
  for (const auto& [name, compose] : screens) {
    // This format has no alpha, so the saved screens are opaque.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 640, 480);
    cairo_t* cr = cairo_create(surface);
    Screen screen{surface, cr, lib};
    compose(screen);
    cairo_destroy(cr);
    cairo_surface_write_to_png(surface, (outDir + "/" + name + ".png").c_str());
    cairo_surface_destroy(surface);
  }
}
