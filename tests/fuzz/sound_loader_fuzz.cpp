// The sound loader on arbitrary bytes, WAV or Ogg Vorbis: whatever the header
// claims, a decode stays within its limit and gives whole stereo frames.
#include <cstdint>
#include <cstdlib>

#include "platform/sound_decode.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

constexpr int kMixerRate = 44100;
constexpr size_t kDecodedLimitBytes = size_t(64) << 20;  // the loader's own limit per sound

const FuzzFile& InputFile() {
  static const FuzzFile file("sound");
  return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFuzzFile(InputFile().path(), data, size)) return 0;
  platform_internal::DecodedSound sound;
  if (!platform_internal::DecodeSoundFile(InputFile().c_str(), kMixerRate, sound)) return 0;
  if (sound.samples.size() % 2 != 0) std::abort();
  if (sound.samples.size() * sizeof(int16_t) > kDecodedLimitBytes) std::abort();
  return 0;
}
