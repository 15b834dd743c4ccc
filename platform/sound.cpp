// Sound: the table of sounds, our own mixer in SDL's audio callback, and the
// stream that carries a movie's sound track.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <future>
#include <memory>
#include <vector>

#include "platform/internal.h"
#include "platform/music_feed.h"
#include "platform/platform.h"
#include "platform/sound_decode.h"
#include "platform/testing.h"

// Our own mixer rather than SDL2_mixer's channels: every sound is decoded at
// the device's format (effects whole, long music a little ahead as it plays),
// so mixing is a sum and a clamp, the dependency list stays short, and tests
// can pull mixed output directly.
namespace {

// One fixed device format; asked of SDL with no changes allowed, so SDL
// converts for the hardware and sounds decoded before the device opened (or
// with no device at all) still play at the right pitch.
constexpr int kDeviceRate = 44100;
constexpr int kDeviceChannels = 2;
// About 23 ms per callback: short enough that a movie's picture follows its sound closely.
constexpr Uint16 kDeviceBufferFrames = 1024;
constexpr size_t kMixBlockFrames = 512;
constexpr SoundHandle kFirstSoundHandle = 1;  // 0 and -1 are never handles
// A movie's sound may run this far ahead of its picture; more is dropped.
constexpr size_t kMaxStreamQueuedFrames = size_t(kDeviceRate) * 8;

struct Sound {
  // Interleaved stereo at kDeviceRate: the whole sound, or a streamed track's
  // lead. Empty (silent) while the body is still decoding, and for good if it failed.
  std::vector<int16_t> samples;
  std::future<platform_internal::SoundBody> body;  // while decoding; the mixer never reads it
  platform_internal::SoundBytes trackBytes;        // a streamed track's file until its check ends
  std::shared_ptr<platform_music::Track> track;    // a streamed track that passed its check
  platform_internal::BudgetHold hold;              // what the sound takes of the decoded-data budget
  size_t frames = 0;  // length at kDeviceRate (a streamed track: of one pass)
  int sourceRate = 0;
  size_t position = 0;    // next frame to mix, within the pass
  bool firstPass = true;  // a streamed track's lead plays only at its start
  bool playing = false;
  bool loop = false;
};

struct Stream {
  std::vector<int16_t> samples;  // interleaved stereo, from head on not yet played
  size_t head = 0;
  uint64_t playedFrames = 0;
  bool active = false;
};

SDL_AudioDeviceID gDevice = 0;  // 0 while no device is open
bool gAudioSubsystemHeld = false;
bool gTestDrivesMixer = false;  // a test pulls the mix itself; the device is paused
std::vector<Sound> gSounds;     // handle h is gSounds[h - kFirstSoundHandle]
Stream gStream;

// Keeps the audio callback out while the game thread touches the mixer's state.
class MixerLock {
 public:
  MixerLock() : device_(gDevice) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~MixerLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  MixerLock(const MixerLock&) = delete;
  MixerLock& operator=(const MixerLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

Sound* FindSound(SoundHandle h) {
  if (h < kFirstSoundHandle || size_t(h - kFirstSoundHandle) >= gSounds.size()) return nullptr;
  return &gSounds[size_t(h - kFirstSoundHandle)];
}

// A body that cannot be had (the decode ran out of memory) is a failed load.
platform_internal::SoundBody TakeBody(std::future<platform_internal::SoundBody>& body) {
  try {
    return body.get();
  } catch (const std::exception&) {
    return {};
  }
}

// The sound once its body is decoded (a streamed track: checked), or nullptr for
// no sound. Only the game thread changes the table, so it waits for the decode
// without holding the mixer, and takes the mixer only to hand the samples over.
Sound* ReadySound(SoundHandle h) {
  Sound* s = FindSound(h);
  if (!s || !s->body.valid()) return s;
  platform_internal::SoundBody body = TakeBody(s->body);
  std::shared_ptr<platform_music::Track> track;
  if (s->trackBytes && body.frames > 0)
    track = platform_music::NewTrack(s->trackBytes, kDeviceRate, body.frames, body.samples.size() / kDeviceChannels);
  if (s->trackBytes && !track) body = {};  // a track that cannot stream is silent, and takes no budget
  MixerLock lock;
  s->samples = std::move(body.samples);
  s->frames = body.frames;
  s->track = std::move(track);
  s->trackBytes.reset();
  if (!s->track) s->hold = std::move(body.hold);
  return s;
}

void AddFrames(int32_t* acc, const int16_t* from, size_t frames) {
  for (size_t i = 0; i < frames * kDeviceChannels; ++i) acc[i] += from[i];
}

// A streamed track plays its lead from the sound's own samples, then the ring.
// If the feeder is behind, the rest of the block is silent and the track waits.
void MixSound(Sound& s, int32_t* acc, size_t frames) {
  const size_t total = s.frames, lead = s.samples.size() / kDeviceChannels;
  size_t done = 0;
  while (s.playing && done < frames) {
    if (s.position >= total) {
      s.position = 0;
      s.firstPass = false;
      s.playing = s.loop && total > 0;
      continue;
    }
    size_t n = std::min(frames - done, total - s.position);
    if (!s.track || (s.firstPass && s.position < lead)) {
      n = std::min(n, lead - s.position);
      AddFrames(acc + done * kDeviceChannels, s.samples.data() + s.position * kDeviceChannels, n);
    } else if ((n = platform_music::TakeTrack(*s.track, acc + done * kDeviceChannels, n)) == 0) {
      s.playing = !platform_music::TrackFailed(*s.track);
      break;
    }
    s.position += n;
    done += n;
  }
  if (s.playing && !s.loop && s.position >= total) s.playing = false;
}

void MixStream(int32_t* acc, size_t frames) {
  size_t queued = (gStream.samples.size() - gStream.head) / kDeviceChannels;
  size_t n = std::min(frames, queued);
  if (n == 0) return;
  AddFrames(acc, gStream.samples.data() + gStream.head, n);
  gStream.head += n * kDeviceChannels;
  gStream.playedFrames += n;
}

// Sums every playing sound and the stream; the sum saturates instead of wrapping.
void Mix(int16_t* out, size_t frames) {
  int32_t acc[kMixBlockFrames * kDeviceChannels];
  for (size_t done = 0; done < frames;) {
    size_t n = std::min(kMixBlockFrames, frames - done);
    std::fill(acc, acc + n * kDeviceChannels, 0);
    for (Sound& s : gSounds) MixSound(s, acc, n);
    MixStream(acc, n);
    for (size_t i = 0; i < n * kDeviceChannels; ++i)
      out[done * kDeviceChannels + i] = int16_t(std::clamp<int32_t>(acc[i], INT16_MIN, INT16_MAX));
    done += n;
  }
}

// SDL calls this on its audio thread with the device locked.
void AudioCallback(void*, Uint8* stream, int len) {
  Mix(reinterpret_cast<int16_t*>(stream), size_t(len) / (kDeviceChannels * sizeof(int16_t)));
}

void DropPlayedStream() {
  if (gStream.head == 0 || gStream.head < gStream.samples.size() / 2) return;
  gStream.samples.erase(gStream.samples.begin(), gStream.samples.begin() + long(gStream.head));
  gStream.head = 0;
}

}  // namespace

SoundHandle LoadSoundMem(const char* path, int, int) {
  platform_internal::SoundLoad load;
  if (!platform_internal::StartSoundLoad(path, kDeviceRate, &load)) return -1;
  Sound sound;
  sound.sourceRate = load.sourceRate;
  sound.body = std::move(load.body);
  sound.trackBytes = std::move(load.trackBytes);
  sound.hold = std::move(load.hold);
  try {
    MixerLock lock;
    gSounds.push_back(std::move(sound));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return kFirstSoundHandle + SoundHandle(gSounds.size() - 1);
}

int PlaySoundMem(SoundHandle h, int playType, int) {
  Sound* s = ReadySound(h);
  MixerLock lock;
  if (!s) return -1;
  s->position = 0;
  s->firstPass = true;
  s->loop = playType == kPlayLoop;
  s->playing = s->frames > 0 && (!s->track || platform_music::StartTrack(s->track, s->loop));
  return 0;
}

int StopSoundMem(SoundHandle h) {
  Sound* s = ReadySound(h);
  MixerLock lock;
  if (!s) return -1;
  s->playing = false;
  if (s->track) platform_music::HaltTrack(*s->track);
  return 0;
}

namespace {

bool OpenDevice() {
  if (!gAudioSubsystemHeld) gAudioSubsystemHeld = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (!gAudioSubsystemHeld) return false;
  SDL_AudioSpec want{};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = kDeviceChannels;
  want.samples = kDeviceBufferFrames;
  want.callback = AudioCallback;
  SDL_AudioSpec have{};
  gDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!gDevice) return false;
  SDL_PauseAudioDevice(gDevice, 0);
  return true;
}

// The audio libraries SDL tries (ALSA above all) print their own errors on
// stderr while they look for a device; those are shut out while it opens.
int MuteStderr() {
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (saved >= 0 && null >= 0) dup2(null, STDERR_FILENO);
  if (null >= 0) close(null);
  return saved;
}

void RestoreStderr(int saved) {
  if (saved < 0) return;
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
}

}  // namespace

namespace platform_internal {

// With no device the game goes on silent, and says so in one line.
bool SoundOpen() {
  if (gDevice) return true;
  const int savedStderr = MuteStderr();
  const bool opened = OpenDevice();
  RestoreStderr(savedStderr);
  if (!opened) std::fputs("Quillby: no sound device found, playing without sound.\n", stderr);
  return opened;
}

void SoundClose() {
  if (gDevice) SDL_CloseAudioDevice(gDevice);
  gDevice = 0;
  gTestDrivesMixer = false;
  platform_music::StopFeeder();
  platform_internal::StopSoundDecoders();
  std::vector<Sound>().swap(gSounds);
  gStream = Stream{};
  if (gAudioSubsystemHeld) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  gAudioSubsystemHeld = false;
}

int SoundDeviceRate() { return gDevice ? kDeviceRate : 0; }

void StreamStart() {
  MixerLock lock;
  gStream = Stream{};
  gStream.active = true;
}

void StreamPush(const int16_t* frames, size_t count) {
  MixerLock lock;
  if (!gStream.active) return;
  DropPlayedStream();
  size_t queued = (gStream.samples.size() - gStream.head) / kDeviceChannels;
  size_t room = kMaxStreamQueuedFrames - std::min(queued, kMaxStreamQueuedFrames);
  size_t n = std::min(count, room);
  gStream.samples.insert(gStream.samples.end(), frames, frames + n * kDeviceChannels);
}

double StreamPlayedSeconds() {
  MixerLock lock;
  return double(gStream.playedFrames) / kDeviceRate;
}

size_t StreamQueuedFrames() {
  MixerLock lock;
  return (gStream.samples.size() - gStream.head) / kDeviceChannels;
}

void StreamStop() {
  MixerLock lock;
  gStream = Stream{};
}

}  // namespace platform_internal

namespace platform_testing {

void MixForTest(int16_t* out, size_t count) {
  if (gDevice && !gTestDrivesMixer) SDL_PauseAudioDevice(gDevice, 1);
  gTestDrivesMixer = true;
  MixerLock lock;
  Mix(out, count);
}

size_t SoundLengthFrames(int handle) {
  Sound* s = ReadySound(handle);
  MixerLock lock;
  return s ? s->frames : 0;
}

bool SoundIsStreamed(int handle) {
  Sound* s = ReadySound(handle);
  MixerLock lock;
  return s && s->track;
}

bool WaitMusicFed() { return platform_music::WaitTracksFed(); }

int SoundSourceRate(int handle) {
  Sound* s = ReadySound(handle);
  MixerLock lock;
  return s ? s->sourceRate : 0;
}

}  // namespace platform_testing
