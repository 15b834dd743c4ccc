// A long run of the whole game through its real scene handlers, driven by
// seeded random input that reaches every scene, checked after every frame.
// QUILLBY_SOAK_FRAMES sets the length (a million for the long run) and
// QUILLBY_SOAK_SEED replays a run whose seed a failure printed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

constexpr long kDefaultFrames = 500000;
constexpr int kSceneIds = kSceneCount + 1;  // the handlers' scenes and quit
constexpr double kWarmUpShare = 0.2;         // memory is measured from here on
constexpr long kFlatMemoryBytes = 2L << 20;  // what growth after warm-up may reach
constexpr int kRigBatch = 256;   // zero answers queued at once for a rigged match
constexpr int kRigMargin = 16;   // more than a frame's chance calls

long FramesWanted() {
  const char* v = std::getenv("QUILLBY_SOAK_FRAMES");
  return v ? std::strtol(v, nullptr, 10) : kDefaultFrames;
}

unsigned SeedWanted() {
  const char* v = std::getenv("QUILLBY_SOAK_SEED");
  return v ? static_cast<unsigned>(std::strtoul(v, nullptr, 10)) : std::random_device{}();
}

// Resident memory of this process, from /proc/self/statm.
long ResidentBytes() {
  long pages = 0, resident = 0;
  if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return resident * 4096;
}

// A key a scene listens to and how often the driver presses it there.
struct Weighted {
  int key;
  double weight;
};

// A scene's keys, held by value so that no frame allocates: the memory check
// must see the game's memory, not the driver's.
struct KeyTable {
  std::array<Weighted, 12> keys;
  int count;
  KeyTable(std::initializer_list<Weighted> list) : keys{}, count(static_cast<int>(list.size())) {
    std::copy(list.begin(), list.end(), keys.begin());
  }
};

// The keys worth pressing in each scene. Pauses are rare, a rigged ladder is
// never paused, and the questions lean to the way back to the title, so that
// the long matches leave time for the short scenes; the rest is uniform chance.
KeyTable KeysFor(int scene, bool rigged) {
  switch (scene) {
    case LevelSelectScene:
      return {{KeyUp, 2}, {KeyDown, 2}, {KeyReturn, 2}, {KeyX, 0.2}};
    case PlayerSelect1PScene:
      return {{KeyLeft, 2}, {KeyRight, 2}, {KeyReturn, 1.5}, {KeyUp, 0.3}, {KeyEsc, 0.15}};
    case PlayerSelect2PScene:
      return {{KeyD, 1},       {KeyG, 1},   {KeySemicolon, 1}, {KeyRightBracket, 1}, {KeyZ, 1.5},
              {KeyComma, 1.5}, {KeyX, 0.2}, {KeyPeriod, 0.2},  {KeyEsc, 0.05}};
    case Match1PScene:
    case Match2PScene:
      return {{KeyLeft, 2},  {KeyRight, 2}, {KeyUp, 1},        {KeyZ, 2},
              {KeyD, 2},     {KeyG, 2},     {KeyR, 1},         {KeySemicolon, 2},
              {KeyRightBracket, 2}, {KeyAt, 1}, {KeyComma, 2}, {KeyEsc, rigged ? 0 : 0.008}};
    case WinScene:
      return {{KeyReturn, 1}};
    case LoseScene:
    case Result2PScene:
      return {{KeyUp, 1}, {KeyDown, 1}, {KeyReturn, RetryCursor == 1 ? 2.0 : 0.5}};
    case Pause1PScene:
    case Pause2PScene:
      return {{KeyUp, 1}, {KeyDown, 1}, {KeyReturn, PauseCursor == 0 ? 2.0 : 0.5}};
    case HelpScene:
    case CreditsScene:
      return {{KeyX, 1}, {KeyEsc, 1}, {KeyReturn, 1}};
    case KeyConfig1Scene:
    case KeyConfig2Scene:
      return {{KeyReturn, 1}, {KeyZ, 1}, {KeyEsc, 0.3}};
    default:
      return {{KeyReturn, 1}};
  }
}

class SoakTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    rec::SetLogging(false);
    seed_ = SeedWanted();
    rng_.seed(seed_);
    rec::SeedRand(seed_);
    rec::OnMovie([this](const std::string& path) { ++movies_[path]; });
    std::printf("soak seed %u (QUILLBY_SOAK_SEED=%u replays it)\n", seed_, seed_);
    WinPoints = 5;  // the options step it up and down as the run goes
    MusicOn = SoundOn = WindowMode = 1;
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 11};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    LoadAssets();
    StartOver();
  }

  // What start-up and every later road back to the title leave.
  void StartOver() {
    ResetPlayState();
    AdvanceStage();
    InitCpuPresets();
    CurrentScene = TitleScene;
  }

  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }

  // Input for the frame about to run: keys mostly tapped, sometimes held over,
  // now and then a random joypad mask on either pad.
  void ChooseInput() {
    bool match = CurrentScene == Match1PScene || CurrentScene == Match2PScene;
    if (Chance(0.7)) rec::ReleaseAll();
    if (CurrentScene == TitleScene || CurrentScene == OptionScene)
      WalkMenus();
    else if (Chance(0.5))
      PressOne(KeysFor(CurrentScene, rigged_));
    if (Chance(match ? 0.001 : 0.02)) rec::SetPad(1 + Pick(2), Chance(0.5) ? 0 : 1 << Pick(kPadBits));
  }

  // The title and the options head for an item drawn as they open: matches
  // last long, so the short scenes behind the other items are drawn more often
  // than chance would.
  void WalkMenus() {
    if (CurrentScene != previousScene_) {
      if (CurrentScene == TitleScene) menuGoal_ = kTitleGoals[Pick(kTitleGoals.size())];
      if (CurrentScene == OptionScene) menuGoal_ = kOptionGoals[Pick(kOptionGoals.size())];
    }
    if (!Chance(0.5)) return;
    int cursor = CurrentScene == TitleScene ? TitleCursor : OptionCursor;
    if (menuGoal_ == kCreditsGoal)
      rec::SetKey(KeyF1, true);
    else if (Chance(0.2))
      rec::SetKey(Chance(0.5) ? KeyLeft : KeyRight, true);  // an option value on the way
    else if (cursor != menuGoal_)
      rec::SetKey(cursor < menuGoal_ ? KeyDown : KeyUp, true);
    else
      rec::SetKey(KeyReturn, true);
  }

  void PressOne(const KeyTable& table) {
    double total = 0;
    for (int i = 0; i < table.count; ++i) total += table.keys[i].weight;
    double r = std::uniform_real_distribution<double>(0, total)(rng_);
    for (int i = 0; i < table.count; ++i) {
      const Weighted& k = table.keys[i];
      if (r < k.weight) {
        rec::SetKey(k.key, true);
        return;
      }
      r -= k.weight;
    }
  }

  // Some 1P ladders are played against computers that never move, so that they
  // run through to their endings: chance answers 0 in their matches. Whether a
  // ladder is rigged is drawn as its character select opens.
  void RigChance() {
    if (CurrentScene == PlayerSelect1PScene && previousScene_ != PlayerSelect1PScene)
      rigged_ = Chance(0.6);
    if (CurrentScene != Match1PScene || !rigged_) return;
    if (rec::RandCalls() + kRigMargin > riggedUntil_) {
      rec::QueueRand(std::vector<int>(kRigBatch, 0));
      riggedUntil_ = std::max(riggedUntil_, rec::RandCalls()) + kRigBatch;
    }
  }

  // One pass of the main loop as the game runs it, without the wait.
  void Frame() {
    if (RunFramePass()) return;
    StartOver();  // the run ended on the quit item: start the next one
    RunFramePass();
  }

  static bool Finite(float x, float y) { return std::isfinite(x) && std::isfinite(y); }

  // Every frame: a known scene, no score past the win points, and every
  // position a number.
  ::testing::AssertionResult Healthy(long frame) {
    auto fail = [&](const char* what) {
      return ::testing::AssertionFailure() << what << " after frame " << frame << " (scene "
                                           << CurrentScene << ", seed " << seed_ << ")";
    };
    if (CurrentScene < 0 || CurrentScene > QuitScene) return fail("scene out of range");
    if (LeftScore > WinPoints || RightScore > WinPoints) return fail("score past the win points");
    if (!Finite(Ball.x, Ball.y) || !Finite(Ball.vx, Ball.vy)) return fail("ball position not finite");
    if (!Finite(Player1.x, Player1.y) || !Finite(Player2.x, Player2.y) ||
        !Finite(CpuPlayer.x, CpuPlayer.y))
      return fail("player position not finite");
    return ::testing::AssertionSuccess();
  }

  unsigned seed_ = 0;
  std::mt19937 rng_;
  bool rigged_ = false;
  int riggedUntil_ = 0;
  int previousScene_ = TitleScene;
  std::map<std::string, int> movies_;  // ending movies played, by path
  int menuGoal_ = 0;
  // Title items 0 one player .. 4 quit, and the credits key; option rows 4 and
  // 5 open the key configurations, 6 saves.
  static constexpr int kCreditsGoal = 99;
  static constexpr std::array<int, 10> kTitleGoals = {0, 0, 0, 1, 1, 2, 3, 3, 4, kCreditsGoal};
  static constexpr std::array<int, 3> kOptionGoals = {4, 5, 6};
};

TEST_F(SoakTest, EveryScenePlaysWithoutFaultAndMemoryStaysFlat) {
  const long frames = FramesWanted();
  const long warmUp = static_cast<long>(frames * kWarmUpShare);
  long visits[kSceneIds] = {};
  long framesIn[kSceneIds] = {};
  long memoryAtWarmUp = 0;
  for (long f = 0; f < frames; ++f) {
    ChooseInput();
    RigChance();
    previousScene_ = CurrentScene;
    Frame();
    ++framesIn[previousScene_];
    if (CurrentScene != previousScene_) ++visits[CurrentScene];
    ASSERT_TRUE(Healthy(f));
    if (f == warmUp) memoryAtWarmUp = ResidentBytes();
  }
  const long memoryAtEnd = ResidentBytes();
  std::printf("soak: %ld frames, seed %u, resident %ld KiB after warm-up, %ld KiB at the end\n",
              frames, seed_, memoryAtWarmUp / 1024, memoryAtEnd / 1024);
  for (int s = 0; s < kSceneIds; ++s)
    std::printf("  scene %2d entered %ld times, ran %ld frames\n", s, visits[s], framesIn[s]);
  for (const auto& [path, times] : movies_) std::printf("  %s played %d times\n", path.c_str(), times);
  for (int s = 0; s < kSceneIds; ++s)
    EXPECT_GT(visits[s], 0) << "scene " << s << " never reached (seed " << seed_ << ")";
  for (const char* ending : {"./dat/movie/ending.wmv", "./dat/movie/trueending.wmv"})
    EXPECT_GT(movies_[ending], 0) << ending << " never played (seed " << seed_ << ")";
  EXPECT_LT(memoryAtEnd - memoryAtWarmUp, kFlatMemoryBytes) << "seed " << seed_;
}

}  // namespace
