// The movie encoder: painted frames and 16-bit sound into an ASF file with
// wmv2 pictures and wmav2 sound, single-threaded and bit-exact.
#include "tools/datagen/movie_encoder.h"

#include <cstdio>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include "platform/av_handles.h"

namespace {

constexpr int kMaxAudioRate = 48000;  // the wmav2 encoder takes no more
constexpr int kMaxSide = 4096;        // far beyond any movie of the game

// Closes the file before freeing the context, because avformat_free_context leaves pb open. pb is
// still null when a step before WriteHeader's avio_open failed.
struct FormatCloser {
  void operator()(AVFormatContext* c) const {
    if (c->pb) avio_closep(&c->pb);
    avformat_free_context(c);
  }
};
using FormatPtr = std::unique_ptr<AVFormatContext, FormatCloser>;
using av::CodecPtr;
using av::FramePtr;
using av::PacketPtr;
using av::ScalerPtr;

// One encoder and the stream its packets go to.
struct Track {
  CodecPtr codec;
  AVStream* stream = nullptr;
  // Counts frames for video and samples per channel for sound, matching the time bases set in
  // OpenVideo and OpenAudio.
  int64_t nextPts = 0;  // in the codec's time base
};

// Everything one EncodeMovie call works on. The first three members refer to the caller's
// arguments, so a Job must not outlive that call. The streams in the tracks belong to format.
struct Job {
  const MovieSpec& spec;
  const PaintFrame& paint;
  const std::vector<int16_t>& audio;
  FormatPtr format;
  Track video;
  Track audioTrack;
  bool hasAudio = false;
  std::vector<uint32_t> canvas;
  ScalerPtr scaler;
  FramePtr frame;
  PacketPtr packet = PacketPtr(av_packet_alloc());
};

bool Fail(const char* what) {
  std::fprintf(stderr, "movie encoder: %s\n", what);
  return false;
}

bool Fail(const char* what, int err) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(err, text, sizeof text);
  std::fprintf(stderr, "movie encoder: %s: %s\n", what, text);
  return false;
}

// The channel check stands before the modulo, so a channel count of 0 is refused without dividing
// by it; 7 values for 2 channels are refused as an incomplete last pair. Even sides are needed
// because YUV420P keeps one colour sample for each 2 by 2 pixels.
bool SpecValid(const MovieSpec& s, const std::vector<int16_t>& audio) {
  bool sizeOk = s.width > 0 && s.height > 0 && s.width % 2 == 0 && s.height % 2 == 0 &&
                s.width <= kMaxSide && s.height <= kMaxSide;
  bool videoOk = s.fps > 0 && s.frameCount > 0 && s.videoBitRate > 0;
  bool audioOk = audio.empty() || (s.audioRate > 0 && s.audioRate <= kMaxAudioRate &&
                                   (s.audioChannels == 1 || s.audioChannels == 2) &&
                                   audio.size() % size_t(s.audioChannels) == 0 && s.audioBitRate > 0);
  return sizeOk && videoOk && audioOk;
}

// Settings every encoder shares: reproducible output from one thread.
void MakeExact(AVCodecContext* c, const AVFormatContext* format) {
  c->flags |= AV_CODEC_FLAG_BITEXACT;
  c->thread_count = 1;
  // Has to be set before AddStream opens the codec: such containers want the codec's setup data in
  // their header. This is also why OpenOutput must have made the format first.
  if (format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
}

// Opening comes first, since it can fill in fields, such as the extra data, that the parameter
// copy then hands to the muxer.
bool AddStream(Job& job, Track& track) {
  if (int err = avcodec_open2(track.codec.get(), nullptr, nullptr); err < 0) return Fail("opening an encoder", err);
  track.stream = avformat_new_stream(job.format.get(), nullptr);
  if (!track.stream) return Fail("adding a stream");
  // Only a request: avformat_write_header may choose another time base, so Encode reads the
  // stream's value again for each packet.
  track.stream->time_base = track.codec->time_base;
  if (int err = avcodec_parameters_from_context(track.stream->codecpar, track.codec.get()); err < 0)
    return Fail("copying encoder parameters", err);
  return true;
}

bool OpenVideo(Job& job) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMV2);
  if (!codec) return Fail("no wmv2 encoder");
  job.video.codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = job.video.codec.get();
  c->width = job.spec.width;
  c->height = job.spec.height;
  c->time_base = AVRational{1, job.spec.fps};
  c->framerate = AVRational{job.spec.fps, 1};
  c->pix_fmt = AV_PIX_FMT_YUV420P;
  c->bit_rate = job.spec.videoBitRate;
  c->gop_size = job.spec.fps;  // a key frame every second
  MakeExact(c, job.format.get());
  return AddStream(job, job.video);
}

bool OpenAudio(Job& job) {
  const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_WMAV2);
  if (!codec) return Fail("no wmav2 encoder");
  job.audioTrack.codec.reset(avcodec_alloc_context3(codec));
  AVCodecContext* c = job.audioTrack.codec.get();
  c->sample_fmt = AV_SAMPLE_FMT_FLTP;
  c->sample_rate = job.spec.audioRate;
  av_channel_layout_default(&c->ch_layout, job.spec.audioChannels);
  c->bit_rate = job.spec.audioBitRate;
  c->time_base = AVRational{1, job.spec.audioRate};
  MakeExact(c, job.format.get());
  return AddStream(job, job.audioTrack);
}

bool OpenOutput(Job& job, const std::string& path) {
  AVFormatContext* raw = nullptr;
  const AVOutputFormat* asf = av_guess_format("asf", nullptr, nullptr);
  if (!asf) return Fail("no asf muxer");
  if (int err = avformat_alloc_output_context2(&raw, asf, nullptr, path.c_str()); err < 0)
    return Fail("making the output", err);
  job.format.reset(raw);
  job.format->flags |= AVFMT_FLAG_BITEXACT;
  return true;
}

bool WriteHeader(Job& job, const std::string& path) {
  if (int err = avio_open(&job.format->pb, path.c_str(), AVIO_FLAG_WRITE); err < 0)
    return Fail("opening the file", err);
  if (int err = avformat_write_header(job.format.get(), nullptr); err < 0) return Fail("writing the header", err);
  return true;
}

// Sends one frame (or nullptr to drain) and writes every packet that comes out.
bool Encode(Job& job, Track& track, const AVFrame* frame) {
  // Each successful call empties the encoder before it returns, so the next send finds room. After
  // a nullptr the encoder takes no more frames, so draining must come last for its track.
  if (int err = avcodec_send_frame(track.codec.get(), frame); err < 0) return Fail("encoding", err);
  while (true) {
    int err = avcodec_receive_packet(track.codec.get(), job.packet.get());
    // Neither is a failure: EAGAIN means the encoder wants another frame first, AVERROR_EOF that a
    // drained encoder is empty.
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    if (err < 0) return Fail("encoding", err);
    // Codec ticks become stream ticks: with a stream in milliseconds, pts 3 at 25 frames per
    // second becomes 120.
    av_packet_rescale_ts(job.packet.get(), track.codec->time_base, track.stream->time_base);
    job.packet->stream_index = track.stream->index;
    // Takes over the packet's data and leaves the packet blank, which lets one packet serve the
    // whole job.
    if (int werr = av_interleaved_write_frame(job.format.get(), job.packet.get()); werr < 0)
      return Fail("writing a packet", werr);
  }
}

bool PrepareFrame(Job& job, int width, int height, AVPixelFormat format) {
  // A new frame each time, because the encoder may still hold a reference to the last one's
  // buffers. Size and format must be set before av_frame_get_buffer, which lays out the planes
  // from them.
  job.frame.reset(av_frame_alloc());
  if (!job.frame) return Fail("allocating a frame");
  job.frame->width = width;
  job.frame->height = height;
  job.frame->format = format;
  if (int err = av_frame_get_buffer(job.frame.get(), 0); err < 0) return Fail("allocating a frame", err);
  return true;
}

bool EncodeVideoFrame(Job& job) {
  const int w = job.spec.width, h = job.spec.height;
  int index = int(job.video.nextPts);
  // Wipes the previous picture, so a painter that covers only part of the canvas leaves nothing of
  // it behind.
  std::fill(job.canvas.begin(), job.canvas.end(), 0xFF000000u);
  job.paint(index, job.canvas.data(), w);
  if (!PrepareFrame(job, w, h, AV_PIX_FMT_YUV420P)) return false;
  const uint8_t* src[1] = {reinterpret_cast<const uint8_t*>(job.canvas.data())};
  const int srcStride[1] = {w * 4};
  sws_scale(job.scaler.get(), src, srcStride, 0, h, job.frame->data, job.frame->linesize);
  job.frame->pts = job.video.nextPts++;
  return Encode(job, job.video, job.frame.get());
}

// One encoder frame of sound; past the end of the samples it is silence.
bool EncodeAudioFrame(Job& job) {
  AVCodecContext* c = job.audioTrack.codec.get();
  const int channels = job.spec.audioChannels;
  job.frame.reset(av_frame_alloc());
  if (!job.frame) return Fail("allocating a frame");
  job.frame->nb_samples = c->frame_size;
  job.frame->format = c->sample_fmt;
  job.frame->sample_rate = c->sample_rate;
  av_channel_layout_copy(&job.frame->ch_layout, &c->ch_layout);
  if (int err = av_frame_get_buffer(job.frame.get(), 0); err < 0) return Fail("allocating a frame", err);
  const size_t total = job.audio.size() / size_t(channels);
  for (int ch = 0; ch < channels; ++ch) {
    // Each channel has a plane of its own here, while the input alternates channels: in stereo,
    // sample 3 of channel 1 is audio[7]. Dividing by 32768 maps -32768 to -1.0 and 16384 to 0.5.
    float* out = reinterpret_cast<float*>(job.frame->data[ch]);
    for (int i = 0; i < c->frame_size; ++i) {
      size_t at = size_t(job.audioTrack.nextPts) + size_t(i);
      out[i] = at < total ? float(job.audio[at * size_t(channels) + size_t(ch)]) / 32768.0f : 0.0f;
    }
  }
  job.frame->pts = job.audioTrack.nextPts;
  // Moves on by a whole frame even when it was padded: with 2048-sample frames, 5000 samples take
  // three, the last holding 904 real samples and 1144 zeros. AudioLeft then sees 6144 and stops.
  job.audioTrack.nextPts += c->frame_size;
  return Encode(job, job.audioTrack, job.frame.get());
}

bool AudioLeft(const Job& job) {
  return job.hasAudio && size_t(job.audioTrack.nextPts) * size_t(job.spec.audioChannels) < job.audio.size();
}

// Video and sound in time order, so the muxer interleaves them evenly.
bool EncodeAll(Job& job) {
  while (job.video.nextPts < job.spec.frameCount || AudioLeft(job)) {
    bool videoLeft = job.video.nextPts < job.spec.frameCount;
    // On a tie sound goes first. With 2048-sample frames at 44100 Hz and 25 pictures a second, the
    // order is sound at 0 ms, pictures at 0 and 40 ms, then sound at 46 ms before the picture at
    // 80 ms. Once one kind runs out, the other carries on alone.
    bool audioFirst = AudioLeft(job) && (!videoLeft || av_compare_ts(job.audioTrack.nextPts, job.audioTrack.codec->time_base,
                                                                     job.video.nextPts, job.video.codec->time_base) <= 0);
    if (!(audioFirst ? EncodeAudioFrame(job) : EncodeVideoFrame(job))) return false;
  }
  if (!Encode(job, job.video, nullptr)) return false;
  return !job.hasAudio || Encode(job, job.audioTrack, nullptr);
}

// The order matters: the format must exist before the codecs are set up, and the streams must be
// added before the header is written. The file is opened only in WriteHeader, once the encoders
// and the converter are ready.
bool Run(Job& job, const std::string& path) {
  if (!job.packet) return Fail("allocating a packet");
  if (!OpenOutput(job, path) || !OpenVideo(job)) return false;
  if (job.hasAudio && !OpenAudio(job)) return false;
  job.canvas.assign(size_t(job.spec.width) * size_t(job.spec.height), 0);
  // RGB32 is a 32-bit word in the machine's own byte order, which matches the canvas's 0xAARRGGBB
  // values.
  job.scaler.reset(sws_getContext(job.spec.width, job.spec.height, AV_PIX_FMT_RGB32, job.spec.width,
                                  job.spec.height, AV_PIX_FMT_YUV420P,
                                  SWS_BICUBIC | SWS_BITEXACT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr));
  if (!job.scaler) return Fail("making the colour converter");
  if (!WriteHeader(job, path) || !EncodeAll(job)) return false;
  // Also flushes packets that av_interleaved_write_frame was still holding back for ordering, so
  // both encoders must be drained by now.
  if (int err = av_write_trailer(job.format.get()); err < 0) return Fail("writing the trailer", err);
  return true;
}

}  // namespace

bool EncodeMovie(const std::string& path, const MovieSpec& spec, const PaintFrame& paintFrame,
                 const std::vector<int16_t>& interleavedAudio) {
  if (!SpecValid(spec, interleavedAudio)) return Fail("unusable movie settings");
  // Positional, so it must follow the member order of Job; packet is left out and gets its own
  // initialiser.
  Job job{spec, paintFrame, interleavedAudio, {}, {}, {}, !interleavedAudio.empty(), {}, {}, {}};
  bool ok = Run(job, path);
  if (!ok) std::remove(path.c_str());
  return ok;
}
