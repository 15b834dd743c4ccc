// The real sound platform, headless: WAV and Ogg loads, the limits on untrusted
// files, and what playing, looping, restarting and stopping do to the mix.
#include <gtest/gtest.h>
#include <unistd.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
constexpr int kRate = 44100;  // the mixer's rate

void Put16(Bytes& b, uint32_t v) {
  b.push_back(uint8_t(v));
  b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct WavShape {
  int channels = 2;
  uint32_t rate = kRate;
  int bits = 16;
  uint32_t frames = 1000;
};

// A PCM WAV whose every sample is value(channel) (8-bit files take it unsigned).
Bytes MakeWav(const WavShape& w, const std::function<int(int channel)>& value) {
  uint32_t blockAlign = uint32_t(w.channels * w.bits / 8);
  uint32_t dataBytes = w.frames * blockAlign;
  Bytes b = {'R', 'I', 'F', 'F'};
  Put32(b, 36 + dataBytes);
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  Put32(b, 16);
  Put16(b, 1);
  Put16(b, uint32_t(w.channels));
  Put32(b, w.rate);
  Put32(b, w.rate * blockAlign);
  Put16(b, blockAlign);
  Put16(b, uint32_t(w.bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  Put32(b, dataBytes);
  for (uint32_t f = 0; f < w.frames; ++f)
    for (int c = 0; c < w.channels; ++c) {
      if (w.bits == 8) b.push_back(uint8_t(value(c)));
      else Put16(b, uint32_t(value(c)) & 0xFFFF);
    }
  return b;
}

Bytes MakeWav(const WavShape& w) {
  return MakeWav(w, [](int) { return 100; });
}

void AppendPage(Bytes& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// An Ogg Vorbis file of a quiet tone, made with libvorbisenc.
Bytes MakeOgg(int channels, int rate, long frames, int serial = 1234) {
  vorbis_info vi;
  vorbis_info_init(&vi);
  EXPECT_EQ(vorbis_encode_init_vbr(&vi, channels, rate, 0.4f), 0);
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_dsp_state vd;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block vb;
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, serial);
  ogg_packet header, comments, codebooks;
  vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comments);
  ogg_stream_packetin(&os, &codebooks);
  Bytes out;
  ogg_page page;
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  // Noise over the tone, so the file has many pages to spoil.
  std::mt19937 random(11);
  const long kChunk = 1024;
  for (long done = 0;; done += kChunk) {
    long n = std::max(0L, std::min(kChunk, frames - done));  // 0 tells the encoder to finish
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; ++i)
        for (int c = 0; c < channels; ++c)
          buf[c][i] = 0.25f * std::sin(0.05f * float(done + i)) + float(random() % 1000) / 4000.0f;
    }
    vorbis_analysis_wrote(&vd, int(n));
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&vd, &packet)) {
        ogg_stream_packetin(&os, &packet);
        while (ogg_stream_pageout(&os, &page)) AppendPage(out, page);
      }
    }
    if (n == 0) break;
  }
  while (ogg_stream_flush(&os, &page)) AppendPage(out, page);
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  return out;
}

// Where each Ogg page starts in a file.
std::vector<size_t> OggPageStarts(const Bytes& b) {
  std::vector<size_t> starts;
  for (size_t at = 0; at + 27 <= b.size();) {
    size_t segments = b[at + 26];
    size_t body = 0;
    for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
    starts.push_back(at);
    at += 27 + segments + body;
  }
  return starts;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillby_sound_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    platform_internal::SoundClose();
    fs::remove_all(dir_);
  }
  std::string Write(const std::string& name, const Bytes& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    return path;
  }
  SoundHandle Load(const std::string& name, const Bytes& bytes) {
    return LoadSoundMem(Write(name, bytes).c_str(), 3, -1);
  }
  fs::path dir_;
};

// ---- Loading -------------------------------------------------------------------

TEST_F(SoundTest, FilesDecodeToTheirLengthAndRate) {
  struct Case {
    const char* name;
    Bytes bytes;
    int sourceRate;
    double seconds;
  };
  std::vector<Case> cases = {
      {"stereo16.wav", MakeWav({2, 44100, 16, 4410}), 44100, 0.1},
      {"mono8.wav", MakeWav({1, 22050, 8, 11025}), 22050, 0.5},
      {"stereo48k.wav", MakeWav({2, 48000, 16, 24000}), 48000, 0.5},
      {"slow.wav", MakeWav({1, 8000, 16, 8000}), 8000, 1.0},
      {"stereo.ogg", MakeOgg(2, 44100, 44100), 44100, 1.0},
      {"mono.ogg", MakeOgg(1, 22050, 11025), 22050, 0.5},
  };
  for (bool device : {false, true}) {
    if (device) {
      ASSERT_TRUE(platform_internal::SoundOpen());
    }
    EXPECT_EQ(platform_internal::SoundDeviceRate(), device ? kRate : 0);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (device ? " with a device" : " with no device"));
      SoundHandle h = Load(c.name, c.bytes);
      ASSERT_NE(h, -1);
      EXPECT_NE(h, 0);
      EXPECT_EQ(platform_testing::SoundSourceRate(h), c.sourceRate);
      EXPECT_NEAR(double(platform_testing::SoundLengthFrames(h)), c.seconds * kRate, 4.0);
    }
  }
}

TEST_F(SoundTest, BrokenOrUnreasonableFilesGiveMinusOne) {
  std::mt19937 random(7);
  Bytes noise(4096);
  for (uint8_t& b : noise) b = uint8_t(random());
  Bytes riffNoise = noise;
  std::copy_n("RIFF", 4, riffNoise.begin());
  Bytes oggNoise = noise;
  std::copy_n("OggS", 4, oggNoise.begin());
  Bytes wav = MakeWav({2, 44100, 16, 4410});
  Bytes ogg = MakeOgg(2, 44100, 44100);
  Bytes oggBadHeaders = ogg;
  for (size_t i = 40; i < 200; ++i) oggBadHeaders[i] ^= 0x5A;
  Bytes oggCutAtPage(ogg.begin(), ogg.begin() + long(OggPageStarts(ogg).back()));
  // An 8 kHz mono 8-bit file is small but grows 22-fold at the mixer's format.
  Bytes grows = MakeWav({1, 8000, 8, 3100000});

  struct Case {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"empty.wav", {}},
      {"noise.wav", noise},
      {"riffnoise.wav", riffNoise},
      {"oggnoise.ogg", oggNoise},
      {"wav-cut.wav", Bytes(wav.begin(), wav.begin() + long(wav.size() / 2))},
      {"wav-header-only.wav", Bytes(wav.begin(), wav.begin() + 30)},
      {"channels129.wav", MakeWav({129, 44100, 16, 10})},
      {"gigahertz.wav", MakeWav({2, 1000000000, 16, 10})},
      {"too-slow.wav", MakeWav({1, 4000, 16, 400})},
      {"too-fast.wav", MakeWav({2, 192000, 16, 1920})},
      {"over-64-mib.wav", grows},
      {"ogg-cut.ogg", Bytes(ogg.begin(), ogg.begin() + long(ogg.size() / 2))},
      {"ogg-cut-at-page.ogg", oggCutAtPage},
      {"ogg-bad-headers.ogg", oggBadHeaders},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Load(c.name, c.bytes), -1);
  }
  EXPECT_EQ(LoadSoundMem((dir_ / "missing.wav").c_str(), 3, -1), -1);
  EXPECT_EQ(LoadSoundMem(dir_.c_str(), 3, -1), -1);  // a folder
}

TEST_F(SoundTest, JustUnderTheSizeLimitLoads) {
  SoundHandle h = Load("big.wav", MakeWav({1, 8000, 8, 2900000}));
  ASSERT_NE(h, -1);
  EXPECT_NEAR(double(platform_testing::SoundLengthFrames(h)), 2900000.0 * kRate / 8000, 8.0);
}

TEST_F(SoundTest, AFewHolesAreSkippedButManyAbandonTheOgg) {
  Bytes ogg = MakeOgg(2, 44100, 44100 * 8);
  std::vector<size_t> pages = OggPageStarts(ogg);
  ASSERT_GT(pages.size(), 25u);
  auto spoil = [](Bytes& b, size_t page) { b[page + 27 + b[page + 26] + 10] ^= 0xFF; };
  Bytes oneHole = ogg;
  spoil(oneHole, pages[pages.size() / 2]);
  Bytes manyHoles = ogg;
  for (size_t i = 4; i + 1 < pages.size(); i += 2) spoil(manyHoles, pages[i]);

  SoundHandle h = Load("onehole.ogg", oneHole);
  ASSERT_NE(h, -1);
  EXPECT_GT(platform_testing::SoundLengthFrames(h), size_t(kRate) * 7);
  EXPECT_EQ(Load("manyholes.ogg", manyHoles), -1);
}

// A file that passes every check at the call but whose body cannot be decoded (a
// chained file changing its channel count part-way) still gives a handle, one that
// plays silence, as a picture that fails to decode draws nothing.
TEST_F(SoundTest, ABodyThatFailsAfterTheCallPlaysSilence) {
  ASSERT_TRUE(platform_internal::SoundOpen());
  platform_testing::MixForTest(nullptr, 0);
  Bytes chained = MakeOgg(2, 44100, 44100);
  Bytes mono = MakeOgg(1, 44100, 44100, 99);
  chained.insert(chained.end(), mono.begin(), mono.end());
  SoundHandle h = Load("chained.ogg", chained);
  ASSERT_NE(h, -1);
  EXPECT_EQ(PlaySoundMem(h, kPlayLoop, 1), 0);
  EXPECT_EQ(platform_testing::SoundLengthFrames(h), 0u);
  std::vector<int16_t> out(4096 * 2, 1);
  platform_testing::MixForTest(out.data(), 4096);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
  EXPECT_EQ(StopSoundMem(h), 0);
}

// Sounds loaded one after another decode side by side; each still comes out whole
// and in its own handle, whichever is asked for first.
TEST_F(SoundTest, ManyLoadsDecodeSideBySide) {
  std::vector<SoundHandle> handles;
  for (int i = 0; i < 6; ++i) {
    handles.push_back(Load("s" + std::to_string(i) + ".ogg", MakeOgg(1 + i % 2, 22050, 22050L * (i + 1))));
    ASSERT_NE(handles.back(), -1);
  }
  for (int i = 6; i-- > 0;) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(double(platform_testing::SoundLengthFrames(handles[size_t(i)])), double(kRate) * (i + 1), 8.0);
    EXPECT_EQ(platform_testing::SoundSourceRate(handles[size_t(i)]), 22050);
  }
}

// ---- Playing and mixing ----------------------------------------------------------

// Pulls frames from the mixer as the device would and gives them back.
std::vector<int16_t> Mix(size_t frames) {
  std::vector<int16_t> out(frames * 2);
  platform_testing::MixForTest(out.data(), frames);
  return out;
}

// How many leading frames hold exactly (left, right), and whether the rest is silent.
size_t FramesOf(const std::vector<int16_t>& mix, int left, int right) {
  size_t n = 0;
  while (n * 2 < mix.size() && mix[n * 2] == left && mix[n * 2 + 1] == right) ++n;
  return n;
}
bool SilentFrom(const std::vector<int16_t>& mix, size_t frame) {
  for (size_t i = frame * 2; i < mix.size(); ++i)
    if (mix[i] != 0) return false;
  return true;
}

class MixTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    ASSERT_TRUE(platform_internal::SoundOpen());
    // Take the mixer from the device before anything plays, so the device's own
    // thread never eats the frames a test is about to look at.
    platform_testing::MixForTest(nullptr, 0);
  }
  // A stereo sound of constant (left, right).
  SoundHandle Constant(int left, int right, uint32_t frames) {
    Bytes wav = MakeWav({2, kRate, 16, frames}, [=](int c) { return c == 0 ? left : right; });
    return Load("c" + std::to_string(next_++) + ".wav", wav);
  }
  int next_ = 0;
};

TEST_F(MixTest, OnceLoopRestartAndStop) {
  SoundHandle a = Constant(1000, 2000, 1000);
  ASSERT_NE(a, -1);
  auto silence = Mix(300);
  EXPECT_TRUE(SilentFrom(silence, 0));

  ASSERT_EQ(PlaySoundMem(a, kPlayOnce, 1), 0);
  auto once = Mix(1500);
  EXPECT_EQ(FramesOf(once, 1000, 2000), 1000u);
  EXPECT_TRUE(SilentFrom(once, 1000));

  PlaySoundMem(a, kPlayLoop, 1);
  auto looped = Mix(3500);
  EXPECT_EQ(FramesOf(looped, 1000, 2000), 3500u);

  StopSoundMem(a);
  EXPECT_TRUE(SilentFrom(Mix(500), 0));

  PlaySoundMem(a, kPlayOnce, 1);
  Mix(600);
  PlaySoundMem(a, kPlayOnce, 1);  // restarts from the beginning
  auto restarted = Mix(1500);
  EXPECT_EQ(FramesOf(restarted, 1000, 2000), 1000u);
  EXPECT_TRUE(SilentFrom(restarted, 1000));
}

TEST_F(MixTest, SoundsSumAndSaturate) {
  SoundHandle a = Constant(1000, -1000, 800);
  SoundHandle loud = Constant(20000, -20000, 800);
  SoundHandle loud2 = Constant(20000, -20000, 400);
  PlaySoundMem(a, kPlayOnce, 1);
  PlaySoundMem(loud, kPlayOnce, 1);
  auto summed = Mix(800);
  EXPECT_EQ(FramesOf(summed, 21000, -21000), 800u);

  PlaySoundMem(loud, kPlayOnce, 1);
  PlaySoundMem(loud2, kPlayOnce, 1);
  auto clamped = Mix(800);
  EXPECT_EQ(FramesOf(clamped, 32767, -32768), 400u);
  EXPECT_EQ(clamped[400 * 2], 20000);  // the longer one goes on alone
}

TEST_F(MixTest, MonoAndOtherRatesPlayOnBothSidesAtTheirLength) {
  Bytes mono = MakeWav({1, 22050, 16, 2205}, [](int) { return 3000; });
  SoundHandle h = Load("mono.wav", mono);
  PlaySoundMem(h, kPlayOnce, 1);
  auto mix = Mix(6000);
  // The converter's filter softens the two ends; the middle is the level itself.
  for (size_t f = 200; f < 4000; f += 100) {
    SCOPED_TRACE(f);
    EXPECT_NEAR(mix[f * 2], 3000, 30);
    EXPECT_EQ(mix[f * 2], mix[f * 2 + 1]);
  }
  EXPECT_TRUE(SilentFrom(mix, 4420));
}

TEST_F(MixTest, ZeroMinusOneAndUnknownHandlesDoNothing) {
  SoundHandle a = Constant(500, 500, 2000);
  PlaySoundMem(a, kPlayLoop, 1);
  for (SoundHandle h : {0, -1, a + 1, 12345, -2}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(PlaySoundMem(h, kPlayOnce, 1), -1);
    EXPECT_EQ(StopSoundMem(h), -1);
    EXPECT_EQ(platform_testing::SoundLengthFrames(h), 0u);
  }
  EXPECT_EQ(FramesOf(Mix(3000), 500, 500), 3000u);
}

TEST_F(MixTest, TheMovieStreamMixesWithTheSounds) {
  SoundHandle a = Constant(100, 200, 5000);
  PlaySoundMem(a, kPlayOnce, 1);
  platform_internal::StreamStart();
  std::vector<int16_t> track(2 * 1000, 0);
  for (size_t i = 0; i < track.size(); i += 2) {
    track[i] = 10;
    track[i + 1] = 20;
  }
  platform_internal::StreamPush(track.data(), 1000);
  EXPECT_EQ(platform_internal::StreamQueuedFrames(), 1000u);
  auto mix = Mix(600);
  EXPECT_EQ(FramesOf(mix, 110, 220), 600u);
  EXPECT_EQ(platform_internal::StreamQueuedFrames(), 400u);
  EXPECT_DOUBLE_EQ(platform_internal::StreamPlayedSeconds(), 600.0 / kRate);
  auto rest = Mix(600);
  EXPECT_EQ(FramesOf(rest, 110, 220), 400u);
  EXPECT_EQ(rest[400 * 2], 100);

  platform_internal::StreamStop();
  platform_internal::StreamPush(track.data(), 1000);  // nothing takes it once stopped
  EXPECT_EQ(platform_internal::StreamQueuedFrames(), 0u);
  EXPECT_EQ(FramesOf(Mix(100), 100, 200), 100u);
}

TEST_F(MixTest, ClosingFreesEverySound) {
  SoundHandle a = Constant(100, 100, 100);
  ASSERT_NE(a, -1);
  platform_internal::SoundClose();
  EXPECT_EQ(platform_testing::SoundLengthFrames(a), 0u);
  EXPECT_EQ(PlaySoundMem(a, kPlayOnce, 1), -1);
}

// With no audio device the game runs the same, silent: loads still succeed.
TEST_F(SoundTest, NoAudioDeviceStillLoadsAndMixes) {
  std::string before = std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  EXPECT_FALSE(platform_internal::SoundOpen());
  EXPECT_EQ(platform_internal::SoundDeviceRate(), 0);
  SoundHandle h = Load("quiet.wav", MakeWav({2, kRate, 16, 4410}));
  ASSERT_NE(h, -1);
  EXPECT_EQ(platform_testing::SoundLengthFrames(h), 4410u);
  EXPECT_EQ(PlaySoundMem(h, kPlayOnce, 1), 0);
  EXPECT_EQ(FramesOf(Mix(2000), 100, 100), 2000u);
  before.empty() ? unsetenv("SDL_AUDIODRIVER") : setenv("SDL_AUDIODRIVER", before.c_str(), 1);
}

}  // namespace
