// The real movie player, headless: movies made by our encoder play to their end
// at their own pace, stop when the window closes, and bad files return at once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/support/sanitizer.h"
#include "tools/datagen/movie_encoder.h"


namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
constexpr double kWmaFrameSamples = 2048;  // at 44.1 kHz

size_t VmSizeBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return size_t(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
  return 0;
}

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<int16_t> Tone(const MovieSpec& spec) {
  size_t frames = size_t(spec.frameCount) * size_t(spec.audioRate) / size_t(spec.fps);
  std::vector<int16_t> samples(frames * size_t(spec.audioChannels));
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(6000 * std::sin(0.03 * double(i)));
  return samples;
}

void Paint(int frame, uint32_t* argb, int pitch, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) argb[y * pitch + x] = 0xFF000000u | uint32_t((frame * 10 + x) & 255) << 16 | uint32_t(y & 255);
}

class MovieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("quillby_movie_" + std::to_string(getpid()));
    fs::create_directories(dir_);
    platform_testing::SetHeadless(true);
    ASSERT_EQ(DxLib_Init(), 0);
  }
  void TearDown() override {
    DxLib_End();
    fs::remove_all(dir_);
  }
  std::string Make(const std::string& name, const MovieSpec& spec, bool withSound) {
    std::string path = (dir_ / name).string();
    auto paint = [&](int f, uint32_t* argb, int pitch) { Paint(f, argb, pitch, spec.width, spec.height); };
    EXPECT_TRUE(EncodeMovie(path, spec, paint, withSound ? Tone(spec) : std::vector<int16_t>{}));
    return path;
  }
  std::string Write(const std::string& name, const std::vector<char>& bytes) {
    std::string path = (dir_ / name).string();
    std::ofstream(path, std::ios::binary).write(bytes.data(), long(bytes.size()));
    return path;
  }
  std::string Fifo(const std::string& name) {
    std::string path = (dir_ / name).string();
    EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
    return path;
  }
  std::string Link(const std::string& name, const std::string& target) {
    std::string path = (dir_ / name).string();
    fs::create_symlink(target, path);
    return path;
  }
  static std::vector<char> Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  static MovieSpec Spec(int w, int h, int frames) {
    MovieSpec s;
    s.width = w;
    s.height = h;
    s.frameCount = frames;
    s.videoBitRate = 400000;
    return s;
  }
  fs::path dir_;
};

// The pace is checked on a real clock, within two frames: a check that pictures
// follow their times, not a speed goal.
TEST_F(MovieTest, PlaysToItsEndShowingEveryFrameAtItsPace) {
  struct Case {
    const char* name;
    MovieSpec spec;
    bool withSound;
  };
  std::vector<Case> cases = {
      {"small-with-sound.wmv", Spec(64, 48, 20), true},
      {"full-with-sound.wmv", Spec(640, 480, 15), true},
      {"wide-silent.wmv", Spec(96, 40, 20), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = Make(c.name, c.spec, c.withSound);
    double duration = double(c.spec.frameCount) / c.spec.fps;
    double frame = 1.0 / c.spec.fps;
    // The sound codec primes itself with one frame of its own, which the file
    // keeps in step by starting the pictures that much later.
    double soundDelay = c.withSound ? kWmaFrameSamples / c.spec.audioRate : 0.0;
    auto start = Clock::now();
    EXPECT_EQ(PlayMovie(path.c_str(), 1, 1), 0);
    double took = SecondsSince(start);
    EXPECT_EQ(platform_testing::MovieFramesShown(), c.spec.frameCount);
    EXPECT_GE(took, duration - frame);
    EXPECT_LE(took, duration + soundDelay + 2 * frame);
    EXPECT_EQ(ProcessMessage(), 0);  // the window is still open afterwards
  }
}

// A device that stops taking sound, or none at all, leaves the pictures on the wall clock.
// The logo's first picture goes up as soon as it is decoded, not after the
// sound's lead has been read; counted in packets, so a busy machine cannot sway it.
TEST_F(MovieTest, TheLogosFirstPictureShowsBeforeItsFifthPacketIsDecoded) {
  const char* stage = std::getenv("QUILLBY_STAGE_DIR");
  const std::string logo = std::string(stage ? stage : "") + "/dat/movie/logo.wmv";
  if (!fs::exists(logo)) GTEST_SKIP() << "no staged logo at " << logo;
  EXPECT_EQ(PlayMovie(logo.c_str(), 1, 1), 0);
  EXPECT_GT(platform_testing::MovieFramesShown(), 1);
  EXPECT_GE(platform_testing::MoviePacketsBeforeFirstPicture(), 1);
  EXPECT_LT(platform_testing::MoviePacketsBeforeFirstPicture(), 5);
}

TEST_F(MovieTest, KeepsItsPaceWhenTheSoundDeviceStallsOrIsMissing) {
  MovieSpec spec = Spec(64, 48, 20);
  std::string path = Make("paced.wmv", spec, true);
  const double kStallAllowance = 0.1;  // how long the player waits before it calls the sound stalled
  for (bool missing : {false, true}) {
    SCOPED_TRACE(missing ? "no device" : "stalled device");
    if (missing) {
      platform_internal::SoundClose();
    } else {
      int16_t none[2];
      platform_testing::MixForTest(none, 0);  // the test takes the mixer: the device stops pulling
    }
    auto start = Clock::now();
    EXPECT_EQ(PlayMovie(path.c_str(), 1, 1), 0);
    double took = SecondsSince(start);
    EXPECT_EQ(platform_testing::MovieFramesShown(), 20);
    EXPECT_GE(took, 0.8 - 0.04);
    EXPECT_LE(took, 0.8 + kWmaFrameSamples / spec.audioRate + kStallAllowance + 0.08);
  }
}

TEST_F(MovieTest, ClosingTheWindowPartWayReturnsAtOnce) {
  MovieSpec spec = Spec(64, 48, 250);  // ten seconds
  std::string path = Make("long.wmv", spec, true);
  std::thread closer([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    platform_testing::RequestClose();
  });
  auto start = Clock::now();
  PlayMovie(path.c_str(), 1, 1);
  double took = SecondsSince(start);
  closer.join();
  EXPECT_LT(took, 1.5);
  EXPECT_GT(platform_testing::MovieFramesShown(), 0);
  EXPECT_LT(platform_testing::MovieFramesShown(), 40);
  EXPECT_EQ(ProcessMessage(), -1);

  // Once the window has gone, a movie does not start at all.
  start = Clock::now();
  PlayMovie(path.c_str(), 1, 1);
  EXPECT_EQ(platform_testing::MovieFramesShown(), 0);
  EXPECT_LT(SecondsSince(start), 0.5);
}

TEST_F(MovieTest, FilesThatCannotPlayReturnAtOnce) {
  std::vector<char> good = Read(Make("good.wmv", Spec(64, 48, 25), true));
  ASSERT_GT(good.size(), 4000u);
  std::mt19937 random(3);
  std::vector<char> noise(20000);
  for (char& b : noise) b = char(random());
  std::vector<char> badBody = good;
  for (size_t i = 3000; i < badBody.size(); ++i) badBody[i] = char(random());

  // A file that breaks part-way shows what came before the break, and no more.
  struct Case {
    const char* name;
    std::string path;
    int maxFrames;
    double maxSeconds;
  };
  std::vector<Case> cases = {
      {"missing", (dir_ / "missing.wmv").string(), 0, 0.5},
      {"empty", Write("empty.wmv", {}), 0, 0.5},
      {"noise", Write("noise.wmv", noise), 0, 0.5},
      {"a folder", dir_.string(), 0, 0.5},
      {"a FIFO without a writer", Fifo("fifo.wmv"), 0, 0.5},
      {"a link to /dev/zero", Link("zero.wmv", "/dev/zero"), 0, 0.5},
      {"header only", Write("header.wmv", std::vector<char>(good.begin(), good.begin() + 1500)), 1, 0.5},
      {"spoilt body", Write("spoilt.wmv", badBody), 2, 0.5},
      {"cut in half", Write("half.wmv", std::vector<char>(good.begin(), good.begin() + long(good.size() / 2))), 14,
       0.85},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto start = Clock::now();
    PlayMovie(c.path.c_str(), 1, 1);
    EXPECT_LE(SecondsSince(start), c.maxSeconds);
    EXPECT_LE(platform_testing::MovieFramesShown(), c.maxFrames);
    EXPECT_EQ(ProcessMessage(), 0);
  }
}

// Memory that runs out anywhere in the player, from opening the file to the
// last picture, ends the movie and never the program. Each run is a child under
// an address-space limit a little above what it already holds; the sanitizer
// build cannot run under such a limit.
TEST_F(MovieTest, MemoryRunningOutEndsTheMovieNotTheProgram) {
#ifdef QUILLBY_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer build cannot run under an address-space limit";
#endif
  const std::string path = Make("squeezed.wmv", Spec(640, 480, 10), true);
  DxLib_End();  // each child opens the platform itself, so no thread of ours is lost in the fork
  for (size_t headroomKb : {0, 256, 1024, 1280, 1536, 1792, 2048, 2304, 2560, 3072, 3584, 4096, 16384}) {
    SCOPED_TRACE(std::to_string(headroomKb) + " KiB of headroom");
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
      platform_testing::SetHeadless(true);
      if (DxLib_Init() != 0) _exit(2);
      const rlimit limit{VmSizeBytes() + (headroomKb << 10), RLIM_INFINITY};
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
      const int result = PlayMovie(path.c_str(), 1, 1);
      _exit(result == 0 || result == -1 ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "exit " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ", signal "
        << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  }
  ASSERT_EQ(DxLib_Init(), 0);
}

}  // namespace
