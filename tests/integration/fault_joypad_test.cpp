// Joypads pulled out in the middle of a rally and plugged in again, a hundred
// times, in the 1P and the 2P match on the real platform headless, with SDL's
// virtual joysticks: a pulled pad's counters read 0 and its player stops, the
// other pad keeps its number and its player, and a pad plugged in takes the
// lowest free number and moves that player.
// Each match is a forked child with fresh globals; its checks print from there.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tests/integration/fault_support.h"
#include "tests/integration/virtual_pads.h"

namespace {

using fault_support::GameFolder;
using fault_support::Pass;

constexpr int kCycles = 100;
constexpr int kHoldPasses = 3;     // passes a direction is held before the pad is pulled
constexpr int kStillPasses = 2;    // passes watched after it is pulled
constexpr int kMaxPasses = 2000;   // passes a drive may take to reach its state
constexpr float kHighBall = 200.0f;  // above this the ball needs more than a cycle to land

// The game's pace and its pause after a point run on SDL's clock; in this
// program that clock leaps ahead at every look, so a run takes no real time.
Uint64 gFakeMs = 0;
constexpr Uint64 kLeapMs = 20;

enum Direction { Left, Right };

Direction Opposite(Direction d) { return d == Left ? Right : Left; }

// ---- Virtual joypads ------------------------------------------------------------

SDL_Joystick* PlugIn() {
  SDL_Joystick* pad = virtual_pads::PlugIn();
  EXPECT_NE(pad, nullptr) << SDL_GetError();
  return pad;
}

using virtual_pads::PullOut;

void Hold(SDL_Joystick* pad, Direction d) {
  SDL_JoystickSetVirtualHat(pad, 0, d == Left ? SDL_HAT_LEFT : SDL_HAT_RIGHT);
}

// ---- The game -----------------------------------------------------------------

void Tap(int key) {
  if (KeyCounters[key] != 0) Pass();
  platform_testing::InjectKey(key, true);
  platform_testing::InjectKey(key, false);
  Pass();
}

void PassUntil(const std::function<bool()>& reached) {
  for (int i = 0; i < kMaxPasses && !reached(); ++i) Pass();
}

// Title, 1P, the first level and character, the VS intro.
void ToMatch1P() {
  for (int key : {KeyReturn, KeyReturn, KeyReturn}) Tap(key);
  PassUntil([] { return CurrentScene == Match1PScene; });
  ASSERT_EQ(CurrentScene, Match1PScene);
}

// Title, 2P, both players ready with their hit keys, the VS intro.
void ToMatch2P() {
  for (int key : {KeyDown, KeyReturn, KeyZ, KeyComma}) Tap(key);
  PassUntil([] { return CurrentScene == Match2PScene; });
  ASSERT_EQ(CurrentScene, Match2PScene);
}

// A live ball high enough that the rally outlasts one cycle.
void PassUntilMidRally() {
  PassUntil([] { return BallLive == 1 && Ball.y < kHighBall; });
  ASSERT_EQ(BallLive, 1);
}

bool CountersAllZero(const int* counters) {
  return std::all_of(counters, counters + kPadBits, [](int c) { return c == 0; });
}

PadAction ActionOf(Direction d) { return d == Left ? PadLeft : PadRight; }

// A player, the joypad that drives it, and its counters.
struct Side {
  const PlayerRecord& player;
  int pad;
  const int* counters;
};
const Side kLeft{Player1, 1, Pad1Counters};
const Side kRight{Player2, 2, Pad2Counters};

// For some passes, each walker walks the way its pad holds, a step further that
// way every pass, while each still player's pad reads nothing and it stands.
void ExpectPasses(int passes, std::initializer_list<std::pair<Side, Direction>> walkers,
                  std::initializer_list<Side> stills) {
  for (int i = 0; i < passes; ++i) {
    std::vector<float> walkersBefore, stillsBefore;
    for (const auto& [side, d] : walkers) walkersBefore.push_back(side.player.x);
    for (const Side& side : stills) stillsBefore.push_back(side.player.x);
    Pass();
    size_t k = 0;
    for (const auto& [side, d] : walkers) {
      SCOPED_TRACE("joypad " + std::to_string(side.pad));
      EXPECT_GT(PadCounter(side.pad, ActionOf(d)), 0);
      EXPECT_EQ(side.player.action, d == Left ? WalkLeft : WalkRight);
      const float was = walkersBefore[k++];
      if (d == Right) {
        EXPECT_GT(side.player.x, was);
      } else {
        EXPECT_LT(side.player.x, was);
      }
    }
    k = 0;
    for (const Side& side : stills) {
      SCOPED_TRACE("joypad " + std::to_string(side.pad));
      EXPECT_TRUE(CountersAllZero(side.counters));
      EXPECT_EQ(side.player.x, stillsBefore[k++]);
    }
  }
}

void ExpectWalk(std::initializer_list<std::pair<Side, Direction>> walkers) {
  ExpectPasses(kHoldPasses, walkers, {});
}

// From the next pass on, the pulled pads read nothing and their players stand.
void ExpectStill(std::initializer_list<Side> sides) { ExpectPasses(kStillPasses, {}, sides); }

// A hundred rallies must not end the match on the result screen, whichever way
// the serves fall: the match plays to more points than it can reach here, and
// the serves come from a fixed seed.
void StartEndlessMatchGame() {
  fault_support::StartGame();
  WinPoints = 100000;
  platform_testing::SeedRand(7);
}

// One pad as joypad 1 in the 1P match, pulled out while its player walks.
void PullAndReplugIn1P() {
  StartEndlessMatchGame();
  ToMatch1P();
  for (int cycle = 0; cycle < kCycles && !::testing::Test::HasFailure(); ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    const Direction d = cycle % 2 == 0 ? Right : Left;
    PassUntilMidRally();
    SDL_Joystick* pad = PlugIn();
    Hold(pad, d);
    ExpectWalk({{kLeft, d}});
    EXPECT_EQ(BallLive, 1);
    PullOut(pad);
    ExpectStill({kLeft});
  }
  ExitSystem();
}

// Two pads in the 2P match, both pulled at once and plugged in again in the
// other order: the one plugged in first takes number 1 and drives the left player.
void PullBothAndReplugSwappedIn2P() {
  StartEndlessMatchGame();
  ToMatch2P();
  SDL_Joystick* red = PlugIn();
  SDL_Joystick* blue = PlugIn();
  bool redFirst = true;
  for (int cycle = 0; cycle < kCycles && !::testing::Test::HasFailure(); ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle) + (redFirst ? ", red pad first" : ", blue pad first"));
    // The players walk apart, then together, so neither reaches its wall.
    const Direction toward = cycle % 2 == 0 ? Right : Left;
    PassUntilMidRally();
    Hold(redFirst ? red : blue, toward);
    Hold(redFirst ? blue : red, Opposite(toward));
    ExpectWalk({{kLeft, toward}, {kRight, Opposite(toward)}});
    EXPECT_EQ(BallLive, 1);
    PullOut(red);
    PullOut(blue);
    ExpectStill({kLeft, kRight});
    redFirst = !redFirst;
    red = redFirst ? PlugIn() : nullptr;
    blue = PlugIn();
    if (!redFirst) red = PlugIn();
  }
  ExitSystem();
}

// Two pads in the 2P match; pad 1 is pulled while both players walk: the left
// player stands, the right one walks on with pad 2, and the pad plugged in next
// takes number 1 and drives the left player.
void PullPad1AndPlugAnotherIn2P() {
  StartEndlessMatchGame();
  ToMatch2P();
  SDL_Joystick* first = PlugIn();
  SDL_Joystick* second = PlugIn();
  for (int cycle = 0; cycle < kCycles && !::testing::Test::HasFailure(); ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    // Each player walks one way for a cycle and back the next, so neither reaches its wall.
    const Direction toward = cycle % 2 == 0 ? Right : Left;
    PassUntilMidRally();
    Hold(first, toward);
    Hold(second, Opposite(toward));
    ExpectWalk({{kLeft, toward}, {kRight, Opposite(toward)}});
    EXPECT_EQ(BallLive, 1);
    PullOut(first);
    ExpectPasses(kStillPasses, {{kRight, Opposite(toward)}}, {kLeft});
    first = PlugIn();
  }
  ExitSystem();
}

// Runs play in a child in a copy of the game folder; the child's exit code, or
// -1 if it died.
int RunInChild(const std::function<void()>& play) {
  GameFolder folder;
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.Path().c_str()) != 0) _exit(2);
    play();
    std::exit(::testing::Test::HasFailure() ? 1 : 0);  // exit: the leak check runs as the child ends
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class JoypadFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(fault_support::StageDir() / "dat"))
      GTEST_SKIP() << "no staged data tree in QUILLBY_STAGE_DIR";
  }
};

TEST_F(JoypadFaultTest, PadPulledOutAndPluggedInAHundredTimesMidRallyIn1P) {
  EXPECT_EQ(RunInChild(PullAndReplugIn1P), 0);
}

TEST_F(JoypadFaultTest, BothPadsPulledAtOnceAndPluggedInSwappedAHundredTimesIn2P) {
  EXPECT_EQ(RunInChild(PullBothAndReplugSwappedIn2P), 0);
}

TEST_F(JoypadFaultTest, Pad1PulledAndAnotherPluggedInAHundredTimesIn2P) {
  EXPECT_EQ(RunInChild(PullPad1AndPlugAnotherIn2P), 0);
}

}  // namespace

// The platform's calls resolve to these before SDL's own.
extern "C" Uint64 SDL_GetTicks64(void) { return gFakeMs += kLeapMs; }
extern "C" Uint32 SDL_GetTicks(void) { return Uint32(gFakeMs += kLeapMs); }
extern "C" void SDL_Delay(Uint32 ms) { gFakeMs += ms; }
