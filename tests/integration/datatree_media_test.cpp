// The generated effects, music and movies in the staged game folder: they
// decode, loop cleanly, leave headroom, and come out the same on every run.
#include <gtest/gtest.h>
#include <vorbis/vorbisfile.h>

extern "C" {
#include <libavformat/avformat.h>
}

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string StageDir() {
  const char* dir = std::getenv("QUILLBY_STAGE_DIR");
  return dir ? dir : "";
}
std::string DatPath(const std::string& relative) { return StageDir() + "/dat/" + relative; }

std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Walks the RIFF chunks of a WAVE file; an empty result when it is not 16-bit PCM.
Pcm DecodeWav(const std::string& path) {
  Pcm pcm;
  const std::vector<uint8_t> b = ReadBytes(path);
  if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
    return pcm;
  bool pcm16 = false;
  for (size_t at = 12; at + 8 <= b.size();) {
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    if (body + size > b.size()) break;
    if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && size >= 16) {
      pcm16 = U16(b, body) == 1 && U16(b, body + 14) == 16;
      pcm.channels = U16(b, body + 2);
      pcm.rate = static_cast<int>(U32(b, body + 4));
    }
    if (std::memcmp(b.data() + at, "data", 4) == 0 && pcm16)
      for (size_t i = 0; i + 1 < size; i += 2) pcm.samples.push_back(static_cast<int16_t>(U16(b, body + i)));
    at = body + size + (size & 1);
  }
  return pcm;
}

Pcm DecodeOgg(const std::string& path) {
  Pcm pcm;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  const vorbis_info* info = ov_info(&vf, -1);
  pcm.rate = static_cast<int>(info->rate);
  pcm.channels = info->channels;
  char buffer[8192];
  int section = 0;
  long got;
  while ((got = ov_read(&vf, buffer, sizeof buffer, 0, 2, 1, &section)) > 0) {
    const auto* s = reinterpret_cast<const int16_t*>(buffer);
    pcm.samples.insert(pcm.samples.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  return pcm;
}

double PeakDb(const Pcm& pcm) {
  int peak = 1;
  for (int16_t s : pcm.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
  return 20.0 * std::log10(peak / 32768.0);
}

double Seconds(const Pcm& pcm) { return pcm.rate ? static_cast<double>(pcm.Frames()) / pcm.rate : 0; }

const char* const kEffects[] = {"start", "hit", "jump", "attack", "miss", "select", "ok", "cancel", "pause", "vs"};

TEST(DataTreeMedia, EveryEffectIsShortClearPcmWithHeadroom) {
  for (const char* name : kEffects) {
    SCOPED_TRACE(name);
    const Pcm pcm = DecodeWav(DatPath(std::string("se/") + name + ".wav"));
    ASSERT_GT(pcm.Frames(), 0u);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_LE(Seconds(pcm), 1.5);
    EXPECT_LT(PeakDb(pcm), -3.0);   // room for several at once over the music
    EXPECT_GT(PeakDb(pcm), -12.0);  // and all about equally loud
    // Starts and ends in silence: no click when it is played or cut off.
    EXPECT_LT(std::abs(pcm.samples.front()), 64);
    EXPECT_LT(std::abs(pcm.samples.back()), 64);
  }
}

struct TrackCase {
  const char* file;
  bool loops;
  double minSeconds, maxSeconds;
};
const TrackCase kTracks[] = {
    {"bgm/menu.ogg", true, 20, 40},
    {"bgm/stage.ogg", true, 20, 40},
    {"bgm/credit.ogg", true, 20, 40},
    {"bgm/starteff.ogg", false, 4, 7.8},  // the VS intro lasts 460 frames of 17 ms
};

// The largest step between two neighbouring frames of a track, in either channel.
int LargestStep(const Pcm& pcm, size_t from, size_t to) {
  int largest = 0;
  for (size_t f = from + 1; f < to; ++f)
    for (int c = 0; c < pcm.channels; ++c)
      largest = std::max(largest, std::abs(pcm.samples[f * pcm.channels + c] - pcm.samples[(f - 1) * pcm.channels + c]));
  return largest;
}

TEST(DataTreeMedia, EveryTrackDecodesAsStereoWithinItsLengthAndLevel) {
  double total = 0;
  for (const TrackCase& t : kTracks) {
    SCOPED_TRACE(t.file);
    const Pcm pcm = DecodeOgg(DatPath(t.file));
    ASSERT_GT(pcm.Frames(), 0u);
    EXPECT_EQ(pcm.rate, 44100);
    EXPECT_EQ(pcm.channels, 2);
    EXPECT_GE(Seconds(pcm), t.minSeconds);
    EXPECT_LE(Seconds(pcm), t.maxSeconds);
    EXPECT_LT(PeakDb(pcm), -6.0);  // under the effects, so music and effects together stay clear
    total += Seconds(pcm);
  }
  EXPECT_LT(total, 150.0);  // every track is held decoded in memory from start-up
}

TEST(DataTreeMedia, LoopsJoinTheirEndToTheirStartWithoutAClick) {
  for (const TrackCase& t : kTracks) {
    SCOPED_TRACE(t.file);
    const Pcm pcm = DecodeOgg(DatPath(t.file));
    ASSERT_GT(pcm.Frames(), 1000u);
    const size_t last = pcm.Frames() - 1;
    if (!t.loops) {  // a one-shot rings out to silence instead
      for (int c = 0; c < 2; ++c) EXPECT_LT(std::abs(pcm.samples[last * 2 + c]), 200);
      continue;
    }
    // The jump from the last frame back to the first is no bigger than the
    // steps the music itself takes around there.
    const int ordinary = std::max(LargestStep(pcm, 0, 2000), LargestStep(pcm, last - 2000, last + 1));
    for (int c = 0; c < 2; ++c) {
      const int seam = std::abs(pcm.samples[c] - pcm.samples[last * 2 + c]);
      EXPECT_LE(seam, std::max(ordinary, 100)) << "channel " << c;
      EXPECT_LT(seam, 600) << "channel " << c;
    }
  }
}

struct MovieFacts {
  bool opened = false;
  double seconds = 0;
  int width = 0, height = 0;
  AVCodecID video = AV_CODEC_ID_NONE, audio = AV_CODEC_ID_NONE;
  int audioRate = 0;
};

MovieFacts Probe(const std::string& path) {
  MovieFacts facts;
  AVFormatContext* format = nullptr;
  if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) != 0) return facts;
  if (avformat_find_stream_info(format, nullptr) >= 0) {
    facts.opened = true;
    facts.seconds = format->duration > 0 ? static_cast<double>(format->duration) / AV_TIME_BASE : 0;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodecParameters* p = format->streams[i]->codecpar;
      if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
        facts.video = p->codec_id;
        facts.width = p->width;
        facts.height = p->height;
      }
      if (p->codec_type == AVMEDIA_TYPE_AUDIO) {
        facts.audio = p->codec_id;
        facts.audioRate = p->sample_rate;
      }
    }
  }
  avformat_close_input(&format);
  return facts;
}

TEST(DataTreeMedia, EveryMovieIsAnAsfOfWmv2PicturesAndWmav2Sound) {
  struct Case {
    const char* file;
    double minSeconds, maxSeconds;
  };
  const Case movies[] = {
      {"movie/logo.wmv", 1, 5},
      {"movie/ending.wmv", 8, 12.5},
      {"movie/trueending.wmv", 8, 12.5},
  };
  for (const Case& m : movies) {
    SCOPED_TRACE(m.file);
    const MovieFacts facts = Probe(DatPath(m.file));
    ASSERT_TRUE(facts.opened);
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 480);
    EXPECT_EQ(facts.video, AV_CODEC_ID_WMV2);
    EXPECT_EQ(facts.audio, AV_CODEC_ID_WMAV2);
    EXPECT_EQ(facts.audioRate, 44100);
    EXPECT_GE(facts.seconds, m.minSeconds);
    EXPECT_LE(facts.seconds, m.maxSeconds);
  }
}

// Runs the generator once more into a fresh folder and compares every effect,
// track and movie with the staged ones byte for byte.
TEST(DataTreeMedia, GeneratingAgainGivesTheSameBytes) {
  const fs::path generator = fs::path(StageDir()).parent_path() / "tools" / "quillby_datagen";
  if (!fs::exists(generator)) GTEST_SKIP() << "no generator at " << generator;
  const fs::path fresh = fs::temp_directory_path() / ("quillby_media_" + std::to_string(::getpid()));
  fs::remove_all(fresh);
  const std::string command = generator.string() + " " + fresh.string() + " > /dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  for (const char* folder : {"se", "bgm", "movie"}) {
    for (const auto& entry : fs::directory_iterator(DatPath(folder))) {
      const std::string name = std::string(folder) + "/" + entry.path().filename().string();
      SCOPED_TRACE(name);
      EXPECT_TRUE(ReadBytes(entry.path().string()) == ReadBytes((fresh / name).string()));
    }
  }
  fs::remove_all(fresh);
}

}  // namespace
