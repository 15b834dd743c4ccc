// The window closed in every scene, in the pause after a point and during each
// movie, on the real platform and the real clock: the program must end with
// exit 0 within a second of the close, with the settings written as the values
// in memory give them. Each case is a forked child in a copy of the game folder;
// the close comes from another thread of the child, as the window manager's does,
// or as a signal from outside: SIGHUP (a closing terminal), SIGTERM, SIGINT.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/integration/fault_support.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using fault_support::GameFolder;
using fault_support::Lines;
using fault_support::Pass;

constexpr auto kCloseToExitBound = 1000ms;  // the close must end the run within this
constexpr auto kSceneRunsFor = 300ms;       // the paced loop plays the scene this long before the close
constexpr auto kMovieRunsFor = 400ms;       // a movie plays this long before the close
constexpr auto kCueTimeout = 60s;           // the most a child may take to reach its scene
constexpr int kMaxPasses = 2000;            // passes a drive may take to reach a scene
constexpr int kExitCheckFailed = 12;        // the child's own checks failed (their messages are above)
constexpr auto kEndTimeout = 30s;           // a child still running this long after the close has hung

// ---- Driving the game, unpaced, to where the window will be closed ----------

// A key tapped for one pass; a pass with it up comes first if it was down.
void Tap(int key) {
  if (KeyCounters[key] != 0) Pass();
  platform_testing::InjectKey(key, true);
  platform_testing::InjectKey(key, false);
  Pass();
}

void Taps(std::initializer_list<int> keys) {
  for (int key : keys) Tap(key);
}

void PassUntil(const std::function<bool()>& reached) {
  for (int i = 0; i < kMaxPasses && !reached(); ++i) Pass();
}

void PassUntilScene(int scene) {
  PassUntil([scene] { return CurrentScene == scene; });
}

// An input bit pressed on a joypad for one pass, then released.
void PressPadBit(int pad, int bit) {
  platform_testing::InjectPad(pad, 1 << bit);
  Pass();
  platform_testing::InjectPad(pad, -1);
  Pass();
}

// Title, 1P, the level a number of steps down, the first character, the VS intro.
void ToMatch1P(int levelSteps = 0) {
  Tap(KeyReturn);
  for (int i = 0; i < levelSteps; ++i) Tap(KeyDown);
  Taps({KeyReturn, KeyReturn});
  PassUntilScene(Match1PScene);
}

// Title, 2P, both players ready with their hit keys, the VS intro.
void ToMatch2P() {
  Taps({KeyDown, KeyReturn, KeyZ, KeyComma});
  PassUntilScene(Match2PScene);
}

void ToOptions() { Taps({KeyDown, KeyDown, KeyDown, KeyReturn}); }

// The last stage of a level won: the win screen's decide opens the ending.
void ToEnding(int level, int lastStage) {
  ToMatch1P(level);
  Stage = lastStage;
  LeftScore = WinPoints;
  Pass();
  Tap(KeyReturn);
}

// A live ball one frame above the floor on the left half, where nobody can reach it.
void BallAboutToLandLeft() {
  ToMatch1P();
  PassUntil([] { return BallLive == 1; });
  Ball.x = 150.0f;
  Ball.vx = 0.0f;
  Ball.vy = 3.0f;
  Ball.y = 430.0f - float(Ball.h / 2) - 1.0f;
}

// ---- The cases ---------------------------------------------------------------

constexpr int kSoundOnLine = 2;
constexpr int kPad1UpLine = 4 + PadUp;
constexpr int kPad2UpLine = 11 + PadUp;

struct Case {
  const char* name;
  std::function<void()> drive;        // in the child, after the start-up
  int scene;                          // where the drive must have brought the game
  const char* movie;                  // the movie playing when the window closes, or nullptr
  std::vector<std::pair<int, std::string>> settingsEdits;  // lines the drive changed
  std::function<void()> afterClose;   // the child's checks once the program has ended
  bool wholeWinMain = false;          // the child runs WinMain itself, logo and all
};

void EndingReset() {
  EXPECT_GT(platform_testing::MovieFramesShown(), 0);
  EXPECT_EQ(CurrentScene, TitleScene);
  EXPECT_EQ(Stage, 1);
  EXPECT_EQ(LeftScore, 0);
  EXPECT_EQ(RightScore, 0);
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

std::vector<Case> Cases() {
  auto nothing = [] {};
  return {
      {"Title", [] { Pass(); }, TitleScene, nullptr, {}, nothing},
      {"LevelSelect", [] { Tap(KeyReturn); }, LevelSelectScene, nullptr, {}, nothing},
      {"PlayerSelect1P", [] { Taps({KeyReturn, KeyReturn}); }, PlayerSelect1PScene, nullptr, {}, nothing},
      {"PlayerSelect2P", [] { Taps({KeyDown, KeyReturn}); }, PlayerSelect2PScene, nullptr, {}, nothing},
      {"VsIntro", [] { Taps({KeyReturn, KeyReturn, KeyReturn}); }, VsIntroScene, nullptr, {}, nothing},
      {"Match1P", [] { ToMatch1P(); }, Match1PScene, nullptr, {}, nothing},
      {"Match2P", ToMatch2P, Match2PScene, nullptr, {}, nothing},
      {"Win", [] { ToMatch1P(); LeftScore = WinPoints; Pass(); }, WinScene, nullptr, {}, nothing},
      {"Lose", [] { ToMatch1P(); RightScore = WinPoints; Pass(); }, LoseScene, nullptr, {}, nothing},
      {"Result2P", [] { ToMatch2P(); LeftScore = WinPoints; Pass(); }, Result2PScene, nullptr, {}, nothing},
      {"Pause1P", [] { ToMatch1P(); Tap(KeyEsc); }, Pause1PScene, nullptr, {}, nothing},
      {"Pause2P", [] { ToMatch2P(); Tap(KeyEsc); }, Pause2PScene, nullptr, {}, nothing},
      {"Help", [] { Taps({KeyDown, KeyDown, KeyReturn}); }, HelpScene, nullptr, {}, nothing},
      {"OptionWithEffectsTurnedOff", [] { ToOptions(); Taps({KeyDown, KeyRight}); }, OptionScene, nullptr,
       {{kSoundOnLine, "0"}}, nothing},
      {"KeyConfig1WithUpOnBit10",
       [] { ToOptions(); Taps({KeyDown, KeyDown, KeyDown, KeyDown, KeyReturn}); PressPadBit(1, 10); },
       KeyConfig1Scene, nullptr, {{kPad1UpLine, "10"}}, nothing},
      {"KeyConfig2WithUpOnBit9",
       [] { ToOptions(); Taps({KeyDown, KeyDown, KeyDown, KeyDown, KeyDown, KeyReturn}); PressPadBit(2, 9); },
       KeyConfig2Scene, nullptr, {{kPad2UpLine, "9"}}, nothing},
      {"Credits", [] { Tap(KeyF1); }, CreditsScene, nullptr, {}, nothing},
      // The close lands in the 1.5 s pause after the point, which must end at once.
      {"PauseAfterAPoint", BallAboutToLandLeft, Match1PScene, nullptr, {},
       [] {
         EXPECT_EQ(RightScore, 1);
         EXPECT_EQ(BallLive, 0);
       }},
      {"LogoMovie", nothing, TitleScene, "logo.wmv", {},
       [] { EXPECT_GT(platform_testing::MovieFramesShown(), 0); }, true},
      {"EndingOfLevel1", [] { ToEnding(1, 3); }, EndingScene, "ending.wmv", {}, EndingReset},
      {"TrueEndingOfLevel2", [] { ToEnding(2, 4); }, EndingScene, "trueending.wmv", {}, EndingReset},
  };
}

// ---- The child ------------------------------------------------------------------

// The program as WinMain runs it, with the drive where the logo would play (the
// logo has a case of its own); tells the parent once the scene is reached.
int PlayToClose(const Case& c, int readyFd) {
  if (c.wholeWinMain) {
    EXPECT_EQ(write(readyFd, "r", 1), 1);
    return WinMain(nullptr, nullptr, nullptr, 0);
  }
  fault_support::StartGame();
  c.drive();
  EXPECT_EQ(CurrentScene, c.scene);
  EXPECT_EQ(write(readyFd, "r", 1), 1);
  RunFrameLoop();
  ExitSystem();
  return 0;
}

[[noreturn]] void Child(const Case& c, const GameFolder& folder, int readyFd, int closeFd) {
  signal(SIGHUP, SIG_DFL);  // as started from a terminal, whatever ran the tests
  std::thread closer([closeFd] {
    char byte = 0;
    if (read(closeFd, &byte, 1) == 1) platform_testing::RequestClose();
  });
  if (chdir(folder.Path().c_str()) != 0) _exit(kExitCheckFailed);
  int code = PlayToClose(c, readyFd);
  closer.join();
  c.afterClose();
  if (code == 0 && ::testing::Test::HasFailure()) code = kExitCheckFailed;
  std::exit(code);  // exit, not _exit: the leak check runs as the child ends
}

// ---- The parent -----------------------------------------------------------------

bool WaitForByte(int fd, std::chrono::milliseconds timeout) {
  pollfd p{fd, POLLIN, 0};
  char byte = 0;
  return poll(&p, 1, int(timeout.count())) == 1 && read(fd, &byte, 1) == 1;
}

// The child has the movie open: the player is inside it.
bool HasFileOpen(pid_t pid, const std::string& name) {
  std::error_code error;
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = fs::read_symlink(fd.path(), error).string();
    if (target.size() >= name.size() && target.compare(target.size() - name.size(), name.size(), name) == 0)
      return true;
  }
  return false;
}

bool WaitForMovie(pid_t pid, const std::string& movie) {
  const auto end = Clock::now() + kCueTimeout;
  while (Clock::now() < end) {
    if (HasFileOpen(pid, "/dat/movie/" + movie)) return true;
    std::this_thread::sleep_for(2ms);
  }
  return false;
}

struct Outcome {
  int exitCode = -1;
  bool cued = false;  // the child reached its scene (and its movie) before the close
  Clock::duration closeToExit{};
};

// The child's exit code, or -1 if it died or had to be killed after kEndTimeout.
int WaitForEnd(pid_t pid) {
  int status = 0;
  const auto end = Clock::now() + kEndTimeout;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(1ms);
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// closeSignal 0 closes the window from inside; otherwise that signal is sent.
Outcome RunCase(const Case& c, const GameFolder& folder, int closeSignal = 0) {
  int ready[2], close[2];
  if (pipe(ready) != 0 || pipe(close) != 0) return {};
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(ready[0]);
    ::close(close[1]);
    Child(c, folder, ready[1], close[0]);
  }
  ::close(ready[1]);
  ::close(close[0]);
  Outcome out;
  out.cued = WaitForByte(ready[0], kCueTimeout) && (!c.movie || WaitForMovie(pid, c.movie));
  // The settings were read at start-up; the file found at the end is the one written at exit.
  fs::remove(folder.Path("setting/myset.dat"));
  std::this_thread::sleep_for(c.movie ? kMovieRunsFor : kSceneRunsFor);
  const auto closedAt = Clock::now();
  if (closeSignal == 0) {
    if (write(close[1], "c", 1) != 1) out.cued = false;
  } else if (kill(pid, closeSignal) != 0) {
    out.cued = false;
  }
  ::close(close[1]);  // the closer thread ends without a close of its own
  out.exitCode = WaitForEnd(pid);
  out.closeToExit = Clock::now() - closedAt;
  ::close(ready[0]);
  return out;
}

// The shipped settings with the lines the drive changed.
std::string ExpectedSettings(const Case& c) {
  std::vector<std::string> lines = Lines(fault_support::ReadText(fault_support::StageDir() / "setting/myset.dat"));
  for (const auto& [line, value] : c.settingsEdits) lines.at(size_t(line)) = value;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

class StagedGame : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fault_support::StageDir() / "dat")) GTEST_SKIP() << "no staged data tree in QUILLBY_STAGE_DIR";
    signal(SIGPIPE, SIG_IGN);  // a child that died early must not take the parent with it
  }
};

class CloseTest : public StagedGame, public ::testing::WithParamInterface<Case> {};

TEST_P(CloseTest, EndsAtOnceWithExitZeroAndTheSettingsWritten) {
  const Case& c = GetParam();
  GameFolder folder;
  const Outcome out = RunCase(c, folder);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(out.closeToExit);
  std::cout << c.name << ": exit " << out.exitCode << ", " << ms.count() << " ms from the close\n";
  EXPECT_TRUE(out.cued) << "the child never reached its scene or movie";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_LT(out.closeToExit, kCloseToExitBound) << ms.count() << " ms";
  EXPECT_EQ(fault_support::ReadText(folder.Path("setting/myset.dat")), ExpectedSettings(c));
}

INSTANTIATE_TEST_SUITE_P(EveryScene, CloseTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// A signal ends the run as a close does: SIGHUP in every scene and movie, SIGTERM
// and SIGINT in the title, a match, the pause after a point and the logo movie.
struct SignalCase {
  Case scene;
  int signal;
  const char* signalName;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.scene.name << "By" << c.signalName; }

std::vector<SignalCase> SignalCases() {
  std::vector<SignalCase> out;
  for (const Case& c : Cases()) {
    out.push_back({c, SIGHUP, "Sighup"});
    const std::string name = c.name;
    if (name == "Title" || name == "Match1P" || name == "PauseAfterAPoint" || name == "LogoMovie") {
      out.push_back({c, SIGTERM, "Sigterm"});
      out.push_back({c, SIGINT, "Sigint"});
    }
  }
  return out;
}

class SignalTest : public StagedGame, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SignalTest, EndsAtOnceWithExitZeroAndTheSettingsWritten) {
  const SignalCase& s = GetParam();
  GameFolder folder;
  const Outcome out = RunCase(s.scene, folder, s.signal);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(out.closeToExit);
  std::cout << s.scene.name << " by " << s.signalName << ": exit " << out.exitCode << ", " << ms.count()
            << " ms from the signal\n";
  EXPECT_TRUE(out.cued) << "the child never reached its scene or movie";
  EXPECT_EQ(out.exitCode, 0);
  EXPECT_LT(out.closeToExit, kCloseToExitBound) << ms.count() << " ms";
  EXPECT_EQ(fault_support::ReadText(folder.Path("setting/myset.dat")), ExpectedSettings(s.scene));
}

INSTANTIATE_TEST_SUITE_P(EveryScene, SignalTest, ::testing::ValuesIn(SignalCases()), [](const auto& info) {
  return std::string(info.param.scene.name) + "By" + info.param.signalName;
});

}  // namespace
