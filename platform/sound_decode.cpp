// Reads a sound file whole into memory from one descriptor, checks it there and
// decodes it from those bytes: WAV through SDL's loader, Ogg Vorbis through
// vorbisfile, both converted to the mixer's format by an SDL audio stream. Every
// check that needs no decoding is made at the call; the body decodes later.
#include "platform/sound_decode.h"

#include <SDL.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>

#include "platform/data_file.h"
#include "platform/decode_budget.h"
#include "platform/decode_pool.h"

namespace platform_internal {
namespace {

constexpr int kMinChannels = 1;  // the mixer places mono and stereo; more has no place
constexpr int kMaxChannels = 2;
constexpr int kMinSourceRate = 8000;   // below this no game sound is meant
constexpr int kMaxSourceRate = 96000;  // above this a header is lying or wasteful
// Bounds the memory one sound can take, whatever its header claims: over six
// minutes of 44.1 kHz stereo, longer than any track of the game.
constexpr size_t kMaxDecodedBytes = size_t(64) << 20;
// No sound file is read past this; a WAV's samples shrink at most a few times in
// conversion, so a larger file could only give a sound beyond the decoded limit.
constexpr size_t kMaxSoundFileBytes = kMaxDecodedBytes;
// A damaged Ogg file shows as holes; past a few it is not worth playing.
constexpr int kMaxOggHoles = 8;
// The game's tracks are one link each and a chained file is at most a short
// playlist; vorbisfile keeps every link's headers (codebooks, tens of KB) while
// the file is open, so thousands of tiny links would take hundreds of MB.
constexpr int kMaxOggLinks = 16;
// An Ogg longer than this is streamed: kept compressed and decoded as it plays.
// The game's effects are WAVs of about a second and its shortest track lasts six;
// below this the lead and the ring a streamed track needs would save little.
constexpr uint64_t kStreamedMinSeconds = 4;
constexpr size_t kOggReadBytes = 16384;
// The largest possible Ogg page: header, full segment table, full body.
constexpr size_t kMaxOggPageBytes = 27 + 255 + 255 * 255;
constexpr uint8_t kOggEndOfStream = 0x04;
constexpr int kOutputChannels = 2;
constexpr size_t kOutputFrameBytes = kOutputChannels * sizeof(int16_t);
// Silence fed after a sound's end to push SDL's resampler empty (it holds back ~512 frames).
constexpr size_t kResamplerTailFrames = 2048;
// What that silence can add to the output at most (8 kHz up to 96 kHz, 12-fold).
constexpr size_t kResamplerTailBytes = kResamplerTailFrames * 12 * kOutputFrameBytes;
// The sample formats SDL's converter accepts.
constexpr std::array<SDL_AudioFormat, 10> kKnownSampleFormats = {
    AUDIO_U8,     AUDIO_S8,     AUDIO_U16LSB, AUDIO_U16MSB, AUDIO_S16LSB,
    AUDIO_S16MSB, AUDIO_S32LSB, AUDIO_S32MSB, AUDIO_F32LSB, AUDIO_F32MSB};

using Bytes = std::vector<uint8_t>;
using Step = TrackDecoder::Step;

bool FormatAccepted(SDL_AudioFormat format, int channels, int rate) {
  bool known = false;
  for (SDL_AudioFormat f : kKnownSampleFormats) known = known || f == format;
  return known && channels >= kMinChannels && channels <= kMaxChannels && rate >= kMinSourceRate &&
         rate <= kMaxSourceRate;
}

// Output frames for sourceFrames at rate, as the converter cuts them.
uint64_t OutputFrames(uint64_t sourceFrames, int rate, int outputRate) {
  return (sourceFrames * uint64_t(outputRate) + uint64_t(rate) / 2) / uint64_t(rate);
}

bool FitsDecodedLimit(uint64_t sourceFrames, int rate, int outputRate) {
  return OutputFrames(sourceFrames, rate, outputRate) * kOutputFrameBytes <= kMaxDecodedBytes;
}

// Cuts a whole decode back to the length it should have; false past the limit.
bool CutTo(std::vector<int16_t>& out, uint64_t frames) {
  out.resize(size_t(std::min<uint64_t>(out.size(), frames * kOutputChannels)));
  return out.size() * sizeof(int16_t) <= kMaxDecodedBytes;
}

struct StreamCloser {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Feeds source samples in and appends the converted output to the caller's
// buffer, never past the limit.
class Converter {
 public:
  Converter(SDL_AudioFormat format, int channels, int rate, int outputRate)
      : stream_(SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, kOutputChannels, outputRate)),
        sourceFrameBytes_(size_t(SDL_AUDIO_BITSIZE(format) / 8 * channels)),
        silence_(SDL_AUDIO_ISSIGNED(format) ? 0 : 0x80),
        rate_(rate),
        outputRate_(outputRate) {}
  bool Put(const void* data, size_t bytes, std::vector<int16_t>& out) {
    sourceFrames_ += bytes / sourceFrameBytes_;
    return stream_ && SDL_AudioStreamPut(stream_.get(), data, int(bytes)) == 0 && Drain(out);
  }
  // SDL's flush keeps back the resampler's last few hundred frames, so silence
  // is fed after the end; what comes out past Frames() is for the caller to cut.
  bool Finish(std::vector<int16_t>& out) {
    std::vector<uint8_t> tail(kResamplerTailFrames * sourceFrameBytes_, silence_);
    if (!stream_ || SDL_AudioStreamPut(stream_.get(), tail.data(), int(tail.size())) != 0) return false;
    return SDL_AudioStreamFlush(stream_.get()) == 0 && Drain(out);
  }
  // The output length of the source frames put so far.
  uint64_t Frames() const { return OutputFrames(sourceFrames_, rate_, outputRate_); }

 private:
  bool Drain(std::vector<int16_t>& out) {
    int available = SDL_AudioStreamAvailable(stream_.get());
    size_t bytes = size_t(available) / kOutputFrameBytes * kOutputFrameBytes;
    if (bytes == 0) return true;
    if (drainedBytes_ + bytes > kMaxDecodedBytes + kResamplerTailBytes) return false;
    const size_t have = out.size();
    out.resize(have + bytes / sizeof(int16_t));
    int got = SDL_AudioStreamGet(stream_.get(), out.data() + have, int(bytes));
    if (got < 0) return false;
    out.resize(have + size_t(got) / sizeof(int16_t));
    drainedBytes_ += size_t(got);
    return true;
  }

  std::unique_ptr<SDL_AudioStream, StreamCloser> stream_;
  size_t sourceFrameBytes_;
  uint8_t silence_;
  int rate_;
  int outputRate_;
  size_t sourceFrames_ = 0;
  size_t drainedBytes_ = 0;
};

// ---- WAV ------------------------------------------------------------------------

struct WavFreer {
  void operator()(Uint8* p) const { SDL_FreeWAV(p); }
};

// A WAV's raw samples as SDL's loader gives them; only the conversion waits.
struct WavData {
  std::unique_ptr<Uint8, WavFreer> data;
  Uint32 length = 0;
  SDL_AudioSpec spec{};
  uint64_t outputFrames = 0;
};

uint32_t Le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

// SDL's loader allocates the length a "fmt " or "data" chunk claims before it
// reads a byte of it, so a few bytes could claim four gigabytes: both chunks
// must lie inside the file.
bool WavChunksFit(const Bytes& b) {
  const uint64_t size = b.size();
  if (size < 12 || std::memcmp(&b[8], "WAVE", 4) != 0) return false;
  bool fmtFits = false, dataFits = false;
  for (uint64_t at = 12; at + 8 <= size;) {
    const uint64_t length = Le32(&b[at + 4]);
    const bool fits = at + 8 + length <= size;
    if (std::memcmp(&b[at], "fmt ", 4) == 0) fmtFits = fits;
    if (std::memcmp(&b[at], "data", 4) == 0 && !dataFits) dataFits = fits;
    if (!fits) break;
    at += 8 + length + (length & 1);
  }
  return fmtFits && dataFits;
}

bool LoadWav(const Bytes& bytes, int outputRate, WavData& wav) {
  if (!WavChunksFit(bytes)) return false;
  // A cut-off file is an error, not a shorter sound.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  Uint8* raw = nullptr;
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav.spec, &raw, &wav.length)) return false;
  wav.data.reset(raw);
  const SDL_AudioSpec& spec = wav.spec;
  if (!FormatAccepted(spec.format, spec.channels, spec.freq)) return false;
  const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
  if (!FitsDecodedLimit(wav.length / frameBytes, spec.freq, outputRate)) return false;
  wav.outputFrames = OutputFrames(wav.length / frameBytes, spec.freq, outputRate);
  return true;
}

bool DecodeWav(const WavData& wav, int outputRate, std::vector<int16_t>& out) {
  Converter converter(wav.spec.format, wav.spec.channels, wav.spec.freq, outputRate);
  out.reserve(size_t(wav.outputFrames) * kOutputChannels);
  return converter.Put(wav.data.get(), wav.length, out) && converter.Finish(out) && CutTo(out, converter.Frames());
}

// ---- Ogg Vorbis ----------------------------------------------------------------------

// A whole Ogg file ends with a complete page that carries the end-of-stream
// flag; vorbisfile itself plays a cut-off file as a shorter one.
bool OggEndsWhole(const Bytes& b) {
  if (b.size() < 27) return false;
  const size_t tailBytes = std::min(b.size(), kMaxOggPageBytes);
  const uint8_t* tail = b.data() + (b.size() - tailBytes);
  for (size_t at = tailBytes - 27 + 1; at-- > 0;) {
    if (std::memcmp(&tail[at], "OggS", 4) != 0 || tail[at + 4] != 0) continue;
    size_t segments = tail[at + 26];
    if (at + 27 + segments > tailBytes) continue;
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += tail[at + 27 + i];
    if (at + 27 + segments + body == tailBytes) return (tail[at + 5] & kOggEndOfStream) != 0;
  }
  return false;
}

// Vorbisfile reports a hole wherever a page is missing from a stream's sequence
// (a damaged page fails its checksum and drops out). The same count, made with
// libogg's page sync alone, tells a file too damaged to play without decoding
// it; the beginnings of streams it meets are the file's chained links.
bool OggPagesWithinLimits(const Bytes& b) {
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  int holes = 0, links = 0;
  long serial = -1, expected = 0;
  bool ok = true;
  for (size_t at = 0; ok && at < b.size() && holes <= kMaxOggHoles && links <= kMaxOggLinks;) {
    const size_t n = std::min(kOggReadBytes, b.size() - at);
    char* buffer = ogg_sync_buffer(&sync, long(n));
    ok = buffer != nullptr;
    if (!ok) break;
    std::memcpy(buffer, &b[at], n);
    ogg_sync_wrote(&sync, long(n));
    at += n;
    ogg_page page;
    int status;
    while ((status = ogg_sync_pageout(&sync, &page)) != 0) {
      if (status < 0) continue;  // bytes skipped to the next page that checks out
      const long pageSerial = ogg_page_serialno(&page), number = long(ogg_page_pageno(&page));
      if (ogg_page_bos(&page)) ++links;
      else if (pageSerial == serial && number != expected) ++holes;
      serial = pageSerial;
      expected = number + 1;
    }
  }
  ogg_sync_clear(&sync);
  return ok && holes <= kMaxOggHoles && links <= kMaxOggLinks;
}

// Vorbisfile reads the bytes in memory through these.
struct MemorySource {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
};

size_t ReadMemory(void* to, size_t size, size_t count, void* from) {
  auto* m = static_cast<MemorySource*>(from);
  if (size == 0) return 0;
  const size_t n = std::min(count, (m->size - m->at) / size);
  std::memcpy(to, m->data + m->at, n * size);
  m->at += n * size;
  return n;
}

int SeekMemory(void* from, ogg_int64_t offset, int whence) {
  auto* m = static_cast<MemorySource*>(from);
  const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? ogg_int64_t(m->at) : ogg_int64_t(m->size);
  if (offset < -base || base + offset > ogg_int64_t(m->size)) return -1;
  m->at = size_t(base + offset);
  return 0;
}

long TellMemory(void* from) { return long(static_cast<MemorySource*>(from)->at); }

constexpr ov_callbacks kMemoryCallbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};

struct VorbisCloser {
  void operator()(OggVorbis_File* vf) const {
    ov_clear(vf);
    delete vf;
  }
};

// An Ogg Vorbis file opened over bytes that outlive it.
class OggFile {
 public:
  OggFile() = default;
  OggFile(const OggFile&) = delete;  // vorbisfile holds the source's address
  OggFile& operator=(const OggFile&) = delete;
  bool Open(const Bytes& bytes) {
    source_ = {bytes.data(), bytes.size(), 0};
    vf_.reset(new OggVorbis_File{});
    if (ov_open_callbacks(&source_, vf_.get(), nullptr, 0, kMemoryCallbacks) == 0) return true;
    delete vf_.release();  // vorbisfile cleans up after itself when it fails
    return false;
  }
  OggVorbis_File* get() const { return vf_.get(); }

 private:
  MemorySource source_;
  std::unique_ptr<OggVorbis_File, VorbisCloser> vf_;
};

// What an Ogg file's headers say, once they pass every limit.
struct OggHeader {
  int rate = 0;
  uint64_t sourceFrames = 0;
  uint64_t outputFrames = 0;
};

bool ReadOggHeader(const Bytes& bytes, int outputRate, OggHeader& header) {
  OggFile file;
  if (!file.Open(bytes) || ov_streams(file.get()) > kMaxOggLinks) return false;
  const vorbis_info* info = ov_info(file.get(), -1);
  // The rate is checked as a long first: a huge one would wrap in the int conversion.
  if (!info || info->rate > kMaxSourceRate || !FormatAccepted(AUDIO_S16LSB, info->channels, int(info->rate)))
    return false;
  const ogg_int64_t frames = ov_pcm_total(file.get(), -1);
  if (frames < 0 || !FitsDecodedLimit(uint64_t(frames), int(info->rate), outputRate)) return false;
  header.rate = int(info->rate);
  header.sourceFrames = uint64_t(frames);
  header.outputFrames = OutputFrames(header.sourceFrames, header.rate, outputRate);
  return true;
}

// One pass through an Ogg file, decoded chunk by chunk, so the output grows
// with what the file really holds. Every decode of a file, whole, checked or
// streamed, goes through this, so all of them give the same samples.
class OggPass {
 public:
  explicit OggPass(int outputRate) : outputRate_(outputRate) {}
  bool Open(const Bytes& bytes) {
    if (!file_.Open(bytes)) return false;
    const vorbis_info* info = ov_info(file_.get(), -1);
    if (!info || info->rate > kMaxSourceRate || !FormatAccepted(AUDIO_S16LSB, info->channels, int(info->rate)))
      return false;
    first_ = *info;
    converter_.emplace(AUDIO_S16LSB, first_.channels, int(first_.rate), outputRate_);
    chunk_.resize(kOggReadBytes);
    return true;
  }
  // Appends what the next chunk gives; at the end, the converter's rest.
  Step Next(std::vector<int16_t>& out) {
    for (;;) {
      int section = 0;
      long got = ov_read(file_.get(), chunk_.data(), int(chunk_.size()), 0, 2, 1, &section);
      if (got == 0) return converter_->Finish(out) ? Step::kEnd : Step::kFail;
      if (got == OV_HOLE && ++holes_ <= kMaxOggHoles) continue;
      if (got < 0) return Step::kFail;
      // A chained file may change its format part-way; the converter cannot follow.
      const vorbis_info* now = ov_info(file_.get(), section);
      if (!now || now->channels != first_.channels || now->rate != first_.rate) return Step::kFail;
      return converter_->Put(chunk_.data(), size_t(got), out) ? Step::kMore : Step::kFail;
    }
  }
  uint64_t Frames() const { return converter_->Frames(); }  // the pass's length once it has ended

 private:
  OggFile file_;
  vorbis_info first_{};
  std::optional<Converter> converter_;
  std::vector<char> chunk_;
  int holes_ = 0;
  int outputRate_;
};

bool DecodeOggWhole(const Bytes& bytes, int outputRate, uint64_t expectedFrames, std::vector<int16_t>& out) {
  OggPass pass(outputRate);
  if (!pass.Open(bytes)) return false;
  out.reserve(size_t(expectedFrames) * kOutputChannels);
  Step step;
  while ((step = pass.Next(out)) == Step::kMore) {
  }
  return step == Step::kEnd && CutTo(out, pass.Frames());
}

// Decodes a streamed track's whole pass to prove it plays, keeping only its
// lead and its length.
SoundBody CheckTrack(const Bytes& bytes, int outputRate) {
  OggPass pass(outputRate);
  if (!pass.Open(bytes)) return {};
  SoundBody body;
  body.samples.reserve(kTrackLeadFrames * kOutputChannels);
  std::vector<int16_t> piece;
  uint64_t frames = 0;
  Step step;
  do {
    piece.clear();
    step = pass.Next(piece);
    const size_t room = kTrackLeadFrames * kOutputChannels - body.samples.size();
    body.samples.insert(body.samples.end(), piece.begin(), piece.begin() + long(std::min(room, piece.size())));
    frames += piece.size() / kOutputChannels;
  } while (step == Step::kMore);
  frames = std::min(frames, pass.Frames());
  if (step != Step::kEnd || frames == 0 || frames * kOutputFrameBytes > kMaxDecodedBytes) return {};
  body.samples.resize(size_t(std::min<uint64_t>(body.samples.size(), frames * kOutputChannels)));
  body.frames = size_t(frames);
  return body;
}

class OggTrackDecoder : public TrackDecoder {
 public:
  OggTrackDecoder(const SoundBytes& bytes, int outputRate, size_t passFrames)
      : bytes_(bytes), pass_(outputRate), passFrames_(passFrames) {}
  bool Open() { return pass_.Open(*bytes_); }
  // The same frames the check counted, cut where it cut them.
  Step Next(std::vector<int16_t>& out) override {
    const size_t had = out.size();
    const Step step = pass_.Next(out);
    if (step == Step::kFail) return step;
    const size_t got = (out.size() - had) / kOutputChannels, room = passFrames_ - given_;
    if (got > room) out.resize(had + room * kOutputChannels);
    given_ += std::min(got, room);
    return step == Step::kEnd && given_ != passFrames_ ? Step::kFail : step;
  }

 private:
  SoundBytes bytes_;  // before pass_, which reads them
  OggPass pass_;
  size_t passFrames_;
  size_t given_ = 0;
};

// ---- Loading --------------------------------------------------------------------------

// A file that passed every check made without decoding.
struct CheckedFile {
  std::shared_ptr<Bytes> bytes;  // an Ogg file's bytes (a WAV's are in wav once loaded)
  std::unique_ptr<WavData> wav;
  OggHeader ogg;
  int sourceRate = 0;
};

// The kind of file is told by its first bytes, not its name.
bool CheckFile(const char* path, int outputRate, CheckedFile& c) {
  auto bytes = std::make_shared<Bytes>();
  if (!platform_files::ReadRegularFile(path, kMaxSoundFileBytes, *bytes) || bytes->size() < 4) return false;
  if (std::memcmp(bytes->data(), "RIFF", 4) == 0) {
    c.wav = std::make_unique<WavData>();
    if (!LoadWav(*bytes, outputRate, *c.wav)) return false;
    c.sourceRate = c.wav->spec.freq;
    return true;
  }
  if (std::memcmp(bytes->data(), "OggS", 4) != 0 || !OggEndsWhole(*bytes) || !OggPagesWithinLimits(*bytes) ||
      !ReadOggHeader(*bytes, outputRate, c.ogg))
    return false;
  c.sourceRate = c.ogg.rate;
  c.bytes = std::move(bytes);
  return true;
}

// Worker tasks move what they hold into locals, so it is freed the moment the
// decode ends: the task itself lives on in its future until the result is taken.
SoundBody DecodeBody(std::unique_ptr<WavData> wav, std::shared_ptr<Bytes> bytes, uint64_t oggFrames, int outputRate,
                     BudgetHold hold) {
  SoundBody body;
  try {
    const bool ok = wav ? DecodeWav(*wav, outputRate, body.samples)
                        : DecodeOggWhole(*bytes, outputRate, oggFrames, body.samples);
    if (!ok || body.samples.empty()) return {};
  } catch (const std::bad_alloc&) {
    return {};
  }
  body.frames = body.samples.size() / kOutputChannels;
  body.hold = std::move(hold);
  return body;
}

SoundBody CheckBody(std::shared_ptr<Bytes> bytes, int outputRate) {
  try {
    return CheckTrack(*bytes, outputRate);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

bool StartLoad(const char* path, int outputRate, SoundLoad* out) {
  CheckedFile c;
  if (!CheckFile(path, outputRate, c)) return false;
  const bool streamed = !c.wav && c.ogg.sourceFrames > kStreamedMinSeconds * uint64_t(c.ogg.rate);
  if (streamed) {
    const size_t held = c.bytes->size() + (kTrackLeadFrames + kTrackRingFrames) * kOutputFrameBytes;
    if (!out->hold.Reserve(held)) return false;
    out->trackBytes = c.bytes;
    out->body = platform_decode::Run([bytes = std::move(c.bytes), outputRate]() mutable {
      return CheckBody(std::move(bytes), outputRate);
    });
  } else {
    BudgetHold hold;
    if (!hold.Reserve(size_t(c.wav ? c.wav->outputFrames : c.ogg.outputFrames) * kOutputFrameBytes)) return false;
    out->body = platform_decode::Run([wav = std::move(c.wav), bytes = std::move(c.bytes), frames = c.ogg.outputFrames,
                                      outputRate, hold = std::move(hold)]() mutable {
      return DecodeBody(std::move(wav), std::move(bytes), frames, outputRate, std::move(hold));
    });
  }
  out->sourceRate = c.sourceRate;
  return true;
}

}  // namespace

bool BudgetHold::Reserve(size_t bytes) {
  *this = BudgetHold();
  if (bytes > 0 && !platform_budget::ReserveDecoded(bytes)) return false;
  bytes_ = bytes;
  return true;
}

BudgetHold::BudgetHold(BudgetHold&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }

BudgetHold& BudgetHold::operator=(BudgetHold&& other) noexcept {
  if (this != &other) {
    if (bytes_ > 0) platform_budget::ReleaseDecoded(bytes_);
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

BudgetHold::~BudgetHold() {
  if (bytes_ > 0) platform_budget::ReleaseDecoded(bytes_);
}

bool DecodeSoundFile(const char* path, int outputRate, DecodedSound& out) {
  try {
    CheckedFile c;
    if (!CheckFile(path, outputRate, c)) return false;
    const bool ok = c.wav ? DecodeWav(*c.wav, outputRate, out.samples)
                          : DecodeOggWhole(*c.bytes, outputRate, c.ogg.outputFrames, out.samples);
    out.sourceRate = c.sourceRate;
    return ok;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

bool StartSoundLoad(const char* path, int outputRate, SoundLoad* out) {
  try {
    return path && StartLoad(path, outputRate, out);
  } catch (const std::exception&) {  // no memory for the load or its queued decode
    *out = SoundLoad();
    return false;
  }
}

void StopSoundDecoders() { platform_decode::StopWorkers(); }

std::unique_ptr<TrackDecoder> TrackDecoder::Open(const SoundBytes& bytes, int outputRate, size_t passFrames) {
  try {
    auto decoder = std::make_unique<OggTrackDecoder>(bytes, outputRate, passFrames);
    if (!bytes || !decoder->Open()) return nullptr;
    return decoder;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace platform_internal
