// PNG decoding with libpng's simplified API: the header is read at the call, the
// body on the shared decoding workers, so start-up loads files in parallel.
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/data_file.h"
#include "platform/decode_budget.h"
#include "platform/decode_pool.h"
#include "platform/video_internal.h"

namespace {

using platform_video::DecodedPng;

// The file is read as a stream, so its length costs no memory of its own.
constexpr size_t kMaxPngFileBytes = SIZE_MAX;

// One file being decoded: the stream its header was read from, kept open for the body.
struct PngFile {
  png_image image{};
  FILE* stream = nullptr;
  ~PngFile() {
    png_image_free(&image);
    if (stream) std::fclose(stream);
  }
};

DecodedPng DecodeBody(PngFile& file) {
  DecodedPng out;
  file.image.format = PNG_FORMAT_BGRA;  // little-endian 0xAARRGGBB words
  try {
    out.argb.resize(size_t(file.image.width) * file.image.height);
    out.ok = png_image_finish_read(&file.image, nullptr, out.argb.data(), 0, nullptr) != 0;
  } catch (const std::bad_alloc&) {
    out.ok = false;  // no memory for the pixels: the picture fails as a missing one
  }
  if (!out.ok) out.argb = {};
  return out;
}

// The header of the regular file at path, read from the one descriptor it was
// opened with; nullptr for anything else.
std::unique_ptr<PngFile> OpenPng(const char* path) {
  const int fd = platform_files::OpenRegularFile(path, kMaxPngFileBytes, nullptr);
  if (fd < 0) return nullptr;
  auto file = std::make_unique<PngFile>();
  file->stream = fdopen(fd, "rb");
  if (!file->stream) {
    close(fd);
    return nullptr;
  }
  file->image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_stdio(&file->image, file->stream)) return nullptr;
  return file;
}

bool SizeAllowed(png_uint_32 w, png_uint_32 h) {
  using platform_video::kMaxImageSide;
  return w >= 1 && h >= 1 && w <= png_uint_32(kMaxImageSide) && h <= png_uint_32(kMaxImageSide);
}

}  // namespace

namespace platform_video {

bool StartPngDecode(const char* path, int* width, int* height, size_t* budgeted, std::future<DecodedPng>* body) {
  if (!path) return false;
  size_t reserved = 0;
  try {
    std::unique_ptr<PngFile> file = OpenPng(path);
    if (!file || !SizeAllowed(file->image.width, file->image.height)) return false;
    const size_t bytes = size_t(file->image.width) * file->image.height * 4;
    if (!platform_budget::ReserveDecoded(bytes)) return false;
    reserved = bytes;
    *width = int(file->image.width);
    *height = int(file->image.height);
    *body = platform_decode::Run([file = std::move(file)]() mutable { return DecodeBody(*file); });
  } catch (const std::bad_alloc&) {
    platform_budget::ReleaseDecoded(reserved);
    return false;
  }
  *budgeted = reserved;
  return true;
}

void StopPngDecoders() { platform_decode::StopWorkers(); }

}  // namespace platform_video
