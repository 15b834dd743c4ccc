// The real platform's images, headless: PNG loading and cells, failed loads,
// transparency, blending, rotation, scaling and screen capture, checked by pixel.
#include <gtest/gtest.h>
#include <SDL.h>
#include <png.h>
#include <sys/stat.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/decode_budget.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/temp_dir.h"

namespace {

// Writes small PNG files, loads them through the platform, draws them on the back screen and
// compares the resulting pixels with values worked out by hand, by an earlier draw or by SDL
// itself. Each test starts with a newly opened platform and draws to the back screen, which all
// its draws share, so tests clear it or repaint a backdrop before a new measurement. The blend
// setting is shared too and is put back to 0 after each blended draw. Pixels are 0xAARRGGBB
// throughout, and a cleared screen reads as opaque black.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr double kPi = 3.14159265358979323846;

// The shift binds tighter than the mask, so kRed with shift 16 becomes 0xFFFF and then 255.
int Channel(uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); }

// Whether each colour channel is within tolerance of the expected one.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 3) {
  // Alpha, at shift 24, is left out. Each channel is judged alone, so with tolerance 3 a pixel may
  // be off by 3 in red, green and blue at once and still pass.
  for (int shift : {16, 8, 0}) {
    if (std::abs(Channel(actual, shift) - Channel(expected, shift)) > tolerance) {
      char text[64];
      std::snprintf(text, sizeof text, "pixel %08X, expected %08X", actual, expected);
      return ::testing::AssertionFailure() << text;
    }
  }
  return ::testing::AssertionSuccess();
}

// Nothing is clamped: each part must be 0 to 255, or its extra bits run into the channel above.
// Argb(128, 255, 0, 0) gives 0x80FF0000.
uint32_t Argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

class ImagesTest : public ::testing::Test {
 protected:
  // Headless mode is chosen before the platform opens. Drawing is then pointed at the back screen,
  // because that is where the pixel checks read.
  void SetUp() override {
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
    SetDrawScreen(kBackScreen);
  }
  void TearDown() override { DxLib_End(); }

  // Writes a w x h PNG of 0xAARRGGBB pixels, row by row, and gives its path.
  std::string WritePng(const std::string& name, int w, int h, const std::vector<uint32_t>& pixels) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(w);
    image.height = png_uint_32(h);
    // On a little-endian machine a 0xAARRGGBB word lies in memory as blue, green, red, alpha,
    // hence BGRA. The zero row stride passed below means rows packed without gaps, so the vector
    // must hold exactly w * h pixels.
    image.format = PNG_FORMAT_BGRA;
    const std::string path = dir_.Path(name);
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
    return path;
  }

  // Goes through a real file and LoadGraph, so it gives -1 when the load fails. Using a name again
  // in one test overwrites the earlier file.
  GraphicHandle Solid(const std::string& name, int w, int h, uint32_t colour) {
    return LoadGraph(WritePng(name, w, h, std::vector<uint32_t>(size_t(w) * h, colour)).c_str(), 0);
  }

  TempDir dir_;
};

TEST_F(ImagesTest, LoadGraphGivesTheImageAtItsSizeAndPixels) {
  // Six different colours in a 3 x 2 picture, so swapped axes, a flip or swapped red and blue
  // would each put a wrong colour somewhere.
  const std::vector<uint32_t> pixels = {kRed, kGreen, kBlue, kWhite, Argb(255, 10, 20, 30),
                                        Argb(255, 200, 100, 50)};
  const GraphicHandle h = LoadGraph(WritePng("small.png", 3, 2, pixels).c_str(), 0);
  ASSERT_NE(h, -1);
  ASSERT_NE(h, 0);
  int w = 0, hgt = 0;
  EXPECT_EQ(GetGraphSize(h, &w, &hgt), 0);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(hgt, 2);

  EXPECT_EQ(DrawGraph(10, 20, h, 1), 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(platform_testing::BackScreenPixel(10 + x, 20 + y), pixels[y * 3 + x]);
  // One pixel to the left, right and below: the draw must not spill past the picture's own size.
  EXPECT_EQ(platform_testing::BackScreenPixel(9, 20), kBlack);
  EXPECT_EQ(platform_testing::BackScreenPixel(13, 21), kBlack);
  EXPECT_EQ(platform_testing::BackScreenPixel(10, 22), kBlack);
}

TEST_F(ImagesTest, DivGraphCutsCellsRowByRow) {
  constexpr int kCell = 4, kAcross = 3, kDown = 2;
  const std::array<uint32_t, 6> colours = {kRed, kGreen, kBlue, kWhite, Argb(255, 90, 40, 10),
                                           Argb(255, 10, 90, 140)};
  // Each pixel takes the colour of the cell it falls in, counted along the rows. Pixel (9, 5) is
  // in column 9 / 4 = 2 and row 5 / 4 = 1, so it gets colour 1 * 3 + 2 = 5.
  std::vector<uint32_t> pixels(size_t(kCell * kAcross) * kCell * kDown);
  for (int y = 0; y < kCell * kDown; ++y)
    for (int x = 0; x < kCell * kAcross; ++x)
      pixels[size_t(y) * kCell * kAcross + x] = colours[size_t(y / kCell * kAcross + x / kCell)];
  const std::string path = WritePng("sheet.png", kCell * kAcross, kCell * kDown, pixels);

  std::array<GraphicHandle, 6> cells{};
  ASSERT_EQ(LoadDivGraph(path.c_str(), 6, kAcross, kDown, kCell, kCell, cells.data(), 0), 0);
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NE(cells[size_t(k)], 0);
    EXPECT_NE(cells[size_t(k)], -1);
    // Cells cut from one sheet must still have handles of their own; comparing with all earlier
    // ones covers every pair.
    for (int j = 0; j < k; ++j) EXPECT_NE(cells[size_t(j)], cells[size_t(k)]);
    int w = 0, h = 0;
    GetGraphSize(cells[size_t(k)], &w, &h);
    EXPECT_EQ(w, kCell);
    EXPECT_EQ(h, kCell);
    // Cells are 4 wide but placed 20 apart, so black shows between them and the check just right
    // of each cell can catch one cut too wide.
    DrawGraph(20 * k, 50, cells[size_t(k)], 0);
    // The whole cell is its grid square's colour, and nothing of its neighbours.
    for (int y = 0; y < kCell; ++y)
      for (int x = 0; x < kCell; ++x)
        EXPECT_EQ(platform_testing::BackScreenPixel(20 * k + x, 50 + y), colours[size_t(k)]);
    EXPECT_EQ(platform_testing::BackScreenPixel(20 * k + kCell, 50), kBlack);
  }
}

TEST_F(ImagesTest, FailedLoadsGiveMinusOneAndLeaveTheCellsAlone) {
  const std::string good = WritePng("good.png", 8, 8, std::vector<uint32_t>(64, kRed));
  dir_.Write("text.png", "this is not a picture");
  // Twenty bytes hold the 8-byte PNG signature and the header chunk only as far as the width, so
  // the height is never reached.
  dir_.Write("cut.png", dir_.Read("good.png").substr(0, 20));
  const std::string wide = WritePng("wide.png", 4097, 1, std::vector<uint32_t>(4097, kRed));
  std::filesystem::create_directory(dir_.Path("folder.png"));
  // Opening a FIFO for reading normally blocks until a writer comes, and /dev/zero never reaches
  // an end. A loader that took either for an ordinary file would hang here instead of giving -1.
  ASSERT_EQ(mkfifo(dir_.Path("fifo.png").c_str(), 0644), 0);
  std::filesystem::create_symlink("/dev/zero", dir_.Path("zero.png"));
  struct Case {
    const char* what;
    std::string path;
    int cellSize;  // of a 2 x 2 grid
  };
  const std::vector<Case> cases = {
      {"missing file", dir_.Path("absent.png"), 4},
      {"not a PNG", dir_.Path("text.png"), 4},
      {"header cut short", dir_.Path("cut.png"), 4},
      {"wider than 4096", wide, 4},
      {"grid larger than the image", good, 5},
      {"a folder", dir_.Path("folder.png"), 4},
      {"a FIFO without a writer", dir_.Path("fifo.png"), 4},
      {"a link to /dev/zero", dir_.Path("zero.png"), 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case with cell size 5 uses a sound 8 x 8 picture that LoadGraph accepts. Only its grid
    // is wrong: two cells of 5 need 10 pixels.
    if (c.cellSize == 4) {
      EXPECT_EQ(LoadGraph(c.path.c_str(), 0), -1);
    }
    // 77 is only a marker, set afresh for each case. Finding it in all four places afterwards
    // shows that a failed load wrote none of them, not even the first cells.
    std::array<GraphicHandle, 4> cells = {77, 77, 77, 77};
    EXPECT_EQ(LoadDivGraph(c.path.c_str(), 4, 2, 2, c.cellSize, c.cellSize, cells.data(), 0), -1);
    EXPECT_EQ(cells, (std::array<GraphicHandle, 4>{77, 77, 77, 77}));
  }
  EXPECT_NE(Solid("edge.png", 4096, 1, kRed), -1);  // the largest side that loads
}

// All pictures held at once stay within the decoded-data budget: the load that
// would pass it fails as a missing file does, and closing gives it all back.
TEST_F(ImagesTest, PicturesPastTheDecodedDataBudgetFailAsMissingOnes) {
  constexpr int kSide = 4096;
  // 4096 * 4096 pixels of 4 bytes, which is 64 MiB a picture, at the largest side that loads. Big
  // pictures reach the budget in few loads.
  constexpr size_t kBytes = size_t(kSide) * kSide * 4;
  const std::string huge = WritePng("huge.png", kSide, kSide, std::vector<uint32_t>(size_t(kSide) * kSide, kRed));
  // The division rounds down, so this many pictures fit and the remainder is too small for one
  // more. What is already in use is taken off first.
  const size_t room = (platform_budget::kDecodedDataBudget - platform_budget::DecodedInUse()) / kBytes;
  ASSERT_GE(room, 1u);
  for (size_t i = 0; i < room; ++i) ASSERT_NE(LoadGraph(huge.c_str(), 0), -1) << i;
  EXPECT_EQ(LoadGraph(huge.c_str(), 0), -1);
  std::array<GraphicHandle, 4> cells = {77, 77, 77, 77};
  // The four 8 x 8 cells would take only 1 KiB, yet the load must fail here too and leave the
  // markers in place.
  EXPECT_EQ(LoadDivGraph(huge.c_str(), 4, 2, 2, 8, 8, cells.data(), 0), -1);
  EXPECT_EQ(cells, (std::array<GraphicHandle, 4>{77, 77, 77, 77}));
  EXPECT_LE(platform_budget::DecodedInUse(), platform_budget::kDecodedDataBudget);

  // Closing must bring the count to exactly zero with no picture released by hand. The platform is
  // then reopened for the last load and for TearDown, which closes it again.
  DxLib_End();
  EXPECT_EQ(platform_budget::DecodedInUse(), 0u);
  ASSERT_EQ(DxLib_Init(), 0);
  const GraphicHandle again = LoadGraph(huge.c_str(), 0);
  int w = 0, h = 0;
  EXPECT_EQ(GetGraphSize(again, &w, &h), 0);
  EXPECT_EQ(w, kSide);
}

// The body is decoded after LoadGraph has returned: a file whose header reads but
// whose pixels are damaged gives a handle that then behaves as no image.
TEST_F(ImagesTest, DamagedPixelDataDrawsNothing) {
  WritePng("good.png", 16, 16, std::vector<uint32_t>(256, kRed));
  std::string bytes = dir_.Read("good.png");
  const size_t data = bytes.find("IDAT");
  ASSERT_NE(data, std::string::npos);
  // The compressed data starts 4 bytes after the found name, and 2 more skip the zlib header. The
  // last 16 bytes are the chunk's checksum and the 12-byte end chunk. All of these stay whole, so
  // only the pixel data between them is spoilt; the XOR changes every byte it touches.
  for (size_t i = data + 6; i < bytes.size() - 16; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
  dir_.Write("damaged.png", bytes);

  const GraphicHandle h = LoadGraph(dir_.Path("damaged.png").c_str(), 0);
  // -7 is no possible size, so seeing it afterwards proves that the failed call left both outputs
  // untouched.
  int w = -7, hgt = -7;
  EXPECT_EQ(GetGraphSize(h, &w, &hgt), -1);
  EXPECT_EQ(w, -7);
  EXPECT_EQ(hgt, -7);
  EXPECT_EQ(DrawGraph(0, 0, h, 1), -1);
  EXPECT_EQ(platform_testing::BackScreenPixel(0, 0), kBlack);
}

TEST_F(ImagesTest, HandlesThatAreNoImageDoNothing) {
  const GraphicHandle real = Solid("real.png", 4, 4, kRed);
  // Zero, the value a failed load gives, an arbitrary number, and one well past the single handle
  // loaded here.
  for (GraphicHandle h : {0, -1, 12345, real + 1000}) {
    SCOPED_TRACE(h);
    int w = -7, hgt = -7;
    EXPECT_EQ(GetGraphSize(h, &w, &hgt), -1);
    EXPECT_EQ(w, -7);
    EXPECT_EQ(hgt, -7);
    EXPECT_EQ(DrawGraph(0, 0, h, 1), -1);
    EXPECT_EQ(DrawRotaGraph(10, 10, 1.0, 0.5, h, 1, 0), -1);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 640, 480, h, 1), -1);
  }
  EXPECT_EQ(platform_testing::BackScreenPixel(0, 0), kBlack);
  EXPECT_EQ(platform_testing::BackScreenPixel(10, 10), kBlack);
}

// One red pixel of a given alpha over white, drawn under a given blend setting.
TEST_F(ImagesTest, TransparencyAndBlendingMixAsExpected) {
  const GraphicHandle backdrop = Solid("white.png", 8, 8, kWhite);
  struct Case {
    const char* what;
    int imageAlpha;
    int blendMode, blendAlpha;
    int transparent;
    // The expected colour follows from this. Red is 255 in both layers and stays so, while green
    // and blue fall to 255 * (1 - coverage). At 128 / 255 that is 127; with pixel alpha and
    // blending both at 128 the coverage is about 0.252, which gives 191.
    double coverage;  // how much of the red shows over the white
  };
  const std::vector<Case> cases = {
      {"half-transparent pixel honoured", 128, 0, 0, 1, 128 / 255.0},
      {"half-transparent pixel drawn opaque", 128, 0, 0, 0, 1.0},
      {"opaque pixel blended at 128", 255, 1, 128, 1, 128 / 255.0},
      {"opaque draw blended at 128", 255, 1, 128, 0, 128 / 255.0},
      {"blending multiplies the pixel's alpha", 128, 1, 128, 1, 128 / 255.0 * 128 / 255.0},
      {"opaque draw ignores alpha under blending", 128, 1, 128, 0, 128 / 255.0},
      {"blend above 255 is 255", 255, 1, 300, 1, 1.0},
      {"blend below 0 is 0", 255, 1, -5, 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GraphicHandle red =
        Solid(std::string("red") + std::to_string(c.imageAlpha) + ".png", 1, 1, Argb(c.imageAlpha, 255, 0, 0));
    ClsDrawScreen();
    DrawGraph(0, 0, backdrop, 0);
    SetDrawBlendMode(c.blendMode, c.blendAlpha);
    DrawGraph(2, 2, red, c.transparent);
    SetDrawBlendMode(0, 0);
    const int other = int(std::lround(255 * (1 - c.coverage)));
    EXPECT_TRUE(Near(platform_testing::BackScreenPixel(2, 2), Argb(255, 255, other, other)));
    // The red picture is one pixel, so its right-hand neighbour must still be untouched backdrop.
    EXPECT_EQ(platform_testing::BackScreenPixel(3, 2), kWhite);
  }
  // One image drawn at changing strengths, as a fading sign is.
  const GraphicHandle half = Solid("half.png", 1, 1, Argb(128, 255, 0, 0));
  // The same handle is used throughout and 64 follows both a weaker and a stronger change, so a
  // result kept from an earlier strength would show up.
  for (int strength : {128, 64, 255, 64}) {
    for (int transparent : {1, 0}) {
      SCOPED_TRACE(strength * 10 + transparent);
      // The backdrop is repainted before each draw, because otherwise the red of earlier rounds
      // would add up under the new one.
      DrawGraph(6, 6, backdrop, 0);
      SetDrawBlendMode(1, strength);
      DrawGraph(6, 6, half, transparent);
      SetDrawBlendMode(0, 0);
      const double coverage = strength / 255.0 * (transparent ? 128 / 255.0 : 1.0);
      const int other = int(std::lround(255 * (1 - coverage)));
      EXPECT_TRUE(Near(platform_testing::BackScreenPixel(6, 6), Argb(255, 255, other, other)));
    }
  }
  // Blending ended: the next draw is at full strength again.
  const GraphicHandle red = Solid("red.png", 1, 1, kRed);
  // White from the last case still lies under (4, 4), so a strength of 128 left behind would show
  // as pink, not as exact red.
  SetDrawBlendMode(1, 128);
  SetDrawBlendMode(0, 0);
  DrawGraph(4, 4, red, 1);
  EXPECT_EQ(platform_testing::BackScreenPixel(4, 4), kRed);
}

TEST_F(ImagesTest, RotaGraphTurnsClockwiseWithoutMirroring) {
  // 12 x 12 blue, a red mark in the top-left corner and a green one in the top-right.
  std::vector<uint32_t> pixels(144, kBlue);
  // The marks fill the 4 x 4 corners, with the green one starting at column 8. Two different marks
  // are needed: with one alone, a mirrored picture could pass for a turned one.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      pixels[size_t(y) * 12 + x] = kRed;
      pixels[size_t(y) * 12 + 8 + x] = kGreen;
    }
  const GraphicHandle h = LoadGraph(WritePng("marks.png", 12, 12, pixels).c_str(), 0);
  // Centred at (100, 100): the image spans 94..105; corner centres lie 4 px in.
  constexpr int kTopLeft[2] = {96, 96}, kTopRight[2] = {103, 96}, kBottomRight[2] = {103, 103},
                kBottomLeft[2] = {96, 103};
  struct Case {
    // In radians. A quarter turn carries the red mark from top left to top right and the green one
    // from top right to bottom right; a turn the other way would put red at bottom left.
    double angle;
    const int* red;
    const int* green;
    const int* blue;  // a corner without a mark
  };
  const std::vector<Case> cases = {
      {0.0, kTopLeft, kTopRight, kBottomLeft},
      {kPi / 2, kTopRight, kBottomRight, kTopLeft},
      {kPi, kBottomRight, kBottomLeft, kTopRight},
      {3 * kPi / 2, kBottomLeft, kTopLeft, kBottomRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.angle);
    ClsDrawScreen();
    EXPECT_EQ(DrawRotaGraph(100, 100, 1.0, c.angle, h, 1, 0), 0);
    // The tolerance of 24 allows for slight mixing in the turn, while a wrong mark would be off by
    // 255 in two channels.
    EXPECT_TRUE(Near(platform_testing::BackScreenPixel(c.red[0], c.red[1]), kRed, 24));
    EXPECT_TRUE(Near(platform_testing::BackScreenPixel(c.green[0], c.green[1]), kGreen, 24));
    EXPECT_TRUE(Near(platform_testing::BackScreenPixel(c.blue[0], c.blue[1]), kBlue, 24));
    // Two pixels beyond the span of 94 to 105, which leaves one pixel of slack at the edge.
    EXPECT_EQ(platform_testing::BackScreenPixel(92, 100), kBlack);
    EXPECT_EQ(platform_testing::BackScreenPixel(107, 100), kBlack);
  }
}

TEST_F(ImagesTest, RotaGraphScalesAboutTheCentre) {
  const GraphicHandle h = Solid("square.png", 4, 4, kRed);
  struct Case {
    double scale;
    // The side is 4 * scale, centred on 200, so the span runs from 200 - 2 * scale to 200 + 2 *
    // scale - 1. At scale 6 that is 188 to 211.
    int first, last;  // the covered span on both axes around 200
  };
  const std::vector<Case> cases = {{1.0, 198, 201}, {2.0, 196, 203}, {6.0, 188, 211}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    ClsDrawScreen();
    EXPECT_EQ(DrawRotaGraph(200, 200, c.scale, 0.0, h, 1, 0), 0);
    for (int at : {c.first, c.last}) {
      EXPECT_EQ(platform_testing::BackScreenPixel(at, 200), kRed);
      EXPECT_EQ(platform_testing::BackScreenPixel(200, at), kRed);
    }
    // Both ends are tested from inside and outside on each axis, so a square one pixel too large,
    // too small or off centre fails.
    EXPECT_EQ(platform_testing::BackScreenPixel(c.first - 1, 200), kBlack);
    EXPECT_EQ(platform_testing::BackScreenPixel(c.last + 1, 200), kBlack);
    EXPECT_EQ(platform_testing::BackScreenPixel(200, c.first - 1), kBlack);
    EXPECT_EQ(platform_testing::BackScreenPixel(200, c.last + 1), kBlack);
  }
  ClsDrawScreen();
  EXPECT_EQ(DrawRotaGraph(200, 200, 0.0, 0.0, h, 1, 0), 0);  // shrunk to nothing
  EXPECT_EQ(platform_testing::BackScreenPixel(200, 200), kBlack);
}

// The whole back screen as it stands.
std::vector<uint32_t> Screen() {
  const uint32_t* pixels = platform_testing::BackScreenPixels();
  return std::vector<uint32_t>(pixels, pixels + 640 * 480);
}

// Compares whole words, the top byte included. Both vectors must have the same length, as the loop
// follows the first.
size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

// A rotated draw repeated with the same turn is blended from a copy kept of the
// turned pixels: it must give exactly what the first (SDL's own) draw gave, for
// cells, scales, strengths and places at the screen's edges; an opaque backdrop
// drawn by plain copy must show exactly its colours.
TEST_F(ImagesTest, RepeatedRotatedDrawsGiveTheSamePixelsAsTheFirst) {
  // The alpha varies on purpose: the backdrop is drawn with the transparency flag at 0, so its
  // alpha must be ignored and the screen must read as opaque.
  std::vector<uint32_t> backdropPixels(640 * 480);
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) backdropPixels[size_t(y) * 640 + x] = Argb((x + y) % 256, x % 256, y % 256, (x * y) % 256);
  const GraphicHandle backdrop = LoadGraph(WritePng("backdrop.png", 640, 480, backdropPixels).c_str(), 0);
  std::vector<uint32_t> sheetPixels(48 * 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 48; ++x)
      sheetPixels[size_t(y) * 48 + x] = Argb((x * 37 + y * 11) % 256, x * 5 % 256, y * 15 % 256, (x + y) * 7 % 256);
  const std::string sheetPath = WritePng("sheet.png", 48, 16, sheetPixels);
  const GraphicHandle whole = LoadGraph(sheetPath.c_str(), 0);
  GraphicHandle cells[2] = {-1, -1};
  ASSERT_EQ(LoadDivGraph(sheetPath.c_str(), 2, 2, 1, 24, 16, cells, 0), 0);

  ClsDrawScreen();
  // Drawn 5 left and 3 up, so screen pixel (0, 0) shows picture pixel (5, 3) and (634, 476) shows
  // the last one, (639, 479). Beyond that the cleared screen must remain.
  DrawGraph(-5, -3, backdrop, 0);
  EXPECT_EQ(platform_testing::BackScreenPixel(0, 0), backdropPixels[3 * 640 + 5] | 0xFF000000u);
  EXPECT_EQ(platform_testing::BackScreenPixel(634, 476), backdropPixels[479 * 640 + 639] | 0xFF000000u);
  EXPECT_EQ(platform_testing::BackScreenPixel(639, 479), kBlack);

  struct Case {
    const char* what;
    GraphicHandle handle;
    int x, y;
    double scale, angle;
    int strength;  // 0: no blending
  };
  const std::vector<Case> cases = {
      {"whole picture", whole, 320, 240, 1.0, 0.7, 0},   {"cell", cells[1], 100, 100, 1.0, 2.5, 0},
      {"scaled cell", cells[0], 200, 300, 1.7, -0.4, 0}, {"shrunk", whole, 400, 100, 0.6, 1.2, 0},
      {"blended at 50", whole, 320, 240, 1.0, 0.7, 50},  {"scaled, blended", cells[1], 150, 200, 2.3, 4.0, 200},
      {"at the right edge", whole, 636, 240, 1.3, 0.9, 0}, {"at the bottom", cells[0], 300, 478, 1.0, 0.3, 0},
      {"past the top-left", whole, 3, 3, 1.0, 0.5, 0},    {"quarter turn", cells[1], 320, 200, 1.0, kPi / 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The backdrop covers the whole screen, so each call starts from the same pixels and any
    // difference comes from the rotated draw alone.
    auto draw = [&] {
      DrawGraph(0, 0, backdrop, 0);
      SetDrawBlendMode(c.strength ? 1 : 0, c.strength);
      EXPECT_EQ(DrawRotaGraph(c.x, c.y, c.scale, c.angle, c.handle, 1, 0), 0);
      SetDrawBlendMode(0, 0);
      return Screen();
    };
    const std::vector<uint32_t> first = draw();
    // Three repeats, so the check does not hang on which of them first uses the kept copy.
    for (int again = 0; again < 3; ++again) EXPECT_EQ(Differing(draw(), first), 0u);
  }

  // The screen captured into the picture changes what the next turn shows.
  auto drawWhole = [&] {
    DrawGraph(0, 0, backdrop, 0);
    DrawRotaGraph(320, 240, 1.0, 0.7, whole, 1, 0);
    return Screen();
  };
  const std::vector<uint32_t> before = drawWhole();
  // Repeats the turn before the capture, so that a kept copy of the old pixels can exist. If the
  // capture did not discard it, the next draw would still show them.
  drawWhole();
  ClsDrawScreen();
  DrawGraph(0, 0, backdrop, 0);
  // The captured area is 148 - 100 = 48 by 116 - 100 = 16, exactly the picture's size.
  ASSERT_EQ(GetDrawScreenGraph(100, 100, 148, 116, whole, 0), 0);
  const std::vector<uint32_t> after = drawWhole();
  EXPECT_GT(Differing(after, before), 0u);
  EXPECT_EQ(Differing(drawWhole(), after), 0u);
}

// Unscaled, unturned draws are blended by the platform's own loop: it must give
// the very bytes SDL's software blitter gives for the same pixels with the blend
// strength worked into their alpha (rounded), for every alpha, with and without
// the transparency flag, at the screen's edges and for cells of a sheet.
TEST_F(ImagesTest, PlainDrawsMixExactlyAsSdlBlits) {
  constexpr int kW = 75, kH = 64;  // not a multiple of four: the row's tail is mixed too
  std::vector<uint32_t> backdropPixels(640 * 480), picturePixels(size_t(kW) * kH);
  uint32_t seed = 7;
  // A simple generator whose arithmetic wraps at 32 bits. With a fixed seed it gives the same
  // noise on every run, so a failure can be repeated.
  auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (uint32_t& p : backdropPixels) p = next() | 0xFF000000u;
  for (size_t i = 0; i < picturePixels.size(); ++i) {
    // Short runs of clear, opaque and every alpha, between long clear stretches
    // at the start and the middle of each row and a short one at its end.
    const int column = int(i % kW);
    const bool clear = column < 20 || (column >= 40 && column < 60) || column >= kW - 3;
    const uint32_t runs[] = {0, 255, uint32_t(i % 256)};
    // Alpha changes every 7 pixels: at i = 28 the index is 28 / 7 % 3 = 1, so 255; at i = 35 it is
    // 2, so the alpha is 35. Clear pixels keep random colours too, which would show if the loop
    // let them through.
    picturePixels[i] = (clear ? 0 : runs[i / 7 % 3]) << 24 | (next() & 0xFFFFFF);
  }
  const GraphicHandle backdrop = LoadGraph(WritePng("noise.png", 640, 480, backdropPixels).c_str(), 0);
  const std::string picturePath = WritePng("picture.png", kW, kH, picturePixels);
  const GraphicHandle whole = LoadGraph(picturePath.c_str(), 0);
  GraphicHandle cells[2] = {-1, -1};
  ASSERT_EQ(LoadDivGraph(picturePath.c_str(), 2, 1, 2, kW, kH / 2, cells, 0), 0);

  struct Case {
    const char* what;
    GraphicHandle handle;
    // The part of the picture that the handle stands for, so that SDL can be given the same cut.
    // The second cell starts at row 32.
    SDL_Rect cell;
    int x, y;
    int strength;  // 255: no blending
    int transparent;
  };
  const SDL_Rect all{0, 0, kW, kH};
  const std::vector<Case> cases = {
      {"inside", whole, all, 100, 50, 255, 1},
      {"past the left", whole, all, -30, 200, 255, 1},
      {"past the right", whole, all, 600, 10, 255, 1},
      {"past the bottom", whole, all, 300, 450, 255, 1},
      {"second cell", cells[1], {0, kH / 2, kW, kH / 2}, 7, 9, 255, 1},
      {"blended at 50", whole, all, 320, 240, 50, 1},
      {"blended at 200, past the top", cells[0], {0, 0, kW, kH / 2}, 500, -10, 200, 1},
      {"opaque draw blended at 128", whole, all, 33, 400, 128, 0},
      {"opaque draw blended at 1", whole, all, 200, 300, 1, 0},
  };
  SDL_Surface* expected = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 32, SDL_PIXELFORMAT_RGB888);
  ASSERT_TRUE(expected);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClsDrawScreen();
    DrawGraph(0, 0, backdrop, 0);
    SetDrawBlendMode(c.strength < 255 ? 1 : 0, c.strength);
    ASSERT_EQ(DrawGraph(c.x, c.y, c.handle, c.transparent), 0);
    SetDrawBlendMode(0, 0);

    std::vector<uint32_t> covered = picturePixels;
    for (uint32_t& p : covered) {
      // Adding 127 before dividing rounds to the nearest: alpha 3 at strength 50 is 150 / 255,
      // which becomes 1 and not 0. Without transparency the pixel's own alpha is dropped and the
      // strength stands alone.
      const uint32_t alpha = c.transparent ? ((p >> 24) * uint32_t(c.strength) + 127) / 255 : uint32_t(c.strength);
      p = alpha << 24 | (p & 0xFFFFFF);
    }
    // This surface uses the memory of covered without copying it, so the vector has to live until
    // the surface is freed below.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(covered.data(), kW, kH, 32, kW * 4, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_TRUE(source);
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_BLEND);
    // Resets the reference to the bare backdrop for each case. One copy is enough because rows of
    // 640 four-byte pixels have no padding.
    std::memcpy(expected->pixels, backdropPixels.data(), backdropPixels.size() * 4);
    // The blit takes only the position from at and writes the clipped rectangle back into it, so
    // both are fresh copies for each case.
    SDL_Rect cell = c.cell, at{c.x, c.y, 0, 0};
    ASSERT_EQ(SDL_BlitSurface(source, &cell, expected, &at), 0);
    SDL_FreeSurface(source);
    const std::vector<uint32_t> drawn = Screen();
    const auto* want = static_cast<const uint32_t*>(expected->pixels);
    size_t differing = 0;
    // The top byte is masked off, since the reference surface has no alpha channel to compare.
    for (size_t i = 0; i < drawn.size(); ++i) differing += (drawn[i] & 0xFFFFFF) != (want[i] & 0xFFFFFF);
    EXPECT_EQ(differing, 0u);
  }
  SDL_FreeSurface(expected);

  // A capture makes the picture opaque where it was clear: all of it shows after.
  ClsDrawScreen();
  DrawGraph(0, 0, backdrop, 0);
  ASSERT_EQ(GetDrawScreenGraph(0, 0, kW, kH, whole, 0), 0);
  ClsDrawScreen();
  // Drawn with transparency on over black, so any alpha left from the old picture would show as
  // dark gaps in its formerly clear columns.
  DrawGraph(0, 0, whole, 1);
  const std::vector<uint32_t> drawn = Screen();
  size_t differing = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) differing += ((drawn[size_t(y) * 640 + x] ^ backdropPixels[size_t(y) * 640 + x]) & 0xFFFFFF) != 0;
  EXPECT_EQ(differing, 0u);
}

TEST_F(ImagesTest, CapturedScreenDrawsBackAsItWas) {
  // Later used as the target of the captures, so it is made at the full screen size.
  const GraphicHandle backdrop = MakeGraph(640, 480, 0);
  ASSERT_NE(backdrop, -1);
  ASSERT_NE(backdrop, 0);
  // A blank image draws black, like any other image.
  DrawGraph(0, 0, Solid("white.png", 640, 480, kWhite), 0);
  DrawGraph(0, 0, backdrop, 1);
  EXPECT_EQ(platform_testing::BackScreenPixel(320, 240), kBlack);

  for (int round = 0; round < 2; ++round) {  // the one backdrop is reused
    SCOPED_TRACE(round);
    ClsDrawScreen();
    // The green square moves from x = 100 to x = 150 in the second round, so anything left from
    // the first capture would show where it stood.
    DrawGraph(100 + round * 50, 100, Solid("half.png", 50, 50, Argb(128, 0, 255, 0)), 1);
    DrawRotaGraph(300, 200, 2.0, 0.3, Solid("blue.png", 20, 10, kBlue), 1, 0);
    // Copied out now, because the screen is cleared and drawn over before the comparison.
    const std::vector<uint32_t> drawn(platform_testing::BackScreenPixels(),
                                      platform_testing::BackScreenPixels() + 640 * 480);
    EXPECT_EQ(GetDrawScreenGraph(0, 0, 640, 480, backdrop, 1), 0);
    EXPECT_EQ(ClsDrawScreen(), 0);
    const uint32_t* cleared = platform_testing::BackScreenPixels();
    EXPECT_EQ(std::vector<uint32_t>(cleared, cleared + 640 * 480), std::vector<uint32_t>(640 * 480, kBlack));
    DrawGraph(0, 0, backdrop, 1);
    const uint32_t* back = platform_testing::BackScreenPixels();
    // Must match to the last bit. The half-transparent green was already mixed with black when
    // first drawn, and drawing the capture with transparency on must not darken it a second time.
    EXPECT_EQ(std::vector<uint32_t>(back, back + 640 * 480), drawn);
  }
}

}  // namespace
