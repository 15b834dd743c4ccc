// Asset loading behind the loading image, and the music and effect helpers.
#include <string>
#include <vector>

#include "match/match.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Checks what LoadAssets, ChangeMusic, StopMusic, PlayEffect and DrawNumber ask of the platform by
// reading the calls that rec has logged. ExpectedLoads builds the wanted list in load order,
// LoadCalls filters the log down to the load calls, and the first test compares the two index by
// index. The tests all run LoadAssets before they look at handles, sounds or digits. Those that
// count or index later calls clear the log first, because loading leaves its own entries there.
struct Load {
  const char* op;
  std::string path;
  std::vector<int> grid;  // cells, across, down, width, height for LoadDivGraph
};

// Order counts as much as content, since the entries are matched by index: 6 character sheets, 9
// images, 8 divided, 9 images, 5 divided, 10 effects, 4 tunes and the digits make 52. A file added
// to LoadAssets needs its entry at the same place here, and the literal 52 in the test has to
// follow.
std::vector<Load> ExpectedLoads() {
  std::vector<Load> loads;
  auto sheet = [&](const char* p) { loads.push_back({"LoadDivGraph", p, {32, 4, 8, 48, 64}}); };
  sheet("./dat/image/chara/nezumi.png");
  sheet("./dat/image/chara/neko.png");
  sheet("./dat/image/chara/inu.png");
  sheet("./dat/image/chara/kuma.png");
  sheet("./dat/image/chara/boss.png");
  loads.push_back({"LoadDivGraph", "./dat/image/chara/ball.png", {12, 4, 3, 32, 32}});
  for (const char* p : {"menu", "levelselect", "playerselect", "help", "Back", "credit", "starteffectbg",
                        "optionbg", "keyconfig"})
    loads.push_back({"LoadGraph", "./dat/image/bg/" + std::string(p) + ".png", {}});
  const std::vector<std::pair<const char*, std::vector<int>>> divided = {
      {"menubtn", {5, 1, 5, 154, 47}},     {"cursor", {6, 2, 3, 48, 64}},      {"yesno", {2, 1, 2, 104, 47}},
      {"winlose", {2, 1, 2, 310, 120}},    {"playerwin", {2, 1, 2, 450, 120}}, {"levelmanu", {3, 1, 3, 354, 94}},
      {"stagetitle", {4, 1, 4, 310, 50}},  {"vschara", {10, 5, 2, 240, 310}}};
  for (const auto& [p, g] : divided)
    loads.push_back({"LoadDivGraph", "./dat/image/bg/" + std::string(p) + ".png", g});
  // These plain images cannot join the list above, because the divided ones are loaded between the
  // two groups.
  for (const char* p : {"vs", "retry", "pause", "net", "muchpoint", "para", "starteffbg1", "starteffbg2", "savebtn"})
    loads.push_back({"LoadGraph", "./dat/image/bg/" + std::string(p) + ".png", {}});
  const std::vector<std::pair<const char*, std::vector<int>>> options = {
      {"keyconfigbtn", {7, 1, 7, 109, 40}}, {"optionbtn", {6, 1, 6, 270, 50}}, {"onoff", {2, 1, 2, 68, 50}},
      {"windowmode", {2, 1, 2, 150, 50}},   {"winpointop", {3, 1, 3, 75, 50}}};
  for (const auto& [p, g] : options)
    loads.push_back({"LoadDivGraph", "./dat/image/bg/" + std::string(p) + ".png", g});
  for (const char* p : {"start", "hit", "jump", "attack", "miss", "select", "ok", "cancel", "pause", "vs"})
    loads.push_back({"LoadSoundMem", "./dat/se/" + std::string(p) + ".wav", {}});
  for (const char* p : {"menu", "stage", "credit", "starteff"})
    loads.push_back({"LoadSoundMem", "./dat/bgm/" + std::string(p) + ".ogg", {}});
  loads.push_back({"LoadDivGraph", "./dat/image/Num.png", {10, 10, 1, 25, 40}});
  return loads;
}

// Keeps log order and drops the drawing and message calls that surround the loads, so the result
// still starts with the loading image.
std::vector<rec::Call> LoadCalls() {
  std::vector<rec::Call> out;
  for (const rec::Call& c : rec::Log())
    if (c.op == "LoadGraph" || c.op == "LoadDivGraph" || c.op == "LoadSoundMem") out.push_back(c);
  return out;
}

TEST_F(GameTest, LoadsTheFiftyTwoFilesInOrderBehindTheLoadingImage) {
  LoadAssets();
  const std::vector<std::string> ops = rec::Ops();
  std::vector<std::string> head(ops.begin(), ops.begin() + 6);
  EXPECT_EQ(head, (std::vector<std::string>{"LoadGraph", "ProcessMessage", "ClsDrawScreen", "DrawGraph",
                                            "ScreenFlip", "LoadDivGraph"}));
  const rec::Call loading = rec::Log()[0];
  EXPECT_EQ(loading.text, "./dat/image/bg/loading.png");
  const rec::Call draw = rec::Log()[3];
  // The third argument is the graph handle; 1000 is the one the loading image received as the
  // first load.
  EXPECT_EQ(draw.args, (std::vector<double>{310, 400, 1000, 1}));

  std::vector<rec::Call> calls = LoadCalls();
  calls.erase(calls.begin());  // the loading image
  std::vector<Load> want = ExpectedLoads();
  // Stops the test on a length mismatch, because the loop below indexes both lists with the same
  // i.
  ASSERT_EQ(calls.size(), want.size());
  ASSERT_EQ(want.size(), 52u);
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE("load " + std::to_string(i + 1) + " " + want[i].path);
    EXPECT_EQ(calls[i].op, want[i].op);
    EXPECT_EQ(calls[i].text, want[i].path);
    if (calls[i].op == "LoadDivGraph") {
      std::vector<int> grid(calls[i].args.begin(), calls[i].args.begin() + 5);
      EXPECT_EQ(grid, want[i].grid);
      EXPECT_EQ(calls[i].iarg(5), 0);
    } else if (calls[i].op == "LoadGraph") {
      EXPECT_EQ(calls[i].iarg(0), 0);
    } else {
      EXPECT_EQ(calls[i].args, (std::vector<double>{3, -1}));
    }
  }
}

TEST_F(GameTest, HandlesLandWhereTheScenesLookForThem) {
  LoadAssets();
  // Slot order differs from load order: inu is the third sheet loaded but sits in slot 1, and
  // neko, loaded second, sits in slot 2. Code that picks a sheet has to use the slot number.
  EXPECT_EQ(rec::HandlePath(CharacterSheets[1][0]), "./dat/image/chara/inu.png");
  EXPECT_EQ(rec::HandlePath(CharacterSheets[2][31]), "./dat/image/chara/neko.png");
  EXPECT_EQ(rec::HandleCell(CharacterSheets[2][31]), 31);
  EXPECT_EQ(rec::HandlePath(Ball.cells[11]), "./dat/image/chara/ball.png");
  EXPECT_EQ(rec::HandlePath(DigitCells[9]), "./dat/image/Num.png");
  EXPECT_EQ(rec::HandlePath(CourtBackground), "./dat/image/bg/Back.png");
  EXPECT_EQ(rec::HandlePath(SaveButtonImage), "./dat/image/bg/savebtn.png");
  EXPECT_EQ(rec::HandlePath(MenuMusic), "./dat/bgm/menu.ogg");
  EXPECT_EQ(rec::HandlePath(StartEffectMusic), "./dat/bgm/starteff.ogg");
  EXPECT_EQ(rec::HandlePath(VsSound), "./dat/se/vs.wav");
  // Four tunes are loaded, so the slots from 4 on must still read 0.
  for (int slot = 4; slot < 10; ++slot) EXPECT_EQ(MusicSlots[slot], 0);
  EXPECT_EQ(CurrentMusic, kNoMusic);
}

TEST_F(GameTest, MissingFilesLeaveInvalidHandlesAndLoadingGoesOn) {
  rec::SetMissing("./dat/image/bg/loading.png");
  rec::SetMissing("./dat/image/Num.png");
  rec::SetMissing("./dat/bgm/stage.ogg");
  LoadAssets();
  EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(2), -1);  // the cleared screen shows instead
  // A divided load that fails shows up as 0 in its cells, while a single image or sound that fails
  // gives -1. A check for failure has to allow for both values.
  for (GraphicHandle h : DigitCells) EXPECT_EQ(h, 0);
  EXPECT_EQ(StageMusic, -1);
  // The 52 files and the loading image: a failed load is still an attempt, and the ones after it
  // go ahead.
  EXPECT_EQ(LoadCalls().size(), 53u);
  DrawNumber(12, 165, 457, 1.3f);
  EXPECT_EQ(rec::Calls("DrawRotaGraph").back().iarg(4), 0);
}

TEST_F(GameTest, MusicFollowsTheOptionAndTheCurrentSlot) {
  LoadAssets();
  rec::ClearLog();
  ChangeMusic(0);  // music off
  EXPECT_EQ(CurrentMusic, kNoMusic);
  EXPECT_EQ(rec::Count("PlaySoundMem"), 0);

  MusicOn = 1;
  ChangeMusic(0);
  EXPECT_EQ(CurrentMusic, 0);
  EXPECT_TRUE(rec::SoundLooping(MenuMusic));
  // Play type 3 loops the tune, where PlayEffect is expected to pass 1 to play once.
  EXPECT_EQ(rec::Calls("PlaySoundMem")[0].args, (std::vector<double>{double(MenuMusic), 3, 1}));
  ChangeMusic(0);  // already current: nothing restarts
  EXPECT_EQ(rec::Count("PlaySoundMem"), 1);

  StageMusic = -1;  // its load failed
  ChangeMusic(1);
  // The slot becomes current even though its handle is -1, and the old tune is stopped, so a
  // failed load ends in silence and not in the wrong music.
  EXPECT_EQ(CurrentMusic, 1);
  EXPECT_FALSE(rec::SoundPlaying(MenuMusic));

  StopMusic();
  EXPECT_EQ(CurrentMusic, kNoMusic);
  rec::ClearLog();
  StopMusic();  // nothing plays: slot 9 holds no sound
  EXPECT_EQ(rec::Calls("StopSoundMem")[0].iarg(0), 0);
  EXPECT_EQ(CurrentMusic, kNoMusic);
}

TEST_F(GameTest, EffectsPlayOnceOnlyWhileSoundIsOn) {
  LoadAssets();
  rec::ClearLog();
  PlayEffect(OkSound);
  EXPECT_TRUE(rec::SoundsPlayed().empty());
  SoundOn = 1;
  PlayEffect(OkSound);
  EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{OkSound});
  EXPECT_EQ(rec::Calls("PlaySoundMem")[0].iarg(1), 1);
}

TEST_F(GameTest, NumbersDrawDigitByDigitFromTheRight) {
  LoadAssets();
  struct Case {
    int value, x, y;
    float scale;
    // Centres lie 25 apart whatever the scale, the last digit being furthest right: 12 at x 165
    // puts the 2 at 165 + 50 = 215 and the 1 at 190. At most six digits are drawn, so 1234567
    // loses its leading 1, and negative values draw nothing. The smallest int is written as a
    // subtraction because 2147483648 does not fit an int literal.
    std::vector<std::pair<int, int>> want;  // (digit, centre x), in drawing order
  } cases[] = {
      {0, 165, 457, 1.3f, {{0, 190}}},
      {7, 165, 457, 1.3f, {{7, 190}}},
      {12, 165, 457, 1.3f, {{2, 215}, {1, 190}}},
      {12, 485, 457, 1.3f, {{2, 535}, {1, 510}}},
      {15, 270, 145, 1.0f, {{5, 320}, {1, 295}}},
      {999999, 0, 0, 1.0f, {{9, 150}, {9, 125}, {9, 100}, {9, 75}, {9, 50}, {9, 25}}},
      {1000000, 0, 0, 1.0f, {{0, 150}, {0, 125}, {0, 100}, {0, 75}, {0, 50}, {0, 25}}},
      {1234567, 0, 0, 1.0f, {{7, 150}, {6, 125}, {5, 100}, {4, 75}, {3, 50}, {2, 25}}},
      {-1, 270, 145, 1.0f, {}},
      {-2147483647 - 1, 270, 145, 1.0f, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    rec::ClearLog();
    DrawNumber(c.value, c.x, c.y, c.scale);
    auto draws = rec::Calls("DrawRotaGraph");
    ASSERT_EQ(draws.size(), c.want.size());
    for (size_t i = 0; i < draws.size(); ++i) {
      EXPECT_EQ(draws[i].iarg(4), DigitCells[c.want[i].first]);
      EXPECT_EQ(draws[i].iarg(0), c.want[i].second);
      EXPECT_EQ(draws[i].iarg(1), c.y);
      EXPECT_FLOAT_EQ(static_cast<float>(draws[i].arg(2)), c.scale);
      EXPECT_EQ(draws[i].arg(3), 0.0);
      EXPECT_EQ(draws[i].iarg(5), 1);
      EXPECT_EQ(draws[i].iarg(6), 0);
    }
  }
  // Shrinking the number from 6.0 towards 2.0 must not move it: a single digit stays centred at
  // 300 + 25.
  for (float scale = 6.0f; scale >= 2.0f; scale -= 0.2f) {
    rec::ClearLog();
    DrawNumber(3, 300, 200, scale);
    EXPECT_EQ(rec::Calls("DrawRotaGraph")[0].iarg(0), 325);
  }
}

}  // namespace
