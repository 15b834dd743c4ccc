// Decoding of WAV and Ogg Vorbis files, each read once into memory, into the
// mixer's 16-bit stereo at a chosen rate, with the limits that keep an untrusted file harmless.
#pragma once
#include <cstddef>
#include <cstdint>
#include <future>
#include <memory>
#include <vector>

namespace platform_internal {

// A streamed track's first frames, decoded at load so that it starts at once (0.5 s at 44.1 kHz).
constexpr size_t kTrackLeadFrames = 22050;
// What the feeder decodes ahead of the mixer while a streamed track plays (1 s at 44.1 kHz).
constexpr size_t kTrackRingFrames = 44100;

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

// A share of the decoded-data budget, given back when it is destroyed.
class BudgetHold {
 public:
  BudgetHold() = default;
  // Takes bytes from the budget, giving back what it held before; false, holding
  // nothing, if the budget cannot give them.
  bool Reserve(size_t bytes);
  BudgetHold(BudgetHold&& other) noexcept;
  BudgetHold& operator=(BudgetHold&& other) noexcept;
  ~BudgetHold();
  bool held() const { return bytes_ > 0; }

 private:
  size_t bytes_ = 0;
};

struct DecodedSound {
  std::vector<int16_t> samples;  // interleaved stereo at the rate asked for
  int sourceRate = 0;            // the file's own frames per second
};

// False for a file that is missing, unreadable, undecodable or beyond a limit.
bool DecodeSoundFile(const char* path, int outputRate, DecodedSound& out);

// What a worker gives back for a load.
struct SoundBody {
  std::vector<int16_t> samples;  // the whole sound; of a streamed track, only its lead
  size_t frames = 0;             // its length at the output rate (streamed: of one pass); 0 if it failed
  BudgetHold hold;               // the budget a sound decoded whole takes
};

struct SoundLoad {
  int sourceRate = 0;
  std::future<SoundBody> body;  // decoded whole, or for a streamed track checked whole
  SoundBytes trackBytes;        // a streamed track's file; null for a sound decoded whole
  BudgetHold hold;              // the budget a streamed track takes: its file, lead and ring
};

// Reads the file, checks it now and decodes (or, for a long Ogg, checks) its body
// on a decoding worker. False at once for a file that is missing, not a regular
// file, unreadable, has an invalid header, is beyond a limit or the budget, is cut
// off (Ogg: no complete end-of-stream page), shows too many holes or has too many
// chained links. A body that fails to decode later gives no samples.
bool StartSoundLoad(const char* path, int outputRate, SoundLoad* out);
void StopSoundDecoders();  // waits for the queued decodes, then ends the workers

// Decodes one pass of a streamed track from its bytes, piece by piece, exactly
// as the check at load (and a whole decode) did.
class TrackDecoder {
 public:
  enum class Step { kMore, kEnd, kFail };
  virtual ~TrackDecoder() = default;
  // passFrames, what the check found, is the pass's length. Null if it cannot open.
  static std::unique_ptr<TrackDecoder> Open(const SoundBytes& bytes, int outputRate, size_t passFrames);
  // Appends the next frames of the pass to out.
  virtual Step Next(std::vector<int16_t>& out) = 0;
};

}  // namespace platform_internal
