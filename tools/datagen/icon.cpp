// The desktop icon beside the program: the same volleyball as the window icon,
// larger, written next to dat/ in the game folder.
#include <cairo.h>

#include <stdexcept>
#include <string>

#include "platform/icon_paint.h"
#include "tools/datagen/datagen.h"

namespace {

constexpr int kDesktopIconSize = 128;

// Cairo keeps its pixels with the colour multiplied by the alpha.
uint32_t Premultiplied(uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto scale = [a](uint32_t c) { return (c * a + 127) / 255; };
  return a << 24 | scale(argb >> 16 & 0xff) << 16 | scale(argb >> 8 & 0xff) << 8 | scale(argb & 0xff);
}

}  // namespace

void GenerateIcon(const std::string& datDir) {
  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kDesktopIconSize, kDesktopIconSize);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < kDesktopIconSize; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < kDesktopIconSize; ++x)
      row[x] = Premultiplied(icon_paint::IconPixel(x, y, kDesktopIconSize));
  }
  cairo_surface_mark_dirty(surface);
  const std::string path = datDir + "/../quillby.png";
  const cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) throw std::runtime_error("cannot write " + path);
}
