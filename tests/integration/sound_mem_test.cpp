// The real sound platform, headless: WAV and Ogg loads, the limits on untrusted
// files, the decoded-data budget, and what playing, looping, restarting and
// stopping do to the mix, for sounds decoded whole and music decoded as it plays.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/decode_budget.h"
#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/sound_decode.h"
#include "platform/testing.h"
#include "tests/integration/sound_fixtures.h"
#include "tests/support/sanitizer.h"

namespace {

namespace fs = std::filesystem;
using namespace sound_fixtures;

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
      {"16-links.ogg", Chain(MakeOgg(2, 44100, 22050), 16), 44100, 8.0},
      {"streamed.ogg", MakeOgg(2, 44100, 44100 * 5), 44100, 5.0},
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
  // Long enough to be streamed: the whole stream is still checked at load.
  Bytes track = MakeOgg(2, 44100, 44100 * 5);
  Bytes trackBadHeaders = track;
  for (size_t i = 40; i < 200; ++i) trackBadHeaders[i] ^= 0x5A;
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
      {"ogg-17-links.ogg", Chain(MakeOgg(2, 44100, 4410), 17)},
      {"track-cut.ogg", Bytes(track.begin(), track.begin() + long(track.size() / 2))},
      {"track-cut-at-page.ogg", Bytes(track.begin(), track.begin() + long(OggPageStarts(track).back()))},
      {"track-bad-headers.ogg", trackBadHeaders},
      {"track-3000-links.ogg", Chain(MakeOgg(1, 8000, 100), 3000)},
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
// plays silence, as a picture that fails to decode draws nothing; a track to be
// streamed as well as a sound decoded whole.
TEST_F(SoundTest, ABodyThatFailsAfterTheCallPlaysSilence) {
  ASSERT_TRUE(platform_internal::SoundOpen());
  platform_testing::MixForTest(nullptr, 0);
  const size_t before = platform_budget::DecodedInUse();
  for (long seconds : {1L, 3L}) {
    SCOPED_TRACE(seconds);
    Bytes chained = MakeOgg(2, 44100, 44100 * seconds);
    Bytes mono = MakeOgg(1, 44100, 44100 * seconds, 99);
    chained.insert(chained.end(), mono.begin(), mono.end());
    SoundHandle h = Load("chained" + std::to_string(seconds) + ".ogg", chained);
    ASSERT_NE(h, -1);
    EXPECT_EQ(PlaySoundMem(h, kPlayLoop, 1), 0);
    EXPECT_EQ(platform_testing::SoundLengthFrames(h), 0u);
    EXPECT_FALSE(platform_testing::SoundIsStreamed(h));
    std::vector<int16_t> out(4096 * 2, 1);
    platform_testing::MixForTest(out.data(), 4096);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 0; }));
    EXPECT_EQ(StopSoundMem(h), 0);
  }
  EXPECT_EQ(platform_budget::DecodedInUse(), before);  // a failed body holds nothing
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

// ---- What is at the path -----------------------------------------------------------

// Only a regular file is read: anything else fails at once, as a missing file
// does, and nothing waits on a writer that never comes or reads an endless device.
TEST_F(SoundTest, AnythingButARegularFileFailsAtOnceAsAMissingFileDoes) {
  const std::string fifo = (dir_ / "fifo.ogg").string(), fed = (dir_ / "fed-fifo.wav").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(fed.c_str(), 0600), 0);
  // Opened read-write, a FIFO has a writer at once; it holds the start of a WAV.
  const int writer = open(fed.c_str(), O_RDWR | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  const Bytes wav = MakeWav({2, kRate, 16, 100});
  ASSERT_EQ(write(writer, wav.data(), 64), 64);
  const std::string zero = (dir_ / "zero.wav").string(), folder = (dir_ / "folder.ogg").string();
  fs::create_symlink("/dev/zero", zero);
  fs::create_directory(folder);
  const std::string socketPath = (dir_ / "socket.wav").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);

  for (const std::string& path : {fifo, fed, zero, folder, socketPath, (dir_ / "missing.ogg").string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LoadSoundMem(path.c_str(), 3, -1), -1);
  }
  close(writer);
  close(listener);
}

// ---- The decoded-data budget -----------------------------------------------------------

TEST_F(SoundTest, EachSoundHoldsItsShareOfTheBudgetUntilTheSoundCloses) {
  const size_t before = platform_budget::DecodedInUse();
  SoundHandle effect = Load("effect.wav", MakeWav({2, kRate, 16, 44100}));
  ASSERT_NE(effect, -1);
  EXPECT_EQ(platform_budget::DecodedInUse() - before, 44100u * 4);
  const Bytes track = MakeOgg(2, kRate, kRate * 6);
  SoundHandle music = Load("music.ogg", track);
  ASSERT_TRUE(platform_testing::SoundIsStreamed(music));
  // A streamed track holds its file, its lead and its ring: a fraction of its decoded six seconds.
  const size_t musicHeld = platform_budget::DecodedInUse() - before - 44100u * 4;
  EXPECT_EQ(musicHeld, track.size() + (platform_internal::kTrackLeadFrames + platform_internal::kTrackRingFrames) * 4);
  EXPECT_LT(musicHeld, size_t(kRate) * 6 * 4 / 2);
  platform_internal::SoundClose();
  EXPECT_EQ(platform_budget::DecodedInUse(), before);
}

TEST_F(SoundTest, ALoadBeyondTheBudgetFailsAsAMissingFileDoes) {
  const Bytes wav = MakeWav({2, kRate, 16, 44100}), track = MakeOgg(2, kRate, kRate * 6);
  const size_t need = 44100 * 4;
  const size_t taken = platform_budget::kDecodedDataBudget - platform_budget::DecodedInUse() - (need - 1);
  ASSERT_TRUE(platform_budget::ReserveDecoded(taken));  // all but one byte too few
  EXPECT_EQ(Load("over.wav", wav), -1);
  EXPECT_EQ(Load("over.ogg", track), -1);
  platform_budget::ReleaseDecoded(1);
  SoundHandle h = Load("fits.wav", wav);
  ASSERT_NE(h, -1);
  EXPECT_EQ(platform_testing::SoundLengthFrames(h), 44100u);
  platform_budget::ReleaseDecoded(taken - 1);
}

long VmSizeKb() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmSize:", 0) == 0) return std::atol(line.c_str() + 7);
  return -1;
}

// Under a memory limit, a decode that cannot have its buffer is a failed load:
// the sound is silent and the program goes on; with the memory back, the same
// file loads. Run in a child, which alone takes the limit.
TEST_F(SoundTest, AnAllocationThatFailsInADecoderIsAFailedLoad) {
#ifdef QUILLBY_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no address-space limit fits it";
#endif
  const std::string big = Write("big.wav", MakeWav({1, 8000, 8, 2900000}));  // over 60 MB decoded
  const std::string small = Write("small.wav", MakeWav({2, kRate, 16, 4410}));
  platform_internal::SoundClose();  // the child starts with no decoder or device threads
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_NE(pid, -1);
  if (pid == 0) {
    alarm(120);
    // The decoders' threads start, and take their stacks, before the limit.
    if (platform_testing::SoundLengthFrames(LoadSoundMem(small.c_str(), 3, -1)) != 4410) _exit(2);
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    const rlimit tight{rlim_t(VmSizeKb()) * 1024 + (rlim_t(16) << 20), limit.rlim_max};
    if (setrlimit(RLIMIT_AS, &tight) != 0) _exit(3);
    const SoundHandle starved = LoadSoundMem(big.c_str(), 3, -1);
    const size_t starvedFrames = platform_testing::SoundLengthFrames(starved);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(3);
    if (starvedFrames != 0) _exit(4);
    _exit(platform_testing::SoundLengthFrames(LoadSoundMem(big.c_str(), 3, -1)) > 0 ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: no warm-up, 3: no limit, 4: the starved load played, 5: no reload";
}

// ---- Music decoded as it plays ------------------------------------------------------------

// Mixes in blocks, giving the feeder time to keep ahead between them, as the
// audio thread's pace gives it in play (a test has no audio thread).
std::vector<int16_t> MixFed(size_t frames) {
  constexpr size_t kBlock = 4096;  // well within the half ring the feeder keeps ahead
  std::vector<int16_t> out;
  for (size_t done = 0; done < frames; done += kBlock) {
    EXPECT_TRUE(platform_testing::WaitMusicFed());
    std::vector<int16_t> block = Mix(std::min(kBlock, frames - done));
    out.insert(out.end(), block.begin(), block.end());
  }
  return out;
}

// The first frame where mix differs from reference played over and over, or npos.
size_t FirstDifference(const std::vector<int16_t>& mix, const std::vector<int16_t>& reference, size_t from = 0) {
  for (size_t i = 0; i < mix.size(); ++i)
    if (mix[i] != reference[(from * 2 + i) % reference.size()]) return i / 2;
  return std::string::npos;
}

class MusicTest : public MixTest {
 protected:
  struct Track {
    SoundHandle handle = -1;
    std::string path;
    std::vector<int16_t> whole;  // the file decoded whole, as a sound that is not streamed is
    size_t frames = 0;
  };
  Track LoadTrack(const std::string& name, const Bytes& bytes) {
    Track t;
    t.path = Write(name, bytes);
    platform_internal::DecodedSound whole;
    EXPECT_TRUE(platform_internal::DecodeSoundFile(t.path.c_str(), kRate, whole));
    t.whole = whole.samples;
    t.frames = t.whole.size() / 2;
    t.handle = LoadSoundMem(t.path.c_str(), 3, -1);
    EXPECT_TRUE(platform_testing::SoundIsStreamed(t.handle));
    EXPECT_EQ(platform_testing::SoundLengthFrames(t.handle), t.frames);
    return t;
  }
};

// Looped, a streamed track is its whole decode over and over, sample for sample,
// with no gap at the wrap: each pass is decoded afresh and its converter, the
// resampler too, runs exactly as in the whole decode, so no sample can differ.
TEST_F(MusicTest, ALoopedTrackIsItsWholeDecodeOverAndOverSampleForSample) {
  struct Case {
    const char* name;
    int channels, rate;
    long frames;
  };
  for (const Case& c : {Case{"stereo at the mixer's rate", 2, 44100, 44100 * 9 / 2},
                        Case{"mono at 22.05 kHz, resampled", 1, 22050, 22050 * 5}}) {
    SCOPED_TRACE(c.name);
    Track t = LoadTrack(std::string(c.name).substr(0, 4) + ".ogg", MakeOgg(c.channels, c.rate, c.frames));
    ASSERT_GT(t.frames, 0u);
    ASSERT_EQ(PlaySoundMem(t.handle, kPlayLoop, 1), 0);
    const std::vector<int16_t> mix = MixFed(t.frames * 3 + 5000);  // three wraps
    EXPECT_EQ(FirstDifference(mix, t.whole), std::string::npos);
    EXPECT_EQ(StopSoundMem(t.handle), 0);
    EXPECT_TRUE(SilentFrom(MixFed(8192), 0));
  }
}

// Played once, a track starts at once from its lead, plays to its end and falls
// silent; played again part-way, it begins again at its start at once.
TEST_F(MusicTest, ATrackStartsAtOnceAndPlayedOnceEnds) {
  Track t = LoadTrack("once.ogg", MakeOgg(2, 44100, 44100 * 5));
  const size_t lead = platform_internal::kTrackLeadFrames;
  ASSERT_EQ(PlaySoundMem(t.handle, kPlayOnce, 1), 0);
  EXPECT_EQ(FirstDifference(Mix(lead), t.whole), std::string::npos);  // no wait for the feeder
  const std::vector<int16_t> rest = MixFed(t.frames - lead + 8000);
  EXPECT_EQ(FirstDifference({rest.begin(), rest.begin() + long(t.frames - lead) * 2}, t.whole, lead),
            std::string::npos);
  EXPECT_TRUE(SilentFrom(rest, t.frames - lead));

  PlaySoundMem(t.handle, kPlayLoop, 1);
  MixFed(t.frames / 2);
  PlaySoundMem(t.handle, kPlayOnce, 1);
  EXPECT_EQ(FirstDifference(Mix(4096), t.whole), std::string::npos);
  EXPECT_EQ(FirstDifference(MixFed(t.frames - 4096), t.whole, 4096), std::string::npos);
}

// The file is read whole at the load: what plays is what was loaded, whatever
// becomes of the file afterwards.
TEST_F(MusicTest, AFileChangedOnDiskAfterTheLoadPlaysAsLoaded) {
  Track t = LoadTrack("changing.ogg", MakeOgg(2, 44100, 44100 * 5));
  const Bytes other = MakeOgg(1, 22050, 22050 * 6, 77);
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"overwritten by another track", [&] { Write("changing.ogg", other); }},
      {"cut to half", [&] { fs::resize_file(t.path, fs::file_size(t.path) / 2); }},
      {"removed", [&] { fs::remove(t.path); }},
  };
  for (const auto& [name, change] : changes) {
    SCOPED_TRACE(name);
    change();
    ASSERT_EQ(PlaySoundMem(t.handle, kPlayLoop, 1), 0);
    EXPECT_EQ(FirstDifference(MixFed(t.frames + 5000), t.whole), std::string::npos);
    StopSoundMem(t.handle);
  }
}

// Several tracks and effects play side by side: the mix is their sum.
TEST_F(MusicTest, TracksAndEffectsMixTogether) {
  Track a = LoadTrack("a.ogg", MakeOgg(2, 44100, 44100 * 5));
  Track b = LoadTrack("b.ogg", MakeOgg(1, 22050, 22050 * 5, 55));
  SoundHandle effect = Constant(7, -7, 30000);
  PlaySoundMem(a.handle, kPlayLoop, 1);
  PlaySoundMem(b.handle, kPlayOnce, 1);
  PlaySoundMem(effect, kPlayOnce, 1);
  const size_t frames = a.frames + 10000;
  const std::vector<int16_t> mix = MixFed(frames);
  size_t differ = 0;
  for (size_t f = 0; f < frames; ++f)
    for (size_t c = 0; c < 2; ++c) {
      int sum = a.whole[(f % a.frames) * 2 + c] + (f < b.frames ? b.whole[f * 2 + c] : 0) +
                (f < 30000 ? (c == 0 ? 7 : -7) : 0);
      differ += mix[f * 2 + c] != std::clamp(sum, -32768, 32767);
    }
  EXPECT_EQ(differ, 0u);
}

}  // namespace
