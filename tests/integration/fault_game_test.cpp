// The whole game on the real platform headless, in a copy of the staged game
// folder that a fault has damaged: the data tree missing, one data file
// missing, empty, cut to half or replaced by random bytes, one data file
// replaced by something that is not a regular file (a FIFO with or without a
// writer, a folder, a link to /dev/zero, a socket), the settings folder
// missing or read-only, joypad numbers that no joypad has. Each run starts the
// game, plays its scenes for thousands of frames under seeded random keys and
// joypad masks, closes the window and must end as the program does: exit 0
// with the settings written. Each run is a forked child, so its globals start
// at zero and its leaks are its own (the sanitizer build checks them as the
// child exits).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <png.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/decode_budget.h"
#include "tests/integration/fault_support.h"
#include "tests/support/sanitizer.h"


namespace {

namespace fs = std::filesystem;
using fault_support::GameFolder;
using fault_support::Lines;
using fault_support::Pass;
using fault_support::ReadText;
using fault_support::StageDir;

constexpr int kFrames = 2000;
constexpr int kShards = 16;  // the per-file matrix is split over this many tests, run side by side
constexpr int kExitSetUpFailed = 1;
constexpr int kExitBadScene = 10;
constexpr int kExitNoSettings = 11;
constexpr int kExitOverBudget = 12;
constexpr int kExitNothingRefused = 13;
constexpr int kExitTooMuchMemory = 14;
constexpr int kExitBudgetKept = 15;
constexpr int kExitThrew = 16;
constexpr int kHangSeconds = 300;

// The game's pace and its 1.5 s pause after a point run on SDL's clock; in this
// program that clock leaps ahead at every look, so a run takes no real time.
Uint64 gFakeMs = 0;
constexpr Uint64 kLeapMs = 20;

std::vector<fs::path> DataFiles() {
  std::vector<fs::path> files;
  if (!fs::exists(StageDir() / "dat")) return files;
  for (const auto& e : fs::recursive_directory_iterator(StageDir() / "dat"))
    if (e.is_regular_file() && e.path().filename().string()[0] != '.')
      files.push_back(fs::relative(e.path(), StageDir()));
  std::sort(files.begin(), files.end());
  return files;
}

// Keys a player taps: the menus' and both players' in the match.
constexpr int kKeys[] = {KeyReturn, KeyZ,  KeyX, KeyEsc, KeyUp,        KeyDown,  KeyLeft,         KeyRight,
                         KeyF1,     KeyD,  KeyG, KeyR,   KeySemicolon, KeyComma, KeyRightBracket, KeyAt};

// What a run may look at in the child, once the data is loaded and once the
// program has ended; a non-zero answer becomes the child's exit code.
struct Looks {
  std::function<int()> afterLoading = [] { return 0; };
  std::function<int()> atEnd = [] { return 0; };
};

// The program's own start, loop and end, with a key tapped every other frame,
// joypad masks now and then, and the window closed after kFrames passes.
// Gives the exit code the program would.
int PlayGame(unsigned seed, const Looks& looks) {
  std::mt19937 rng(seed);
  fault_support::StartGame();
  if (int code = looks.afterLoading()) return code;
  PlayMovie("./dat/movie/logo.wmv", 1, kPlayOnce);
  int held = 0;
  for (int frame = 0;; ++frame) {
    if (held) platform_testing::InjectKey(held, false);
    held = 0;
    // Quit is chosen only near the end, so the run lasts.
    bool quitting = CurrentScene == TitleScene && TitleCursor == 4 && frame < kFrames - 200;
    if (frame % 2 == 0 && !quitting) {
      held = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng)];
      platform_testing::InjectKey(held, true);
    }
    if (frame % 7 == 0) platform_testing::InjectPad(1 + frame % 2, int(rng() & 0xFFFF));
    if (frame == kFrames) platform_testing::RequestClose();
    if (!Pass()) break;
    if (CurrentScene < 0 || CurrentScene > QuitScene) return kExitBadScene;
  }
  ExitSystem();
  return looks.atEnd();
}

// The child's exit code, or -1 if it died or hung: a run that has not ended
// after kHangSeconds (far longer than any run takes, even under the
// sanitizers) is stopped. The wait runs on the real clock, not SDL's.
int WaitFor(pid_t pid) {
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited >= kHangSeconds * 10) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    usleep(100000);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs the game in a child inside folder, after prepare (run in the child),
// with looks taken in the child; the child's exit code, or -1 if it died or hung.
int RunIn(const GameFolder& folder, unsigned seed, const std::function<bool()>& prepare = [] { return true; },
          const Looks& looks = {}) {
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.Path().c_str()) != 0 || !prepare()) _exit(kExitSetUpFailed);
    int code = 0;
    try {
      code = PlayGame(seed, looks);
    } catch (...) {
      _exit(kExitThrew);  // the child must never go on into the test runner
    }
    std::exit(code);  // exit, not _exit: the leak check runs as the child ends
  }
  return WaitFor(pid);
}

// As RunIn, and the settings file must be written afresh at the end.
int RunAndSave(const GameFolder& folder, unsigned seed) {
  const std::string settings = folder.Path("setting/myset.dat");
  fs::remove(settings);
  int code = RunIn(folder, seed);
  return code == 0 && !fs::exists(settings) ? kExitNoSettings : code;
}

// The damage done to one file.
enum class Damage { Missing, Empty, Half, RandomBytes };

void Apply(Damage damage, const fs::path& file, unsigned seed) {
  if (damage == Damage::Missing) {
    fs::remove(file);
    return;
  }
  std::string bytes = ReadText(file.string());
  if (damage == Damage::Empty) bytes.clear();
  if (damage == Damage::Half) bytes.resize(bytes.size() / 2);
  if (damage == Damage::RandomBytes) {
    std::mt19937 rng(seed);
    for (char& c : bytes) c = char(rng());
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

const char* NameOf(Damage d) {
  switch (d) {
    case Damage::Missing: return "missing";
    case Damage::Empty: return "empty";
    case Damage::Half: return "cut to half";
    case Damage::RandomBytes: return "random bytes";
  }
  return "";
}

class FaultGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (DataFiles().empty()) GTEST_SKIP() << "no staged data tree in QUILLBY_STAGE_DIR";
  }
};

TEST_F(FaultGameTest, TheWholeDataTreeMissing) {
  GameFolder folder;
  fs::remove_all(folder.Path("dat"));
  EXPECT_EQ(RunAndSave(folder, 1), 0);
}

// The settings folder missing or read-only: the game plays and exits 0, and
// nothing is created or changed.
TEST_F(FaultGameTest, TheSettingsFolderMissingOrReadOnly) {
  {
    GameFolder folder;
    fs::remove_all(folder.Path("setting"));
    EXPECT_EQ(RunIn(folder, 2), 0);
    EXPECT_FALSE(fs::exists(folder.Path("setting")));
  }
  GameFolder folder;
  const std::string before = ReadText(folder.Path("setting/myset.dat"));
  const std::string setting = folder.Path("setting");
  // Root writes anywhere, so the folder is made read-only by a read-only bind
  // mount in the child's own mount namespace.
  int code = RunIn(folder, 3, [&] {
    return unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount(setting.c_str(), setting.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
           mount(nullptr, setting.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  });
  if (code == kExitSetUpFailed) GTEST_SKIP() << "this machine refuses private mounts";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(ReadText(folder.Path("setting/myset.dat")), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(setting), fs::directory_iterator()), 1) << "a temporary was left";
}

// Joypad numbers no joypad has, with random masks on both pads through every
// screen: the game plays, and each number is written back as it was read
// unless a key configuration gave that row a real input bit.
TEST_F(FaultGameTest, OutOfRangeJoypadNumbersInTheSettingsFile) {
  const std::string file =
      "5\r\n1\r\n1\r\n1\r\n-1\r\n16\r\n99\r\n2147483647\r\n-2147483648\r\n4\r\n11\r\n"
      "16\r\n-7\r\n1\r\n2\r\n1000\r\n5\r\n-1\r\n\r\n";
  GameFolder folder;
  std::ofstream(folder.Path("setting/myset.dat"), std::ios::binary | std::ios::trunc) << file;
  EXPECT_EQ(RunIn(folder, 4), 0);
  const std::vector<std::string> before = Lines(file);
  const std::vector<std::string> after = Lines(ReadText(folder.Path("setting/myset.dat")));
  ASSERT_EQ(after.size(), before.size());
  for (size_t line = 4; line < 18; ++line) {
    SCOPED_TRACE("line " + std::to_string(line + 1));
    int value = std::atoi(after[line].c_str());
    EXPECT_TRUE(after[line] == before[line] || (value >= 0 && value < kPadBits)) << after[line];
  }
}

class FaultDataFileTest : public FaultGameTest, public ::testing::WithParamInterface<int> {};

// Every data file in turn, with each of the four damages.
TEST_P(FaultDataFileTest, OneDataFileDamaged) {
  const std::vector<fs::path> files = DataFiles();
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    for (Damage damage : {Damage::Missing, Damage::Empty, Damage::Half, Damage::RandomBytes}) {
      SCOPED_TRACE(files[i].string() + " " + NameOf(damage));
      GameFolder folder;
      Apply(damage, folder.Path(files[i].string()), unsigned(i));
      EXPECT_EQ(RunAndSave(folder, unsigned(i) * 4 + unsigned(damage)), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultDataFileTest, ::testing::Range(0, kShards));

// What stands at a data file's path in place of the file.
enum class Kind { FifoWithoutWriter, FifoWithWriter, Folder, LinkToDevZero, Socket };

const char* NameOf(Kind k) {
  switch (k) {
    case Kind::FifoWithoutWriter: return "a FIFO without a writer";
    case Kind::FifoWithWriter: return "a FIFO with a writer";
    case Kind::Folder: return "a folder";
    case Kind::LinkToDevZero: return "a link to /dev/zero";
    case Kind::Socket: return "a socket";
  }
  return "";
}

// A socket's path must fit its address; false where it does not.
bool BindSocketAt(const fs::path& file) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = file.string();
  if (path.size() >= sizeof address.sun_path) return false;
  std::copy(path.begin(), path.end(), address.sun_path);
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  const bool bound = fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  if (fd >= 0) close(fd);  // the socket file stays, with no one to accept on it
  return bound;
}

// Puts the kind at file; false if this machine cannot make it.
bool Replace(Kind kind, const fs::path& file) {
  fs::remove(file);
  switch (kind) {
    case Kind::FifoWithoutWriter:
    case Kind::FifoWithWriter: return mkfifo(file.c_str(), 0644) == 0;
    case Kind::Folder: return fs::create_directory(file);
    case Kind::LinkToDevZero: return symlink("/dev/zero", file.c_str()) == 0;
    case Kind::Socket: return BindSocketAt(file);
  }
  return false;
}

// The child itself holds the FIFO's writing end, with the start of the real
// file in it and nothing more: a reader that blocks would wait for ever.
bool HoldWriter(const fs::path& fifo, const std::string& bytes) {
  const int fd = open(fifo.c_str(), O_RDWR | O_NONBLOCK);
  if (fd < 0) return false;
  const ssize_t wrote = write(fd, bytes.data(), std::min<size_t>(bytes.size(), 4096));
  return wrote >= 0;  // fd stays open for the whole run
}

class FaultFileKindTest : public FaultGameTest, public ::testing::WithParamInterface<int> {};

// Every data file in turn replaced by each kind of thing that is not a regular
// file: the game loads it as a missing file, plays, and exits 0 with its settings.
TEST_P(FaultFileKindTest, OneDataFileIsNotARegularFile) {
  const std::vector<fs::path> files = DataFiles();
  for (size_t i = size_t(GetParam()); i < files.size(); i += kShards) {
    for (Kind kind : {Kind::FifoWithoutWriter, Kind::FifoWithWriter, Kind::Folder, Kind::LinkToDevZero,
                      Kind::Socket}) {
      SCOPED_TRACE(files[i].string() + " as " + NameOf(kind));
      GameFolder folder;
      const fs::path file = folder.Path(files[i].string());
      const std::string bytes = ReadText(file.string());
      if (!Replace(kind, file)) {
        EXPECT_EQ(kind, Kind::Socket) << "could not make it";
        continue;
      }
      const std::string settings = folder.Path("setting/myset.dat");
      fs::remove(settings);
      int code = RunIn(folder, unsigned(i) * 8 + unsigned(kind),
                       [&] { return kind != Kind::FifoWithWriter || HoldWriter(file, bytes); });
      EXPECT_EQ(code, 0);
      EXPECT_TRUE(fs::exists(settings));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, FaultFileKindTest, ::testing::Range(0, kShards));

// ---- Pictures that add up to more than the decoded-data budget ---------------------

constexpr int kHugeSide = 4096;  // the largest picture a file may have
// All pictures as huge ones would take over 3 GB; within the budget the game
// stays far below this.
constexpr size_t kMaxPeakBytes = size_t(1) << 30;

// A one-colour picture of the largest size: a small file, 64 MiB decoded.
void WriteHugePng(const std::string& path) {
  std::vector<uint32_t> pixels(size_t(kHugeSide) * kHugeSide, 0xFF3366CCu);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kHugeSide;
  image.height = kHugeSide;
  image.format = PNG_FORMAT_BGRA;
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr));
}

// Every picture of the folder replaced by a huge one.
void MakeEveryPictureHuge(const GameFolder& folder) {
  const std::string huge = folder.Path("huge.png");
  WriteHugePng(huge);
  for (const fs::path& file : DataFiles())
    if (file.extension() == ".png") fs::copy_file(huge, folder.Path(file.string()), fs::copy_options::overwrite_existing);
  fs::remove(huge);
}

size_t StatusBytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field, 0) == 0) return size_t(std::strtoull(line.c_str() + std::strlen(field), nullptr, 10)) << 10;
  return 0;
}

// Once loaded: the budget holds, and some pictures were refused.
int LookAfterLoading() {
  if (platform_budget::DecodedInUse() > platform_budget::kDecodedDataBudget) return kExitOverBudget;
  const GraphicHandle pictures[] = {MenuBackground, LevelSelectBackground, PlayerSelectBackground, HelpBackground,
                                    CourtBackground, CreditBackground, VsIntroBackground, OptionBackground,
                                    KeyConfigBackground, VsMarkImage, RetryImage, PauseImage, NetImage,
                                    MatchPointImage, ParaImage, VsBandImage1, VsBandImage2, SaveButtonImage};
  int w = 0, h = 0;
  for (GraphicHandle picture : pictures)
    if (GetGraphSize(picture, &w, &h) != 0) return 0;
  return kExitNothingRefused;
}

// At the end: everything taken from the budget was given back, and the peak
// stayed bounded (not under the sanitizers, whose allocator keeps freed memory).
int LookAtEnd() {
  if (platform_budget::DecodedInUse() != 0) return kExitBudgetKept;
#ifndef QUILLBY_UNDER_ASAN
  if (StatusBytes("VmHWM:") > kMaxPeakBytes) return kExitTooMuchMemory;
#endif
  return 0;
}

// Every picture at the largest size: the loads the budget has no room for fail
// as missing pictures, and the game plays on and exits 0.
TEST_F(FaultGameTest, PicturesThatWouldPassTheDecodedDataBudget) {
  GameFolder folder;
  MakeEveryPictureHuge(folder);
  EXPECT_EQ(RunIn(folder, 5, [] { return true; }, {LookAfterLoading, LookAtEnd}), 0);
}

// The same pictures under a memory limit far below the budget: the
// allocations in the decoders fail, those loads fail cleanly, and the game
// plays on and exits 0 rather than aborting.
TEST_F(FaultGameTest, AllocationsFailUnderAMemoryLimit) {
#ifdef QUILLBY_UNDER_ASAN
  GTEST_SKIP() << "the sanitizer build cannot run under an address-space limit";
#endif
  constexpr size_t kHeadroom = size_t(200) << 20;  // room for about three huge pictures
  GameFolder folder;
  MakeEveryPictureHuge(folder);
  int code = RunIn(folder, 6, [&] {
    const rlimit limit{StatusBytes("VmSize:") + kHeadroom, RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &limit) == 0;
  }, {LookAfterLoading});
  EXPECT_EQ(code, 0);
}

}  // namespace

// The platform's calls resolve to these before SDL's own.
extern "C" Uint64 SDL_GetTicks64(void) { return gFakeMs += kLeapMs; }
extern "C" Uint32 SDL_GetTicks(void) { return Uint32(gFakeMs += kLeapMs); }
extern "C" void SDL_Delay(Uint32 ms) { gFakeMs += ms; }
