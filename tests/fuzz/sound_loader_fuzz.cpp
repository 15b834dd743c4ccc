// The sound loader on arbitrary bytes, WAV or Ogg Vorbis: whatever the header
// claims, a decode stays within its limit and gives whole stereo frames, and an
// Ogg streamed from the same bytes gives exactly the samples of its whole decode.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/sound_decode.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

using platform_internal::TrackDecoder;

constexpr int kMixerRate = 44100;
constexpr size_t kDecodedLimitBytes = size_t(64) << 20;  // the loader's own limit per sound

const FuzzFile& InputFile() {
  static const FuzzFile file("sound");
  return file;
}

void CheckStreamed(const uint8_t* data, size_t size, const std::vector<int16_t>& whole) {
  auto bytes = std::make_shared<const std::vector<uint8_t>>(data, data + size);
  std::unique_ptr<TrackDecoder> decoder = TrackDecoder::Open(bytes, kMixerRate, whole.size() / 2);
  if (!decoder) std::abort();
  std::vector<int16_t> streamed;
  TrackDecoder::Step step;
  while ((step = decoder->Next(streamed)) == TrackDecoder::Step::kMore) {
  }
  if (step != TrackDecoder::Step::kEnd || streamed != whole) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFuzzFile(InputFile().path(), data, size)) return 0;
  platform_internal::DecodedSound sound;
  if (!platform_internal::DecodeSoundFile(InputFile().c_str(), kMixerRate, sound)) return 0;
  if (sound.samples.size() % 2 != 0) std::abort();
  if (sound.samples.size() * sizeof(int16_t) > kDecodedLimitBytes) std::abort();
  if (size >= 4 && std::memcmp(data, "OggS", 4) == 0) CheckStreamed(data, size, sound.samples);
  return 0;
}
