// Writes every picture of the game: the table of files with their sizes, and the
// threads that paint them side by side.
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tools/datagen/datagen.h"

namespace {

// Paints a table of pictures on several threads and saves each as a PNG. Every entry ties an
// output path and a pixel size to the painter that fills it. GenerateImages creates the folders
// first, then its workers take entries through one shared atomic index, so no picture is painted
// twice. PaintToFile gives each entry its own surface and context, so workers never share a
// canvas. A failed picture does not stop the others: the first message is kept and thrown once all
// threads have joined.
struct Picture {
  const char* path;  // under dat/
  int width, height;
  std::function<void(cairo_t*)> paint;
};

// Divided images are sized across x cell width by down x cell height, so every
// cell the game cuts is painted.
std::vector<Picture> Pictures() {
  // The index is captured by value because the painter runs long after this call has returned.
  auto sheet = [](int c) { return [c](cairo_t* cr) { PaintCharacterSheet(cr, c); }; };
  return {
      // The slowest first, so no thread is left with a long one at the end.
      {"image/bg/vschara.png", 5 * 240, 2 * 310, PaintPortraits},
      {"image/chara/nezumi.png", 4 * 48, 8 * 64, sheet(0)},
      {"image/chara/inu.png", 4 * 48, 8 * 64, sheet(1)},
      {"image/chara/neko.png", 4 * 48, 8 * 64, sheet(2)},
      {"image/chara/kuma.png", 4 * 48, 8 * 64, sheet(3)},
      {"image/chara/boss.png", 4 * 48, 8 * 64, sheet(4)},
      {"image/bg/Back.png", 640, 480, PaintCourt},
      {"image/bg/menu.png", 640, 480, PaintMenuBackground},
      {"image/bg/starteffectbg.png", 640, 480, PaintVsBackground},
      {"image/bg/help.png", 640, 480, PaintHelp},
      {"image/bg/credit.png", 640, 480, PaintCredits},
      {"image/bg/levelselect.png", 640, 480, PaintLevelSelectBackground},
      {"image/bg/playerselect.png", 640, 480, PaintPlayerSelectBackground},
      {"image/bg/optionbg.png", 640, 480, PaintOptionBackground},
      {"image/bg/keyconfig.png", 640, 480, PaintKeyConfigBackground},
      {"image/chara/ball.png", 4 * 32, 3 * 32, PaintBall},
      {"image/Num.png", 10 * 25, 40, PaintDigits},
      {"image/bg/loading.png", 300, 60, PaintLoading},
      {"image/bg/menubtn.png", 154, 5 * 47, PaintMenuButtons},
      {"image/bg/cursor.png", 2 * 48, 3 * 64, PaintCursors},
      {"image/bg/yesno.png", 104, 2 * 47, PaintYesNo},
      {"image/bg/winlose.png", 310, 2 * 120, PaintWinLose},
      {"image/bg/playerwin.png", 450, 2 * 120, PaintPlayerWin},
      {"image/bg/levelmanu.png", 354, 3 * 94, PaintLevelButtons},
      {"image/bg/stagetitle.png", 310, 4 * 50, PaintStageTitles},
      {"image/bg/vs.png", 220, 170, PaintVsMark},
      {"image/bg/retry.png", 320, 50, PaintRetry},
      {"image/bg/pause.png", 340, 110, PaintPause},
      {"image/bg/net.png", 20, 140, PaintNet},
      {"image/bg/muchpoint.png", 270, 64, PaintMatchPoint},
      {"image/bg/para.png", 500, 140, PaintPara},
      {"image/bg/starteffbg1.png", 750, 480, PaintVsBand1},
      {"image/bg/starteffbg2.png", 750, 473, PaintVsBand2},
      {"image/bg/savebtn.png", 200, 48, PaintSaveButton},
      {"image/bg/keyconfigbtn.png", 109, 7 * 40, PaintKeyConfigButtons},
      {"image/bg/optionbtn.png", 270, 6 * 50, PaintOptionButtons},
      {"image/bg/onoff.png", 68, 2 * 50, PaintOnOff},
      {"image/bg/windowmode.png", 150, 2 * 50, PaintWindowMode},
      {"image/bg/winpointop.png", 75, 3 * 50, PaintWinPoints},
  };
}

void PaintToFile(const Picture& picture, const std::filesystem::path& file) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, picture.width, picture.height);
  cairo_t* cr = cairo_create(surface);
  picture.paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  // The status is kept so the surface can be released before the throw. A surface that could not
  // be created also ends up here, since cairo ignores drawing on it and the write returns its
  // error.
  const cairo_status_t status = cairo_surface_write_to_png(surface, file.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + file.string() + ": " +
                             cairo_status_to_string(status));
}

}  // namespace

void GenerateImages(const std::string& datDir) {
  const std::vector<Picture> pictures = Pictures();
  // Creating image/bg also creates image/, where Num.png goes. Folders that already exist are
  // accepted.
  for (const char* folder : {"image/bg", "image/chara"})
    std::filesystem::create_directories(std::filesystem::path(datDir) / folder);
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::string failure;
  auto worker = [&] {
    // next++ hands each index to one thread only. A worker stops at its first index past the end
    // of the table.
    for (size_t i = next++; i < pictures.size(); i = next++) {
      // An exception leaving a thread function would terminate the program, so it is caught here
      // and the worker moves on to the next picture.
      try {
        PaintToFile(pictures[i], std::filesystem::path(datDir) / pictures[i].path);
      } catch (const std::exception& e) {
        // exchange returns the old flag, so only the first failing worker writes the string. It is
        // read after the joins, so it needs no lock.
        if (!failed.exchange(true)) failure = e.what();
      }
    }
  };
  // hardware_concurrency may return 0 when the count is unknown. The limits turn 0 into 1, leave 8
  // as it is and cut 64 to 16.
  const unsigned count = std::max(1u, std::min(16u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < count; ++t) threads.emplace_back(worker);
  // The workers use this function's locals by reference, so they must finish before it returns or
  // throws.
  for (auto& t : threads) t.join();
  if (failed) throw std::runtime_error(failure);
}
