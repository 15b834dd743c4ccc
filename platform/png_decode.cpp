// PNG decoding with libpng's simplified API: the header is read at the call, the
// body on the shared decoding workers, so start-up loads files in parallel.
#include <png.h>

#include <memory>

#include "platform/decode_pool.h"
#include "platform/video_internal.h"

namespace {

using platform_video::DecodedPng;

struct PngFile {
  png_image image{};
  ~PngFile() { png_image_free(&image); }
};

DecodedPng DecodeBody(PngFile& file) {
  DecodedPng out;
  file.image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  out.argb.resize(size_t(file.image.width) * file.image.height);
  out.ok = png_image_finish_read(&file.image, nullptr, out.argb.data(), 0, nullptr) != 0;
  if (!out.ok) out.argb = {};
  return out;
}

}  // namespace

namespace platform_video {

bool StartPngDecode(const char* path, int* width, int* height, std::future<DecodedPng>* body) {
  if (!path) return false;
  auto file = std::make_unique<PngFile>();
  file->image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&file->image, path)) return false;
  const png_uint_32 w = file->image.width, h = file->image.height;
  if (w < 1 || h < 1 || w > png_uint_32(kMaxImageSide) || h > png_uint_32(kMaxImageSide))
    return false;
  *width = int(w);
  *height = int(h);
  *body = platform_decode::Run([file = std::move(file)]() mutable { return DecodeBody(*file); });
  return true;
}

void StopPngDecoders() { platform_decode::StopWorkers(); }

}  // namespace platform_video
