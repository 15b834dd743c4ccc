// Movies: an ASF file's wmv2 pictures shown on the window at their times and its
// wmav2 sound played through the mixer's stream, on FFmpeg, with the limits
// that keep an untrusted file harmless.
#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/av_handles.h"
#include "platform/data_file.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr uint32_t kBlack = 0xFF000000u;
// What an untrusted file may ask of us.
constexpr int kMaxStreams = 4;            // one picture and one sound track, with room to spare
constexpr int kMaxPictureWidth = 1920;    // bounds the memory of one decoded picture
constexpr int kMaxPictureHeight = 1080;
constexpr int64_t kProbeBytes = 1 << 20;  // ASF says what it holds in its header
// The file is read as a stream from its one descriptor, so its length costs no memory.
constexpr size_t kMaxMovieFileBytes = SIZE_MAX;
constexpr int kReadBufferBytes = 1 << 15;
constexpr int kMinSoundRate = 8000;
constexpr int kMaxSoundRate = 96000;
constexpr int kMaxSoundChannels = 2;
// A movie that runs on past its own length (or a header that lies about it) is
// stopped: the game's movies last seconds, so ten minutes is never one of them.
constexpr double kMaxMovieSeconds = 600;
constexpr double kDeadlineMarginSeconds = 5;
constexpr double kOpenSeconds = 5;               // to read the header at all
constexpr double kDefaultFrameSeconds = 1.0 / 25;  // until the file shows its own pace
constexpr double kMaxLeadInSeconds = 1;  // more sound before the first picture is kept, not dropped
constexpr Uint32 kWaitStepMs = 2;
constexpr int kDeviceChannels = 2;
// Pictures are decoded ahead of their time until this much sound is queued, so
// the sound never runs dry while a picture waits (ASF stores sound after picture).
constexpr double kSoundLeadSeconds = 0.5;
constexpr size_t kMaxPicturesAhead = 16;  // bounds the memory read-ahead may take
// The device takes sound every ~23 ms; no sound taken for this long means it has stalled.
constexpr double kSoundStallSeconds = 0.1;

int gFramesShown = 0;  // pictures the last PlayMovie put on the window
int gPacketsDecoded = 0;        // packets the last PlayMovie handed to its decoders
int gPacketsAtFirstPicture = -1;  // of those, how many before its first picture showed

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};

// The movie file's one descriptor and FFmpeg's reader over it.
struct FileReader {
  int fd = -1;
  uint64_t size = 0;
  AVIOContext* io = nullptr;
  FileReader() = default;
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  ~FileReader() {
    if (io) av_freep(&io->buffer);
    avio_context_free(&io);
    if (fd >= 0) close(fd);
  }
};

// Why the playing stopped early.
enum class Stop { None, Closed, Failed, Late };

struct Player {
  FileReader file;  // outlives the format context that reads through it
  std::unique_ptr<AVFormatContext, FormatCloser> format;
  av::CodecPtr video;
  av::CodecPtr audio;
  av::ScalerPtr scaler;
  av::ResamplerPtr resampler;
  av::FramePtr frame{av_frame_alloc()};
  av::PacketPtr packet{av_packet_alloc()};
  int videoIndex = -1;
  int audioIndex = -1;
  AVRational videoTimeBase{1, 1000};
  std::vector<uint32_t> canvas = std::vector<uint32_t>(size_t(kScreenWidth) * kScreenHeight, kBlack);
  std::vector<int16_t> sound;  // one decoded piece of sound at the device's format
  std::deque<av::FramePtr> pictures;  // decoded, not yet shown
  bool fileDone = false;  // every packet read and both decoders drained
  Uint64 startMs = 0;
  Uint64 deadlineMs = 0;  // past it, reading and waiting give up
  // The clock (see Clock): the last reading of the sound's clock and when it was taken.
  bool audioClock = false;
  double lastPlayed = 0;
  double anchorClock = 0;
  double anchorWall = 0;
  double lastPts = -1;
  // The movie starts at its first picture: times count from it, and the sound the
  // file holds before it (the sound codec's priming) is dropped to stay in step.
  bool originSet = false;
  double origin = 0;
  size_t soundToSkip = 0;  // device frames still to drop
  double frameSeconds = kDefaultFrameSeconds;
  Stop stop = Stop::None;
};

void SetDeadline(Player& p, double seconds) { p.deadlineMs = SDL_GetTicks64() + Uint64(seconds * 1000); }

// FFmpeg asks this during every read; a non-zero answer ends the read.
int Interrupt(void* opaque) { return SDL_GetTicks64() > static_cast<Player*>(opaque)->deadlineMs ? 1 : 0; }

double WallSeconds(const Player& p) { return double(SDL_GetTicks64() - p.startMs) / 1000.0; }

// The sound's clock while the device keeps taking sound; when it runs dry or
// stalls, the wall clock carries on from its last reading.
double Clock(Player& p) {
  double wall = WallSeconds(p);
  if (!p.audioClock) return wall;
  double played = platform_internal::StreamPlayedSeconds();
  if (played != p.lastPlayed) {
    p.lastPlayed = played;
    p.anchorClock = played;
    p.anchorWall = wall;
  }
  if (wall - p.anchorWall < kSoundStallSeconds) return p.anchorClock;
  return p.anchorClock + (wall - p.anchorWall);
}

bool SoundStillPlaying(const Player& p) {
  return p.audioClock && platform_internal::StreamQueuedFrames() > 0 &&
         WallSeconds(p) - p.anchorWall < kSoundStallSeconds;
}

// Pumps window events until the clock reaches t (and, if asked, the sound has
// played out); false if playing must stop.
bool WaitUntil(Player& p, double t, bool untilSoundPlayed = false) {
  while (true) {
    if (!platform_internal::PumpEvents()) p.stop = Stop::Closed;
    else if (SDL_GetTicks64() > p.deadlineMs) p.stop = Stop::Late;
    if (p.stop != Stop::None) return false;
    if (Clock(p) >= t && !(untilSoundPlayed && SoundStillPlaying(p))) return true;
    SDL_Delay(kWaitStepMs);
  }
}

// FFmpeg's read callback: from the descriptor, until the deadline passes.
int ReadPacket(void* opaque, uint8_t* buf, int size) {
  Player& p = *static_cast<Player*>(opaque);
  if (Interrupt(&p)) return AVERROR_EXIT;
  for (;;) {
    const ssize_t got = read(p.file.fd, buf, size_t(size));
    if (got > 0) return int(got);
    if (got == 0) return AVERROR_EOF;
    if (errno != EINTR) return AVERROR(errno);
  }
}

int64_t Seek(void* opaque, int64_t offset, int whence) {
  Player& p = *static_cast<Player*>(opaque);
  if (whence == AVSEEK_SIZE) return int64_t(p.file.size);
  const off_t at = lseek(p.file.fd, off_t(offset), whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : int64_t(at);
}

// Opens the regular file at path (anything else fails as a missing file does)
// and a reader over its one descriptor.
bool OpenReader(Player& p, const char* path) {
  p.file.fd = platform_files::OpenRegularFile(path, kMaxMovieFileBytes, &p.file.size);
  if (p.file.fd < 0) return false;
  auto* buffer = static_cast<uint8_t*>(av_malloc(kReadBufferBytes));
  if (!buffer) return false;
  p.file.io = avio_alloc_context(buffer, kReadBufferBytes, 0, &p, ReadPacket, nullptr, Seek);
  if (!p.file.io) av_free(buffer);
  return p.file.io != nullptr;
}

bool OpenFile(Player& p, const char* path) {
  if (!OpenReader(p, path)) return false;
  AVFormatContext* ctx = avformat_alloc_context();
  if (!ctx) return false;
  ctx->pb = p.file.io;
  ctx->interrupt_callback = AVIOInterruptCB{Interrupt, &p};
  ctx->probesize = kProbeBytes;
  ctx->max_streams = kMaxStreams;
  ctx->format_whitelist = av_strdup("asf");
  ctx->codec_whitelist = av_strdup("wmv2,wmav2");
  ctx->protocol_whitelist = av_strdup("");  // the file is ours to read: nothing else may be opened
  SetDeadline(p, kOpenSeconds);
  if (avformat_open_input(&ctx, nullptr, av_find_input_format("asf"), nullptr) < 0) return false;
  p.format.reset(ctx);
  return ctx->nb_streams >= 1 && ctx->nb_streams <= unsigned(kMaxStreams);
}

AVCodecContext* OpenDecoder(const AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  bool ok = avcodec_parameters_to_context(c, stream->codecpar) >= 0;
  c->thread_count = 1;
  if (!ok || avcodec_open2(c, codec, nullptr) < 0) avcodec_free_context(&c);
  return c;
}

bool PictureSizeAllowed(int w, int h) { return w > 0 && h > 0 && w <= kMaxPictureWidth && h <= kMaxPictureHeight; }

bool OpenVideo(Player& p) {
  for (unsigned i = 0; i < p.format->nb_streams && p.videoIndex < 0; ++i) {
    const AVCodecParameters* par = p.format->streams[i]->codecpar;
    if (par->codec_id == AV_CODEC_ID_WMV2 && PictureSizeAllowed(par->width, par->height)) p.videoIndex = int(i);
  }
  if (p.videoIndex < 0) return false;
  AVStream* stream = p.format->streams[p.videoIndex];
  p.videoTimeBase = stream->time_base;
  p.video.reset(OpenDecoder(stream));
  return p.video != nullptr;
}

bool OpenResampler(Player& p) {
  AVCodecContext* c = p.audio.get();
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  SwrContext* swr = nullptr;
  if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, platform_internal::SoundDeviceRate(), &c->ch_layout,
                          c->sample_fmt, c->sample_rate, 0, nullptr) < 0)
    return false;
  p.resampler.reset(swr);
  return swr_init(swr) >= 0;
}

// A sound track that cannot be played leaves the picture to play silent.
void OpenAudio(Player& p) {
  if (platform_internal::SoundDeviceRate() <= 0) return;
  for (unsigned i = 0; i < p.format->nb_streams && p.audioIndex < 0; ++i)
    if (p.format->streams[i]->codecpar->codec_id == AV_CODEC_ID_WMAV2) p.audioIndex = int(i);
  if (p.audioIndex < 0) return;
  p.audio.reset(OpenDecoder(p.format->streams[p.audioIndex]));
  bool usable = p.audio && p.audio->sample_rate >= kMinSoundRate && p.audio->sample_rate <= kMaxSoundRate &&
                p.audio->ch_layout.nb_channels >= 1 && p.audio->ch_layout.nb_channels <= kMaxSoundChannels;
  if (!usable || !OpenResampler(p)) {
    p.audio.reset();
    p.audioIndex = -1;
  }
}

void DiscardOtherStreams(Player& p) {
  for (unsigned i = 0; i < p.format->nb_streams; ++i)
    if (int(i) != p.videoIndex && int(i) != p.audioIndex) p.format->streams[i]->discard = AVDISCARD_ALL;
}

// The length the file's header gives (ASF tells it per stream), believed up to a limit.
double MovieSeconds(const Player& p) {
  double seconds = 0;
  if (p.format->duration != AV_NOPTS_VALUE) seconds = double(p.format->duration) / AV_TIME_BASE;
  for (unsigned i = 0; i < p.format->nb_streams; ++i) {
    const AVStream* st = p.format->streams[i];
    if (st->duration != AV_NOPTS_VALUE) seconds = std::max(seconds, double(st->duration) * av_q2d(st->time_base));
  }
  return seconds > 0 ? std::min(seconds, kMaxMovieSeconds) : kMaxMovieSeconds;
}

bool Open(Player& p, const char* path) {
  if (!p.frame || !p.packet || !OpenFile(p, path) || !OpenVideo(p)) return false;
  OpenAudio(p);
  DiscardOtherStreams(p);
  SetDeadline(p, MovieSeconds(p) + kDeadlineMarginSeconds);
  return true;
}

// The picture scaled to fit the screen with its aspect kept, centred on black.
bool DrawPicture(Player& p, const AVFrame* f) {
  if (!PictureSizeAllowed(f->width, f->height)) return false;
  double scale = std::min(double(kScreenWidth) / f->width, double(kScreenHeight) / f->height);
  int w = std::clamp(int(std::lround(f->width * scale)), 1, kScreenWidth);
  int h = std::clamp(int(std::lround(f->height * scale)), 1, kScreenHeight);
  SwsContext* s = sws_getCachedContext(p.scaler.release(), f->width, f->height, AVPixelFormat(f->format), w, h,
                                       AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr);
  p.scaler.reset(s);
  if (!s) return false;
  uint32_t* at = p.canvas.data() + size_t((kScreenHeight - h) / 2) * kScreenWidth + size_t((kScreenWidth - w) / 2);
  uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(at), nullptr, nullptr, nullptr};
  int dstStride[4] = {kScreenWidth * 4, 0, 0, 0};
  sws_scale(s, f->data, f->linesize, 0, f->height, dst, dstStride);
  return true;
}

// Set by the first picture decoded, unless sound has already gone to the device.
void SetOrigin(Player& p, const AVFrame* f) {
  if (p.originSet) return;
  p.originSet = true;
  if (f->best_effort_timestamp == AV_NOPTS_VALUE || p.audioClock) return;
  p.origin = std::clamp(double(f->best_effort_timestamp) * av_q2d(p.videoTimeBase), 0.0, kMaxLeadInSeconds);
  if (p.audio) p.soundToSkip = size_t(std::lround(p.origin * platform_internal::SoundDeviceRate()));
}

double PictureTime(Player& p, const AVFrame* f) {
  if (f->best_effort_timestamp == AV_NOPTS_VALUE) return p.lastPts + p.frameSeconds;
  double t = double(f->best_effort_timestamp) * av_q2d(p.videoTimeBase) - p.origin;
  if (p.lastPts >= 0 && t > p.lastPts) p.frameSeconds = t - p.lastPts;
  return t;
}

bool ShowPicture(Player& p, const AVFrame* f) {
  double t = PictureTime(p, f);
  if (!WaitUntil(p, t)) return false;
  if (!DrawPicture(p, f)) {
    p.stop = Stop::Failed;
    return false;
  }
  platform_internal::PresentFrame(p.canvas.data(), kScreenWidth, kScreenHeight, kScreenWidth * 4);
  if (gFramesShown == 0) gPacketsAtFirstPicture = gPacketsDecoded;
  ++gFramesShown;
  p.lastPts = std::max(p.lastPts, t);
  return true;
}

bool PushSound(Player& p, const AVFrame* f) {
  int room = swr_get_out_samples(p.resampler.get(), f->nb_samples);
  if (room < 0) return false;
  p.sound.resize(size_t(room) * kDeviceChannels);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(p.sound.data())};
  int got = swr_convert(p.resampler.get(), out, room, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
  if (got < 0) return false;
  const size_t skip = std::min(p.soundToSkip, size_t(got));
  p.soundToSkip -= skip;
  if (size_t(got) == skip) return true;
  platform_internal::StreamPush(p.sound.data() + skip * kDeviceChannels, size_t(got) - skip);
  p.audioClock = true;
  return true;
}

bool QueuePicture(Player& p) {
  av::FramePtr picture(av_frame_alloc());
  if (!picture) return false;
  av_frame_move_ref(picture.get(), p.frame.get());
  SetOrigin(p, picture.get());
  p.pictures.push_back(std::move(picture));
  return true;
}

// Feeds one packet (nullptr: the end) to a decoder and handles every frame it gives.
bool Decode(Player& p, AVCodecContext* c, const AVPacket* packet) {
  if (avcodec_send_packet(c, packet) < 0) {
    p.stop = Stop::Failed;
    return false;
  }
  while (true) {
    int err = avcodec_receive_frame(c, p.frame.get());
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    bool ok = err >= 0 && (c == p.video.get() ? QueuePicture(p) : PushSound(p, p.frame.get()));
    av_frame_unref(p.frame.get());
    if (!ok) {
      if (p.stop == Stop::None) p.stop = Stop::Failed;
      return false;
    }
  }
}

bool DecodePacket(Player& p) {
  const AVPacket* packet = p.packet.get();
  if (packet->stream_index != p.videoIndex && packet->stream_index != p.audioIndex) return true;
  ++gPacketsDecoded;
  return Decode(p, packet->stream_index == p.videoIndex ? p.video.get() : p.audio.get(), packet);
}

// Reads one packet, or at the end of the file drains both decoders.
bool ReadOne(Player& p) {
  if (av_read_frame(p.format.get(), p.packet.get()) >= 0) {
    bool ok = DecodePacket(p);
    av_packet_unref(p.packet.get());
    return ok;
  }
  p.fileDone = true;
  if (p.audio && !Decode(p, p.audio.get(), nullptr)) return false;
  return Decode(p, p.video.get(), nullptr);
}

// The first picture goes up as soon as it is decoded; the sound's lead is read
// while it shows, and from the second picture on the pictures wait for the
// sound's clock, so the two stay in step.
bool WantMore(const Player& p) {
  if (p.fileDone || p.pictures.size() >= kMaxPicturesAhead) return false;
  if (p.pictures.empty()) return true;
  if (gFramesShown == 0 || !p.audio) return false;
  double queued = double(platform_internal::StreamQueuedFrames()) / platform_internal::SoundDeviceRate();
  return queued < kSoundLeadSeconds;
}

// Shows every picture at its time, reading ahead as the sound needs.
bool PlayAll(Player& p) {
  while (true) {
    while (WantMore(p))
      if (!ReadOne(p)) return false;
    if (p.pictures.empty()) return true;
    av::FramePtr picture = std::move(p.pictures.front());
    p.pictures.pop_front();
    if (!ShowPicture(p, picture.get())) return false;
  }
}

// Memory that runs out while playing ends the movie as a failed one.
bool PlayAllOrFail(Player& p) {
  try {
    return PlayAll(p);
  } catch (const std::bad_alloc&) {
    p.stop = Stop::Failed;
    return false;
  }
}

int Play(Player& p) {
  p.startMs = SDL_GetTicks64();
  if (p.audio) platform_internal::StreamStart();
  bool whole = PlayAllOrFail(p);
  // The last picture stays up for its own time, and the sound plays out.
  if (whole && gFramesShown > 0) WaitUntil(p, p.lastPts + p.frameSeconds, true);
  if (p.audio) platform_internal::StreamStop();
  return p.stop == Stop::Failed || gFramesShown == 0 ? -1 : 0;
}

int PlayFile(const char* path) {
  try {
    Player player;
    if (!Open(player, path)) return -1;
    return Play(player);
  } catch (const std::bad_alloc&) {
    return -1;  // no memory for the player: the movie fails as a missing one
  }
}

// The decoders' buffers, freed as the player closed, would otherwise stay resident
// for the whole run (about 10 MB after the logo); they go back to the system.
void ReturnFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace

int PlayMovie(const char* path, int, int) {
  const platform_internal::BlockingWait blocking;
  gFramesShown = 0;
  gPacketsDecoded = 0;
  gPacketsAtFirstPicture = -1;
  av_log_set_level(AV_LOG_QUIET);  // a damaged movie is not worth a word on the console
  if (!path || platform_internal::WindowClosed()) return -1;
  const int result = PlayFile(path);
  ReturnFreedMemory();
  return result;
}

namespace platform_testing {
int MovieFramesShown() { return gFramesShown; }
int MoviePacketsBeforeFirstPicture() { return gPacketsAtFirstPicture; }
}  // namespace platform_testing
