// The title menu, level select, help and credits: what they draw, the sounds
// they play, and where each input takes the game.
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Effects only: the music slots are left out.
std::vector<SoundHandle> EffectsPlayed() {
  std::vector<SoundHandle> out;
  for (SoundHandle h : rec::SoundsPlayed()) {
    bool music = false;
    // A handle found in any slot counts as music; the others keep their order and repeats, so two
    // moves show up as two select sounds.
    for (SoundHandle m : MusicSlots) music = music || (m == h);
    if (!music) out.push_back(h);
  }
  return out;
}

// One frame's input: keys and joypad actions pressed in it.
struct PadPress {
  // 1 selects the first pad; Press treats any other number as the second.
  int pad;
  PadAction action;
};

void Press(const std::vector<int>& keys, const std::vector<PadPress>& pads) {
  // A counter of 1 means the first frame of a press, the only value the menus act on here; higher
  // counts are a key held down.
  for (int k : keys) KeyCounters[k] = 1;
  for (PadPress p : pads) {
    int* counters = p.pad == 1 ? Pad1Counters : Pad2Counters;
    // The press goes through the current button table, so {1, PadUp} with the table from SetUp
    // sets Pad1Counters[3]. The index is not checked, so the table must hold usable numbers when
    // an action is pressed this way.
    counters[(p.pad == 1 ? Pad1Buttons : Pad2Buttons)[p.action]] = 1;
  }
}

class TitleTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    MusicOn = 1;
    SoundOn = 1;
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 11};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    LoadAssets();
    CurrentMusic = 0;  // the menu track is already on, so only input makes sounds
    RallyFrames = 77;  // a rally reset puts it back to 0
    // Comes last so that nothing recorded while loading counts as drawn or played by the test.
    rec::ClearLog();
  }

  // Runs one frame of a scene with exactly the given presses.
  void Frame(SceneHandler scene, const std::vector<int>& keys = {},
             const std::vector<PadPress>& pads = {}) {
    Press(keys, pads);
    scene();
    // Clearing after the scene has run makes each frame stand alone: a key given to one call is
    // not still down in the next.
    for (int& c : KeyCounters) c = 0;
    for (int& c : Pad1Counters) c = 0;
    for (int& c : Pad2Counters) c = 0;
  }
};

TEST_F(TitleTest, DrawsTheBackgroundAndDimsEveryItemButTheChosenOne) {
  TitleCursor = 3;
  DrawTitle();
  // The comparison covers order as well as content, so the background has to come first or it
  // would cover the buttons.
  std::vector<rec::Drawn> expected = {{MenuBackground, 0, 0, 255}};
  // Items sit 40 pixels apart from y 260, so the chosen item 3 is at 260 + 120 = 380, at full
  // brightness, while the other four have 128.
  for (int i = 0; i < 5; ++i)
    expected.push_back({MenuButtonCells[i], 240, 260 + 40 * i, i == 3 ? 255 : 128});
  EXPECT_EQ(rec::DrawnGraphs(), expected);
  EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0) << "background is opaque";
  // The dimming must be switched off again, or whatever is drawn next would be dimmed too.
  EXPECT_EQ(rec::BlendMode(), 0);
}

TEST_F(TitleTest, InputMovesTheCursorAndChoosesItems) {
  struct Case {
    const char* name;
    int cursor;
    std::vector<int> keys;
    std::vector<PadPress> pads;
    int wantCursor;
    int wantScene;
    // Pointers to the handle variables, read only when a case is compared.
    std::vector<SoundHandle*> wantEffects;
  };
  // Inputs in one frame act in a fixed order: up, down, decide, then F1. From item 2, up and down
  // give 1 and then 2 again, with two sounds. From item 0, down and return move to 1 and then
  // choose it.
  const std::vector<Case> cases = {
      {"up wraps to quit", 0, {KeyUp}, {}, 4, TitleScene, {&SelectSound}},
      {"down wraps to one player", 4, {KeyDown}, {}, 0, TitleScene, {&SelectSound}},
      {"up and down together", 2, {KeyUp, KeyDown}, {}, 2, TitleScene, {&SelectSound, &SelectSound}},
      {"pad 1 up", 2, {}, {{1, PadUp}}, 1, TitleScene, {&SelectSound}},
      {"pad 2 up", 2, {}, {{2, PadUp}}, 1, TitleScene, {&SelectSound}},
      {"pad 2 down", 2, {}, {{2, PadDown}}, 3, TitleScene, {&SelectSound}},
      {"return on one player", 0, {KeyReturn}, {}, 0, LevelSelectScene, {&OkSound}},
      {"z on two players", 1, {KeyZ}, {}, 1, PlayerSelect2PScene, {&OkSound}},
      {"pad 1 decide on help", 2, {}, {{1, PadDecide}}, 2, HelpScene, {&OkSound}},
      {"pad 2 decide on option", 3, {}, {{2, PadDecide}}, 3, OptionScene, {&OkSound}},
      {"decide on quit", 4, {KeyReturn}, {}, 4, QuitScene, {&OkSound}},
      {"move and decide act on the new item", 0, {KeyDown, KeyReturn}, {}, 1, PlayerSelect2PScene,
       {&SelectSound, &OkSound}},
      {"up onto quit and decide", 0, {KeyUp, KeyZ}, {}, 4, QuitScene, {&SelectSound, &OkSound}},
      {"f1 opens the credits", 2, {KeyF1}, {}, 2, CreditsScene, {&OkSound}},
      {"f1 wins over quitting", 4, {KeyReturn, KeyF1}, {}, 4, CreditsScene, {&OkSound, &OkSound}},
      {"cancel does nothing here", 2, {KeyEsc, KeyX}, {{1, PadCancel}}, 2, TitleScene, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The log and both globals are set anew for each case, since the previous one may have left
    // another scene, cursor or sounds behind.
    rec::ClearLog();
    CurrentScene = TitleScene;
    TitleCursor = c.cursor;
    // Only the title handler runs, so the scene chosen is stored in CurrentScene but not yet
    // entered, and its own sounds cannot mix in.
    Frame(SceneTitle, c.keys, c.pads);
    EXPECT_EQ(TitleCursor, c.wantCursor);
    EXPECT_EQ(CurrentScene, c.wantScene);
    std::vector<SoundHandle> want;
    for (SoundHandle* s : c.wantEffects) want.push_back(*s);
    EXPECT_EQ(EffectsPlayed(), want);
  }
}

TEST_F(TitleTest, HeldKeysAndUnusableButtonNumbersDoNothing) {
  // Counts of 2 and 5 stand for keys already held for some frames, which must not repeat the move
  // or the choice.
  KeyCounters[KeyDown] = 2;
  KeyCounters[KeyReturn] = 5;
  // One number just past a pad's sixteen buttons and one below zero: neither may be looked up in
  // the counters.
  Pad1Buttons[PadDecide] = 16;
  Pad2Buttons[PadDecide] = -1;
  // Every button of pad 1 is newly pressed, so only the unusable numbers keep decide, up and down
  // from acting.
  for (int& c : Pad1Counters) c = 1;
  Pad1Buttons[PadUp] = Pad1Buttons[PadDown] = 99;
  SceneTitle();
  EXPECT_EQ(TitleCursor, 0);
  EXPECT_EQ(CurrentScene, TitleScene);
  // Needed besides the cursor check: up and down both acting would bring the cursor back to 0, but
  // would leave two select sounds.
  EXPECT_TRUE(EffectsPlayed().empty());
}

TEST_F(TitleTest, FirstTwoItemsSetTheModeAndBothKeySets) {
  // Marker values that are easy to tell from a real key set, so any overwriting shows. The mode
  // likewise starts at 1, so that the 0 below must have been written.
  Player2Keys = {1, 2, 3, 4, 5};
  TwoPlayerMode = 1;
  TitleCursor = 0;
  Frame(SceneTitle, {KeyReturn});
  EXPECT_EQ(TwoPlayerMode, 0);
  EXPECT_EQ((std::vector<int>{Player1Keys.left, Player1Keys.right, Player1Keys.jump, Player1Keys.hit,
                              Player1Keys.cancel}),
            (std::vector<int>{KeyLeft, KeyRight, KeyUp, KeyZ, KeyX}));
  EXPECT_EQ(Player2Keys.left, 1) << "the one-player item leaves player 2's keys alone";
  EXPECT_EQ(RallyFrames, 77) << "no rally reset for the one-player item";

  // The second half goes on from the state of the first. RallyFrames is still 77 here, so the 0
  // checked below comes from the two-player item.
  CurrentScene = TitleScene;
  TitleCursor = 1;
  Frame(SceneTitle, {KeyReturn});
  EXPECT_EQ(TwoPlayerMode, 1);
  EXPECT_EQ((std::vector<int>{Player1Keys.left, Player1Keys.right, Player1Keys.jump, Player1Keys.hit,
                              Player1Keys.cancel}),
            (std::vector<int>{KeyD, KeyG, KeyR, KeyZ, KeyX}));
  EXPECT_EQ((std::vector<int>{Player2Keys.left, Player2Keys.right, Player2Keys.jump, Player2Keys.hit,
                              Player2Keys.cancel}),
            (std::vector<int>{KeySemicolon, KeyRightBracket, KeyAt, KeyComma, KeyPeriod}));
  EXPECT_EQ(RallyFrames, 0);
  EXPECT_EQ(CountdownDigit, 3) << "the two-player item resets the rally";
}

TEST_F(TitleTest, F1WithADecideOnTwoPlayersStillStartsTheTwoPlayerGame) {
  TitleCursor = 1;
  // Z starts the two-player set-up and F1 then replaces only the scene. The mode, both key sets
  // and the rally reset remain, and both choices sound.
  Frame(SceneTitle, {KeyZ, KeyF1});
  EXPECT_EQ(CurrentScene, CreditsScene);
  EXPECT_EQ(EffectsPlayed(), (std::vector<SoundHandle>{OkSound, OkSound}));
  EXPECT_EQ(TwoPlayerMode, 1);
  EXPECT_EQ(Player1Keys.left, KeyD);
  EXPECT_EQ(Player2Keys.left, KeySemicolon);
  EXPECT_EQ(RallyFrames, 0);
  EXPECT_EQ(CountdownDigit, 3);
}

// Only the title reads joypad 2; the other three scenes ignore every press on it.
TEST_F(TitleTest, JoypadTwoWorksOnlyOnTheTitle) {
  const std::vector<PadPress> pad2 = {{2, PadUp}, {2, PadDown}, {2, PadDecide}, {2, PadCancel}};
  const struct {
    const char* name;
    SceneHandler scene;
    int sceneId;
  } scenes[] = {
      {"level select", SceneLevelSelect, LevelSelectScene},
      {"help", SceneHelp, HelpScene},
      {"credits", SceneCredits, CreditsScene},
  };
  for (const auto& s : scenes) {
    // The four actions are tried one at a time, so an effect of one cannot hide behind another.
    for (PadPress p : pad2) {
      SCOPED_TRACE(std::string(s.name) + " action " + std::to_string(p.action));
      rec::ClearLog();
      CurrentScene = s.sceneId;
      // The track each scene wants is marked as already on: 2 for the credits, 0 otherwise. No
      // music starts, and the check for complete silence below can hold.
      CurrentMusic = s.sceneId == CreditsScene ? 2 : 0;
      // The middle level, so that a move either way would show as 0 or 2.
      Level = 1;
      Frame(s.scene, {}, {p});
      EXPECT_EQ(CurrentScene, s.sceneId);
      EXPECT_EQ(Level, 1);
      EXPECT_TRUE(rec::SoundsPlayed().empty());
    }
  }
}

TEST_F(TitleTest, LevelSelectDrawsTheLevelsAndDimsTheOthers) {
  Level = 2;
  DrawLevelSelect();
  // The levels are 100 pixels apart from y 120; the chosen one, index 2, is at 320 and is the only
  // one not dimmed.
  EXPECT_EQ(rec::DrawnGraphs(), (std::vector<rec::Drawn>{{LevelSelectBackground, 0, 0, 255},
                                               {LevelCells[0], 150, 120, 128},
                                               {LevelCells[1], 150, 220, 128},
                                               {LevelCells[2], 150, 320, 255}}));
}

TEST_F(TitleTest, LevelSelectInput) {
  struct Case {
    const char* name;
    int level;
    std::vector<int> keys;
    std::vector<PadPress> pads;
    int wantLevel;
    int wantScene;
    std::vector<SoundHandle*> wantEffects;
  };
  // Up, down, decide and cancel act in that order within a frame. In the row with all three
  // inputs, down moves 0 to 1, Z picks the player select, and Esc overrides that with the title,
  // so three sounds play and the level stays 1.
  const std::vector<Case> cases = {
      {"up wraps to the last", 0, {KeyUp}, {}, 2, LevelSelectScene, {&SelectSound}},
      {"down wraps to the first", 2, {KeyDown}, {}, 0, LevelSelectScene, {&SelectSound}},
      {"pad 1 down", 0, {}, {{1, PadDown}}, 1, LevelSelectScene, {&SelectSound}},
      {"up and down together", 1, {KeyUp, KeyDown}, {}, 1, LevelSelectScene,
       {&SelectSound, &SelectSound}},
      {"return", 1, {KeyReturn}, {}, 1, PlayerSelect1PScene, {&OkSound}},
      {"pad 1 decide", 1, {}, {{1, PadDecide}}, 1, PlayerSelect1PScene, {&OkSound}},
      {"esc", 1, {KeyEsc}, {}, 1, TitleScene, {&CancelSound}},
      {"x", 1, {KeyX}, {}, 1, TitleScene, {&CancelSound}},
      {"pad 1 cancel", 1, {}, {{1, PadCancel}}, 1, TitleScene, {&CancelSound}},
      {"move, decide and back: back wins, the move stays", 0, {KeyDown, KeyZ, KeyEsc}, {}, 1,
       TitleScene, {&SelectSound, &OkSound, &CancelSound}},
      {"f1 is not read here", 1, {KeyF1}, {}, 1, LevelSelectScene, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::ClearLog();
    CurrentScene = LevelSelectScene;
    Level = c.level;
    Frame(SceneLevelSelect, c.keys, c.pads);
    EXPECT_EQ(Level, c.wantLevel);
    EXPECT_EQ(CurrentScene, c.wantScene);
    std::vector<SoundHandle> want;
    for (SoundHandle* s : c.wantEffects) want.push_back(*s);
    // The whole sound list is compared, not just the effects, because this screen must not start a
    // track of its own.
    EXPECT_EQ(rec::SoundsPlayed(), want) << "no music call either";
  }
}

TEST_F(TitleTest, HelpAndCreditsShowOneBackgroundAndGoBackOnCancel) {
  const struct {
    const char* name;
    SceneHandler scene;
    int sceneId;
    GraphicHandle* background;
  } scenes[] = {
      {"help", SceneHelp, HelpScene, &HelpBackground},
      {"credits", SceneCredits, CreditsScene, &CreditBackground},
  };
  // The empty list stands for the joypad: the loop below turns it into a cancel on pad 1.
  const std::vector<std::vector<int>> backKeys = {{KeyEsc}, {KeyX}, {}};
  for (const auto& s : scenes) {
    for (const auto& keys : backKeys) {
      SCOPED_TRACE(std::string(s.name) + (keys.empty() ? " pad 1 cancel" : " key"));
      // The credits track counts as already playing, so the credits do not start it and the cancel
      // sound stays alone in the log. Help leaves the music as it is.
      CurrentMusic = 2;
      rec::ClearLog();
      CurrentScene = s.sceneId;
      // A frame without input comes first, to show that the scene draws its background and stays
      // until told to leave.
      Frame(s.scene);
      EXPECT_EQ(rec::DrawnGraphs(), (std::vector<rec::Drawn>{{*s.background, 0, 0, 255}}));
      EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0);
      EXPECT_EQ(CurrentScene, s.sceneId);
      // Cleared between the two frames, so the sound check below covers only the frame with the
      // cancel.
      rec::ClearLog();
      std::vector<PadPress> pads;
      if (keys.empty()) pads.push_back({1, PadCancel});
      Frame(s.scene, keys, pads);
      EXPECT_EQ(CurrentScene, TitleScene);
      EXPECT_EQ(rec::SoundsPlayed(), (std::vector<SoundHandle>{CancelSound}));
    }
  }
}

TEST_F(TitleTest, TitleAndCreditsKeepTheirMusicOnlyWhileMusicIsOn) {
  // With no track marked as on, the first title frame has to start one. The second frame must
  // leave it running, which is why just one start is expected.
  CurrentMusic = kNoMusic;
  Frame(SceneTitle);
  Frame(SceneTitle);
  EXPECT_EQ(rec::SoundsPlayed(), (std::vector<SoundHandle>{MenuMusic}));
  EXPECT_TRUE(rec::SoundLooping(MenuMusic));
  EXPECT_EQ(CurrentMusic, 0);
  // The credits want another track, so the menu track is stopped and CurrentMusic changes from 0
  // to 2.
  Frame(SceneCredits);
  EXPECT_TRUE(rec::SoundLooping(CreditMusic));
  EXPECT_FALSE(rec::SoundPlaying(MenuMusic));
  EXPECT_EQ(CurrentMusic, 2);

  MusicOn = 0;
  // With music off, neither scene may start or stop a track, and CurrentMusic must keep this
  // value. A scene that recorded its track anyway would stay silent once music was turned on.
  CurrentMusic = kNoMusic;
  rec::ClearLog();
  Frame(SceneTitle);
  Frame(SceneCredits);
  EXPECT_TRUE(rec::SoundsPlayed().empty());
  EXPECT_EQ(rec::Count("StopSoundMem"), 0);
  EXPECT_EQ(CurrentMusic, kNoMusic);
}

// Coming back from the credits brings the menu track back from its start; help
// and the level select leave the menu track running.
TEST_F(TitleTest, MenuMusicRestartsAfterTheCreditsButNotAfterHelp) {
  const struct {
    const char* name;
    std::vector<int> openKeys;
    int cursor;
    // How often the menu track starts over the whole trip, counting the start on the first title
    // frame.
    int wantMenuStarts;
  } roads[] = {
      {"credits", {KeyF1}, 0, 2},
      {"help", {KeyReturn}, 2, 1},
      {"level select", {KeyReturn}, 0, 1},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.name);
    CurrentMusic = kNoMusic;
    CurrentScene = TitleScene;
    TitleCursor = r.cursor;
    rec::ClearLog();
    // The table is indexed anew for each frame, so the next call runs whichever scene the last one
    // chose, without the test naming it.
    Frame(SceneTable[CurrentScene]);
    Frame(SceneTable[CurrentScene], r.openKeys);
    EXPECT_NE(CurrentScene, TitleScene);
    // One frame inside the opened scene gives it the chance to change the track; the credits do so
    // here.
    Frame(SceneTable[CurrentScene]);
    Frame(SceneTable[CurrentScene], {KeyEsc});
    // An assert and not an expect, because the next frame counts menu starts and means nothing
    // unless the title is back.
    ASSERT_EQ(CurrentScene, TitleScene);
    // The title starts its track only if another one has replaced it: the credits road gives 1 + 1
    // = 2 starts, the other two stay at 1.
    Frame(SceneTable[CurrentScene]);
    int menuStarts = 0;
    // The comparison adds 1 for a menu start and 0 for any other sound.
    for (SoundHandle h : rec::SoundsPlayed()) menuStarts += h == MenuMusic;
    EXPECT_EQ(menuStarts, r.wantMenuStarts);
    EXPECT_TRUE(rec::SoundLooping(MenuMusic));
  }
}

}  // namespace
