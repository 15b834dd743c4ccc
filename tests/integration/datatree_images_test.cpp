// The generated pictures in the staged data tree: every file the game loads is
// there, decodes, has its exact grid size, and no cell of a grid is empty.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Image {
  int width = 0, height = 0;
  std::vector<png_byte> rgba;  // width * height * 4
};

// Decodes a PNG to 8-bit RGBA with libpng.
::testing::AssertionResult DecodePng(const std::string& path, Image& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str()))
    return ::testing::AssertionFailure() << path << ": " << image.message;
  image.format = PNG_FORMAT_RGBA;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
    return ::testing::AssertionFailure() << path << ": " << image.message;
  return ::testing::AssertionSuccess();
}

bool CellHasInk(const Image& image, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; ++y)
    for (int x = x0; x < x0 + w; ++x)
      if (image.rgba[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0) return true;
  return false;
}

struct Grid {
  const char* path;  // under dat/
  int across, down, cellW, cellH;
};

// Every picture the game loads, with the grid it is cut into; a single
// picture is a grid of one cell.
const std::vector<Grid> kImages = {
    {"image/chara/nezumi.png", 4, 8, 48, 64},  {"image/chara/neko.png", 4, 8, 48, 64},
    {"image/chara/inu.png", 4, 8, 48, 64},     {"image/chara/kuma.png", 4, 8, 48, 64},
    {"image/chara/boss.png", 4, 8, 48, 64},    {"image/chara/ball.png", 4, 3, 32, 32},
    {"image/bg/menu.png", 1, 1, 640, 480},     {"image/bg/levelselect.png", 1, 1, 640, 480},
    {"image/bg/playerselect.png", 1, 1, 640, 480}, {"image/bg/help.png", 1, 1, 640, 480},
    {"image/bg/Back.png", 1, 1, 640, 480},     {"image/bg/credit.png", 1, 1, 640, 480},
    {"image/bg/starteffectbg.png", 1, 1, 640, 480}, {"image/bg/optionbg.png", 1, 1, 640, 480},
    {"image/bg/keyconfig.png", 1, 1, 640, 480}, {"image/bg/menubtn.png", 1, 5, 154, 47},
    {"image/bg/cursor.png", 2, 3, 48, 64},     {"image/bg/yesno.png", 1, 2, 104, 47},
    {"image/bg/winlose.png", 1, 2, 310, 120},  {"image/bg/playerwin.png", 1, 2, 450, 120},
    {"image/bg/levelmanu.png", 1, 3, 354, 94}, {"image/bg/stagetitle.png", 1, 4, 310, 50},
    {"image/bg/vschara.png", 5, 2, 240, 310},  {"image/bg/keyconfigbtn.png", 1, 7, 109, 40},
    {"image/bg/optionbtn.png", 1, 6, 270, 50}, {"image/bg/onoff.png", 1, 2, 68, 50},
    {"image/bg/windowmode.png", 1, 2, 150, 50}, {"image/bg/winpointop.png", 1, 3, 75, 50},
    {"image/Num.png", 10, 1, 25, 40},
};

// Pictures whose size is ours to choose; only that they decode and show
// something is checked, and that they fit where they are drawn.
struct Single {
  const char* path;
  int maxW, maxH;
};
const std::vector<Single> kSingles = {
    {"image/bg/vs.png", 640, 480},        {"image/bg/retry.png", 640, 480},
    {"image/bg/pause.png", 640, 480},     {"image/bg/muchpoint.png", 280, 380},
    {"image/bg/para.png", 570, 150},      {"image/bg/savebtn.png", 410, 55},
    {"image/bg/loading.png", 330, 80},    {"image/bg/starteffbg1.png", 750, 480},
    {"image/bg/starteffbg2.png", 750, 473}, {"image/bg/net.png", 20, 140},
};

// The staged tree; without the variable, the test runs in the build's tests/
// folder, next to the staged game/ folder.
std::string DatDir() {
  const char* stage = std::getenv("QUILLBY_STAGE_DIR");
  return std::string(stage ? stage : "../game") + "/dat/";
}

TEST(DataTreeImages, EveryGridHasItsExactSizeAndNoEmptyCell) {
  for (const Grid& g : kImages) {
    SCOPED_TRACE(g.path);
    Image image;
    ASSERT_TRUE(DecodePng(DatDir() + g.path, image));
    EXPECT_EQ(image.width, g.across * g.cellW);
    EXPECT_EQ(image.height, g.down * g.cellH);
    if (image.width != g.across * g.cellW || image.height != g.down * g.cellH) continue;
    for (int k = 0; k < g.across * g.down; ++k) {
      SCOPED_TRACE("cell " + std::to_string(k));
      EXPECT_TRUE(CellHasInk(image, (k % g.across) * g.cellW, (k / g.across) * g.cellH, g.cellW,
                             g.cellH));
    }
  }
}

TEST(DataTreeImages, EverySinglePictureDecodesAndFitsItsPlace) {
  for (const Single& s : kSingles) {
    SCOPED_TRACE(s.path);
    Image image;
    ASSERT_TRUE(DecodePng(DatDir() + s.path, image));
    EXPECT_GT(image.width, 0);
    EXPECT_LE(image.width, s.maxW);
    EXPECT_LE(image.height, s.maxH);
    EXPECT_TRUE(CellHasInk(image, 0, 0, image.width, image.height));
  }
}

// The VS bands are drawn twice, 750 pixels apart, so each must be exactly that
// wide and its right edge must run on into its left edge.
TEST(DataTreeImages, VsBandsRepeatSeamlessly) {
  for (const char* path : {"image/bg/starteffbg1.png", "image/bg/starteffbg2.png"}) {
    SCOPED_TRACE(path);
    Image image;
    ASSERT_TRUE(DecodePng(DatDir() + path, image));
    ASSERT_EQ(image.width, 750);
    int differing = 0;
    for (int y = 0; y < image.height; ++y) {
      const png_byte* left = &image.rgba[static_cast<size_t>(y) * image.width * 4];
      const png_byte* right = left + (image.width - 1) * 4;
      if (std::abs(left[3] - right[3]) > 128) ++differing;
    }
    EXPECT_LT(differing, image.height / 20);
  }
}

// The net is drawn opaque, so it must carry no transparent pixel.
TEST(DataTreeImages, NetIsOpaqueAndCourtIsOpaque) {
  for (const char* path : {"image/bg/net.png", "image/bg/Back.png"}) {
    SCOPED_TRACE(path);
    Image image;
    ASSERT_TRUE(DecodePng(DatDir() + path, image));
    for (size_t i = 3; i < image.rgba.size(); i += 4) ASSERT_EQ(image.rgba[i], 255) << i / 4;
  }
}

}  // namespace
