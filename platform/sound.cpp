// Sound: the table of decoded sounds, our own mixer in SDL's audio callback,
// and the stream that carries a movie's sound track.
#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <future>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/sound_decode.h"
#include "platform/testing.h"

// Our own mixer rather than SDL2_mixer's channels: every sound is already
// decoded at the device's format, so mixing is a sum and a clamp, the
// dependency list stays short, and tests can pull mixed output directly.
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
  // Interleaved stereo at kDeviceRate; empty (silent) while the body is still
  // decoding, and for good if it failed.
  std::vector<int16_t> samples;
  std::future<std::vector<int16_t>> body;  // while decoding; the mixer never reads it
  int sourceRate = 0;
  size_t position = 0;  // next frame to mix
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

// The sound once its body is decoded, or nullptr for no sound. Only the game
// thread changes the table, so it waits for the decode without holding the
// mixer, and takes the mixer only to hand the samples over.
Sound* ReadySound(SoundHandle h) {
  Sound* s = FindSound(h);
  if (!s || !s->body.valid()) return s;
  std::vector<int16_t> samples = s->body.get();
  MixerLock lock;
  s->samples = std::move(samples);
  return s;
}

void AddFrames(int32_t* acc, const int16_t* from, size_t frames) {
  for (size_t i = 0; i < frames * kDeviceChannels; ++i) acc[i] += from[i];
}

void MixSound(Sound& s, int32_t* acc, size_t frames) {
  size_t total = s.samples.size() / kDeviceChannels;
  size_t done = 0;
  while (s.playing && done < frames) {
    if (s.position >= total) {
      s.position = 0;
      s.playing = s.loop && total > 0;
      continue;
    }
    size_t n = std::min(frames - done, total - s.position);
    AddFrames(acc + done * kDeviceChannels, s.samples.data() + s.position * kDeviceChannels, n);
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
  Sound sound;
  if (!platform_internal::StartSoundDecode(path, kDeviceRate, &sound.sourceRate, &sound.body)) return -1;
  MixerLock lock;
  gSounds.push_back(std::move(sound));
  return kFirstSoundHandle + SoundHandle(gSounds.size() - 1);
}

int PlaySoundMem(SoundHandle h, int playType, int) {
  Sound* s = ReadySound(h);
  MixerLock lock;
  if (!s) return -1;
  s->position = 0;
  s->loop = playType == kPlayLoop;
  s->playing = !s->samples.empty();
  return 0;
}

int StopSoundMem(SoundHandle h) {
  Sound* s = ReadySound(h);
  MixerLock lock;
  if (!s) return -1;
  s->playing = false;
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
  return s ? s->samples.size() / kDeviceChannels : 0;
}

int SoundSourceRate(int handle) {
  Sound* s = ReadySound(handle);
  MixerLock lock;
  return s ? s->sourceRate : 0;
}

}  // namespace platform_testing
