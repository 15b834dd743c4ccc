// The movie encoder: the same bytes on every run, an ASF file of wmv2 and wmav2
// that decodes to the painted colours, and settings it cannot honour refused.
#include "tools/datagen/movie_encoder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

namespace fs = std::filesystem;

// Each test encodes a picture of two flat halves, with a sine as its sound where it has any, and
// judges the file left in a folder of the test's own process. Reading back goes two ways: raw
// bytes for the repeat check, and FFmpeg's demuxer for the stream layout, with its decoder for the
// colours. The refusal test looks only at the returned answer and at whether a file exists.
constexpr uint32_t kOrange = 0xFFFF8000u;
constexpr uint32_t kSky = 0xFF3080E0u;

// Left half orange, right half sky blue.
void PaintHalves(int, uint32_t* argb, int pitch, int w, int h) {
  // The pitch counts pixels, not bytes, since it indexes a uint32_t array.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) argb[y * pitch + x] = x < w / 2 ? kOrange : kSky;
}

// Samples are interleaved and the sine runs over them all, so in stereo the two channels hold
// neighbouring points of one wave. A frame is one sample per channel: 300 stereo frames give 600
// values.
std::vector<int16_t> Tone(size_t frames, int channels) {
  std::vector<int16_t> s(frames * size_t(channels));
  for (size_t i = 0; i < s.size(); ++i) s[i] = int16_t(8000 * std::sin(0.02 * double(i)));
  return s;
}

class EncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run side by side out of each other's folder.
    dir_ = fs::temp_directory_path() / ("quillby_encoder_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  bool Encode(const std::string& name, const MovieSpec& spec, const std::vector<int16_t>& audio) {
    // The painter's arguments carry no picture size, so the lambda supplies it from the spec.
    auto paint = [&](int f, uint32_t* argb, int pitch) { PaintHalves(f, argb, pitch, spec.width, spec.height); };
    return EncodeMovie(Path(name), spec, paint, audio);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  static std::vector<char> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  fs::path dir_;
};

MovieSpec Spec(int w, int h, int frames) {
  MovieSpec s;
  s.width = w;
  s.height = h;
  s.frameCount = frames;
  return s;
}

TEST_F(EncoderTest, SameBytesOnEveryRun) {
  MovieSpec spec = Spec(640, 480, 12);
  // 44100 * 12 / 25 is 21168 frames: the sound of 12 pictures at 25 a second.
  std::vector<int16_t> audio = Tone(size_t(44100 * 12 / 25), 2);
  ASSERT_TRUE(Encode("one.wmv", spec, audio));
  ASSERT_TRUE(Encode("two.wmv", spec, audio));
  std::vector<char> one = Read(Path("one.wmv"));
  // Read gives an empty vector for a file it cannot open, and two empty vectors would compare
  // equal.
  EXPECT_GT(one.size(), 1000u);
  EXPECT_TRUE(one == Read(Path("two.wmv")));
}

struct FormatCloser {
  void operator()(AVFormatContext* c) const { avformat_close_input(&c); }
};
struct CodecCloser {
  void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};

// The first picture as FFmpeg decodes it, 0xAARRGGBB row by row.
std::vector<uint32_t> FirstPicture(AVFormatContext* format, int videoIndex) {
  const AVStream* stream = format->streams[videoIndex];
  std::unique_ptr<AVCodecContext, CodecCloser> codec(avcodec_alloc_context3(avcodec_find_decoder(stream->codecpar->codec_id)));
  // The decoder needs the stream's size and extra data before it is opened.
  avcodec_parameters_to_context(codec.get(), stream->codecpar);
  std::vector<uint32_t> rgb;
  // An empty result stands for failure; the caller's size check catches it.
  if (avcodec_open2(codec.get(), nullptr, nullptr) < 0) return rgb;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  bool got = false;
  // A packet need not yield a picture at once, so reading goes on until one comes out or the file
  // ends.
  while (!got && av_read_frame(format, packet) >= 0) {
    if (packet->stream_index == videoIndex && avcodec_send_packet(codec.get(), packet) >= 0)
      got = avcodec_receive_frame(codec.get(), frame) >= 0;
    // Every packet read holds a reference, also those of the sound stream that are skipped.
    av_packet_unref(packet);
  }
  if (got) {
    // The size stays the same, so only the pixel format changes. RGB32 is 0xAARRGGBB in native
    // byte order, which lets the result be compared with the colour constants.
    SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), frame->width,
                                     frame->height, AV_PIX_FMT_RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    rgb.resize(size_t(frame->width) * size_t(frame->height));
    uint8_t* dst[4] = {reinterpret_cast<uint8_t*>(rgb.data()), nullptr, nullptr, nullptr};
    // The stride is in bytes: 2560 for a row of 640 pixels.
    int stride[4] = {frame->width * 4, 0, 0, 0};
    sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
    sws_freeContext(sws);
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  return rgb;
}

// Lossy coding shifts colours a little, so red, green and blue may each be off by 12; alpha is not
// compared. Orange's green of 128 passes from 116 to 140.
void ExpectColourNear(uint32_t got, uint32_t want) {
  for (int shift : {16, 8, 0}) {
    SCOPED_TRACE(shift);
    EXPECT_NEAR(int((got >> shift) & 255), int((want >> shift) & 255), 12);
  }
}

TEST_F(EncoderTest, WritesAsfOfWmv2AndWmav2ThatDecodesToThePaintedPicture) {
  MovieSpec spec = Spec(640, 480, 25);
  spec.audioRate = 22050;
  spec.audioChannels = 1;
  // 22050 mono samples at 22050 Hz last one second, as 25 pictures at 25 a second do.
  ASSERT_TRUE(Encode("movie.wmv", spec, Tone(22050, 1)));
  AVFormatContext* raw = nullptr;
  ASSERT_EQ(avformat_open_input(&raw, Path("movie.wmv").c_str(), av_find_input_format("asf"), nullptr), 0);
  // Ownership starts only here, because a failed open frees the context itself.
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  ASSERT_EQ(format->nb_streams, 2u);
  int videoIndex = -1;
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    const AVCodecParameters* par = format->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex = int(i);
      EXPECT_EQ(par->codec_id, AV_CODEC_ID_WMV2);
      EXPECT_EQ(par->width, 640);
      EXPECT_EQ(par->height, 480);
    } else {
      EXPECT_EQ(par->codec_id, AV_CODEC_ID_WMAV2);
      EXPECT_EQ(par->sample_rate, 22050);
      EXPECT_EQ(par->ch_layout.nb_channels, 1);
    }
  }
  ASSERT_GE(videoIndex, 0);
  // ASF gives the length per stream; the pictures start one sound-codec frame late.
  EXPECT_NEAR(double(format->streams[videoIndex]->duration) * av_q2d(format->streams[videoIndex]->time_base), 1.0,
              0.15);
  std::vector<uint32_t> picture = FirstPicture(format.get(), videoIndex);
  ASSERT_EQ(picture.size(), 640u * 480u);
  // Row 240, columns 100 and 540: each lies 220 columns from the seam at 320, where coding could
  // mix the colours.
  ExpectColourNear(picture[240 * 640 + 100], kOrange);
  ExpectColourNear(picture[240 * 640 + 540], kSky);
}

TEST_F(EncoderTest, SilentMovieHasNoSoundTrack) {
  ASSERT_TRUE(Encode("silent.wmv", Spec(64, 48, 5), {}));
  AVFormatContext* raw = nullptr;
  ASSERT_EQ(avformat_open_input(&raw, Path("silent.wmv").c_str(), nullptr, nullptr), 0);
  std::unique_ptr<AVFormatContext, FormatCloser> format(raw);
  ASSERT_EQ(format->nb_streams, 1u);
  EXPECT_EQ(format->streams[0]->codecpar->codec_id, AV_CODEC_ID_WMV2);
}

TEST_F(EncoderTest, RefusesSettingsItCannotHonourAndLeavesNoFile) {
  struct Case {
    const char* name;
    MovieSpec spec;
    std::vector<int16_t> audio;
  };
  MovieSpec odd = Spec(65, 48, 5);
  MovieSpec noFrames = Spec(64, 48, 0);
  MovieSpec noFps = Spec(64, 48, 5);
  noFps.fps = 0;
  // The tone has three channels too, so its sample count fits and only the channel count is at
  // fault.
  MovieSpec threeChannels = Spec(64, 48, 5);
  threeChannels.audioChannels = 3;
  MovieSpec tooFast = Spec(64, 48, 5);
  tooFast.audioRate = 96000;
  std::vector<Case> cases = {
      {"odd width", odd, {}},
      {"no frames", noFrames, {}},
      {"no frame rate", noFps, {}},
      {"three channels", threeChannels, Tone(300, 3)},
      {"96 kHz sound", tooFast, Tone(300, 2)},
      {"half a stereo frame", Spec(64, 48, 5), Tone(300, 2)},
  };
  // This must act on the last case: 600 samples become 599, leaving the final stereo frame without
  // its second sample.
  cases.back().audio.pop_back();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(Encode("bad.wmv", c.spec, c.audio));
    EXPECT_FALSE(fs::exists(Path("bad.wmv")));
  }
}

}  // namespace
