// Reads a sound file whole: WAV through SDL's loader, Ogg Vorbis through
// vorbisfile, both converted once to the mixer's format by an SDL audio stream.
// Every check that needs no decoding is made at the call; the body decodes later.
#include "platform/sound_decode.h"

#include <SDL.h>
#include <ogg/ogg.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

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
// A damaged Ogg file shows as holes; past a few it is not worth playing.
constexpr int kMaxOggHoles = 8;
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

bool FormatAccepted(SDL_AudioFormat format, int channels, int rate) {
  bool known = false;
  for (SDL_AudioFormat f : kKnownSampleFormats) known = known || f == format;
  return known && channels >= kMinChannels && channels <= kMaxChannels && rate >= kMinSourceRate &&
         rate <= kMaxSourceRate;
}

struct StreamCloser {
  void operator()(SDL_AudioStream* s) const { SDL_FreeAudioStream(s); }
};

// Feeds source samples in and collects the converted output, never past the limit.
class Converter {
 public:
  Converter(SDL_AudioFormat format, int channels, int rate, int outputRate)
      : stream_(SDL_NewAudioStream(format, Uint8(channels), rate, AUDIO_S16SYS, kOutputChannels, outputRate)),
        sourceFrameBytes_(size_t(SDL_AUDIO_BITSIZE(format) / 8 * channels)),
        silence_(SDL_AUDIO_ISSIGNED(format) ? 0 : 0x80),
        rate_(rate),
        outputRate_(outputRate) {}
  bool Put(const void* data, size_t bytes) {
    sourceFrames_ += bytes / sourceFrameBytes_;
    return stream_ && SDL_AudioStreamPut(stream_.get(), data, int(bytes)) == 0 && Drain();
  }
  // SDL's flush keeps back the resampler's last few hundred frames, so silence
  // is fed after the end and the output cut back to the length it should have.
  bool Finish(std::vector<int16_t>& out) {
    std::vector<uint8_t> tail(kResamplerTailFrames * sourceFrameBytes_, silence_);
    if (!stream_ || SDL_AudioStreamPut(stream_.get(), tail.data(), int(tail.size())) != 0) return false;
    if (SDL_AudioStreamFlush(stream_.get()) != 0 || !Drain()) return false;
    uint64_t frames = (uint64_t(sourceFrames_) * uint64_t(outputRate_) + uint64_t(rate_) / 2) / uint64_t(rate_);
    output_.resize(std::min(output_.size(), size_t(frames) * kOutputChannels));
    if (output_.size() * sizeof(int16_t) > kMaxDecodedBytes) return false;
    out = std::move(output_);
    return true;
  }

 private:
  bool Drain() {
    int available = SDL_AudioStreamAvailable(stream_.get());
    size_t bytes = size_t(available) / kOutputFrameBytes * kOutputFrameBytes;
    if (bytes == 0) return true;
    size_t have = output_.size() * sizeof(int16_t);
    if (have + bytes > kMaxDecodedBytes + kResamplerTailBytes) return false;
    output_.resize((have + bytes) / sizeof(int16_t));
    int got = SDL_AudioStreamGet(stream_.get(), reinterpret_cast<uint8_t*>(output_.data()) + have, int(bytes));
    if (got < 0) return false;
    output_.resize((have + size_t(got)) / sizeof(int16_t));
    return true;
  }

  std::unique_ptr<SDL_AudioStream, StreamCloser> stream_;
  std::vector<int16_t> output_;
  size_t sourceFrameBytes_;
  uint8_t silence_;
  int rate_;
  int outputRate_;
  size_t sourceFrames_ = 0;
};

struct WavFreer {
  void operator()(Uint8* p) const { SDL_FreeWAV(p); }
};

uint32_t Le32(const uint8_t* b) { return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24; }

// SDL's loader allocates the length a "fmt " or "data" chunk claims before it
// reads a byte of it, so a few bytes could claim four gigabytes: both chunks
// must lie inside the file. Leaves the stream at the file's start.
bool WavChunksFit(SDL_RWops* rw, Sint64 size) {
  uint8_t head[12];
  bool fmtFits = false, dataFits = false;
  Sint64 at = 12;
  if (SDL_RWread(rw, head, 1, 12) != 12 || std::memcmp(head + 8, "WAVE", 4) != 0) return false;
  while (at + 8 <= size && SDL_RWseek(rw, at, RW_SEEK_SET) == at && SDL_RWread(rw, head, 1, 8) == 8) {
    const Sint64 length = Le32(head + 4);
    const bool fits = at + 8 + length <= size;
    if (std::memcmp(head, "fmt ", 4) == 0) fmtFits = fits;
    if (std::memcmp(head, "data", 4) == 0 && !dataFits) dataFits = fits;
    if (!fits) break;
    at += 8 + length + (length & 1);
  }
  return fmtFits && dataFits && SDL_RWseek(rw, 0, RW_SEEK_SET) == 0;
}

// Output frames for sourceFrames at rate, as the converter cuts them.
uint64_t OutputFrames(uint64_t sourceFrames, int rate, int outputRate) {
  return (sourceFrames * uint64_t(outputRate) + uint64_t(rate) / 2) / uint64_t(rate);
}

bool FitsDecodedLimit(uint64_t sourceFrames, int rate, int outputRate) {
  return OutputFrames(sourceFrames, rate, outputRate) * kOutputFrameBytes <= kMaxDecodedBytes;
}

// A file that passed every check made without decoding, holding what its body needs.
class CheckedSound {
 public:
  virtual ~CheckedSound() = default;
  virtual bool Decode(std::vector<int16_t>& out) = 0;
  int sourceRate = 0;
};

// A WAV file is read whole at the call: its samples are raw, only the conversion waits.
class CheckedWav : public CheckedSound {
 public:
  bool Decode(std::vector<int16_t>& out) override {
    Converter converter(spec.format, spec.channels, spec.freq, outputRate);
    return converter.Put(data.get(), length) && converter.Finish(out);
  }
  std::unique_ptr<Uint8, WavFreer> data;
  Uint32 length = 0;
  SDL_AudioSpec spec{};
  int outputRate = 0;
};

std::unique_ptr<CheckedSound> CheckWav(const char* path, int outputRate) {
  SDL_RWops* rw = SDL_RWFromFile(path, "rb");
  if (!rw) return nullptr;
  Sint64 size = SDL_RWsize(rw);
  // SDL's loader reads the whole file; a file larger than a sound may be is refused unread.
  if (size < 0 || size_t(size) > kMaxDecodedBytes || !WavChunksFit(rw, size)) {
    SDL_RWclose(rw);
    return nullptr;
  }
  // A cut-off file is an error, not a shorter sound.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "strict");
  auto wav = std::make_unique<CheckedWav>();
  Uint8* raw = nullptr;
  if (!SDL_LoadWAV_RW(rw, 1, &wav->spec, &raw, &wav->length)) return nullptr;
  wav->data.reset(raw);
  const SDL_AudioSpec& spec = wav->spec;
  if (!FormatAccepted(spec.format, spec.channels, spec.freq)) return nullptr;
  const size_t frameBytes = size_t(SDL_AUDIO_BITSIZE(spec.format) / 8 * spec.channels);
  if (!FitsDecodedLimit(wav->length / frameBytes, spec.freq, outputRate)) return nullptr;
  wav->outputRate = outputRate;
  wav->sourceRate = spec.freq;
  return wav;
}

// A whole Ogg file ends with a complete page that carries the end-of-stream
// flag; vorbisfile itself plays a cut-off file as a shorter one.
bool OggEndsWhole(const char* path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  long size = std::ftell(file.get());
  if (size < 27) return false;
  size_t tailBytes = std::min(size_t(size), kMaxOggPageBytes);
  std::vector<uint8_t> tail(tailBytes);
  if (std::fseek(file.get(), long(size - long(tailBytes)), SEEK_SET) != 0 ||
      std::fread(tail.data(), 1, tailBytes, file.get()) != tailBytes)
    return false;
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

struct VorbisCloser {
  void operator()(OggVorbis_File* vf) const {
    ov_clear(vf);
    delete vf;
  }
};

// Decodes chunk by chunk, so the buffer grows with what the file really holds.
bool DecodeVorbisBody(OggVorbis_File* vf, const vorbis_info& first, Converter& converter) {
  std::vector<char> chunk(kOggReadBytes);
  int holes = 0;
  while (true) {
    int section = 0;
    long got = ov_read(vf, chunk.data(), int(chunk.size()), 0, 2, 1, &section);
    if (got == 0) return true;
    if (got == OV_HOLE && ++holes <= kMaxOggHoles) continue;
    if (got < 0) return false;
    // A chained file may change its format part-way; the converter cannot follow.
    const vorbis_info* now = ov_info(vf, section);
    if (!now || now->channels != first.channels || now->rate != first.rate) return false;
    if (!converter.Put(chunk.data(), size_t(got))) return false;
  }
}

// Vorbisfile reports a hole wherever a page is missing from a stream's sequence
// (a damaged page fails its checksum and drops out). The same count, made with
// libogg's page sync alone, tells a file too damaged to play without decoding it.
bool OggHolesWithinLimit(const char* path) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  if (!file) return false;
  ogg_sync_state sync;
  ogg_sync_init(&sync);
  int holes = 0;
  long serial = -1, expected = 0;
  for (size_t got = 1; got > 0 && holes <= kMaxOggHoles;) {
    char* buffer = ogg_sync_buffer(&sync, long(kOggReadBytes));
    got = buffer ? std::fread(buffer, 1, kOggReadBytes, file.get()) : 0;
    ogg_sync_wrote(&sync, long(got));
    ogg_page page;
    int status;
    while ((status = ogg_sync_pageout(&sync, &page)) != 0) {
      if (status < 0) continue;  // bytes skipped to the next page that checks out
      const long pageSerial = ogg_page_serialno(&page), number = long(ogg_page_pageno(&page));
      if (!ogg_page_bos(&page) && pageSerial == serial && number != expected) ++holes;
      serial = pageSerial;
      expected = number + 1;
    }
  }
  ogg_sync_clear(&sync);
  return holes <= kMaxOggHoles;
}

class CheckedOgg : public CheckedSound {
 public:
  bool Decode(std::vector<int16_t>& out) override {
    Converter converter(AUDIO_S16LSB, info.channels, int(info.rate), outputRate);
    return DecodeVorbisBody(vf.get(), info, converter) && converter.Finish(out);
  }
  std::unique_ptr<OggVorbis_File, VorbisCloser> vf;
  vorbis_info info{};
  int outputRate = 0;
};

std::unique_ptr<CheckedSound> CheckOgg(const char* path, int outputRate) {
  if (!OggEndsWhole(path) || !OggHolesWithinLimit(path)) return nullptr;
  auto ogg = std::make_unique<CheckedOgg>();
  ogg->vf.reset(new OggVorbis_File{});
  if (ov_fopen(path, ogg->vf.get()) != 0) {
    delete ogg->vf.release();  // ov_fopen cleans up after itself when it fails
    return nullptr;
  }
  const vorbis_info* info = ov_info(ogg->vf.get(), -1);
  // The rate is checked as a long first: a huge one would wrap in the int conversion.
  if (!info || info->rate > kMaxSourceRate || !FormatAccepted(AUDIO_S16LSB, info->channels, int(info->rate)))
    return nullptr;
  const ogg_int64_t frames = ov_pcm_total(ogg->vf.get(), -1);
  if (frames < 0 || !FitsDecodedLimit(uint64_t(frames), int(info->rate), outputRate)) return nullptr;
  ogg->info = *info;
  ogg->outputRate = outputRate;
  ogg->sourceRate = int(info->rate);
  return ogg;
}

// The kind of file is told by its first bytes, not its name.
bool StartsWith(const char* path, const char* magic) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path, "rb"), std::fclose);
  char head[4] = {};
  return file && std::fread(head, 1, 4, file.get()) == 4 && std::memcmp(head, magic, 4) == 0;
}

std::unique_ptr<CheckedSound> CheckSoundFile(const char* path, int outputRate) {
  if (!path) return nullptr;
  if (StartsWith(path, "RIFF")) return CheckWav(path, outputRate);
  if (StartsWith(path, "OggS")) return CheckOgg(path, outputRate);
  return nullptr;
}

std::vector<int16_t> DecodeChecked(CheckedSound& sound) {
  std::vector<int16_t> samples;
  if (!sound.Decode(samples)) samples = {};
  return samples;
}

}  // namespace

bool DecodeSoundFile(const char* path, int outputRate, DecodedSound& out) {
  std::unique_ptr<CheckedSound> sound = CheckSoundFile(path, outputRate);
  if (!sound || !sound->Decode(out.samples)) return false;
  out.sourceRate = sound->sourceRate;
  return true;
}

bool StartSoundDecode(const char* path, int outputRate, int* sourceRate, std::future<std::vector<int16_t>>* body) {
  std::unique_ptr<CheckedSound> sound = CheckSoundFile(path, outputRate);
  if (!sound) return false;
  *sourceRate = sound->sourceRate;
  *body = platform_decode::Run([sound = std::move(sound)] { return DecodeChecked(*sound); });
  return true;
}

void StopSoundDecoders() { platform_decode::StopWorkers(); }

}  // namespace platform_internal
