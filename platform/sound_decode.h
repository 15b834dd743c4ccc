// Decoding of a whole WAV or Ogg Vorbis file into the mixer's 16-bit stereo at
// a chosen rate, with the limits that keep an untrusted file harmless.
#pragma once
#include <cstdint>
#include <future>
#include <vector>

namespace platform_internal {

struct DecodedSound {
  std::vector<int16_t> samples;  // interleaved stereo at the rate asked for
  int sourceRate = 0;            // the file's own frames per second
};

// False for a file that is missing, unreadable, undecodable or beyond a limit.
bool DecodeSoundFile(const char* path, int outputRate, DecodedSound& out);

// Checks the file now and decodes its body on a decoding worker. False at once for
// a file that is missing, unreadable, has an invalid header, is beyond a limit,
// is cut off (Ogg: no complete end-of-stream page) or shows too many holes. A body
// that fails to decode later gives no samples.
bool StartSoundDecode(const char* path, int outputRate, int* sourceRate, std::future<std::vector<int16_t>>* body);
void StopSoundDecoders();  // waits for the queued decodes, then ends the workers

}  // namespace platform_internal
