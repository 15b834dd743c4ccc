// The image loader on arbitrary bytes, through the real platform headless: a
// whole image and a divided one are loaded, sized and drawn, then freed.
#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/video_internal.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

const FuzzFile& InputFile() {
  static const FuzzFile file("image.png");
  return file;
}

void DrawAll(GraphicHandle h) {
  DrawGraph(0, 0, h, 1);
  DrawRotaGraph(320, 240, 1.5, 0.5, h, 1, 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHeadlessPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFuzzFile(InputFile().path(), data, size)) return 0;
  GraphicHandle whole = LoadGraph(InputFile().c_str(), 0);
  // A body that fails to decode leaves the size untouched; a size given is within the limit.
  int w = 0, h = 0;
  GetGraphSize(whole, &w, &h);
  if (w < 0 || h < 0 || w > platform_video::kMaxImageSide || h > platform_video::kMaxImageSide) std::abort();
  DrawAll(whole);
  GraphicHandle cells[4] = {};
  if (LoadDivGraph(InputFile().c_str(), 4, 2, 2, 8, 8, cells, 0) == 0)
    for (GraphicHandle c : cells) DrawAll(c);
  ClsDrawScreen();
  platform_video::ImagesClose();  // what DxLib_End frees: memory stays flat from input to input
  return 0;
}
