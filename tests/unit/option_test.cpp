// The option screen: its drawing, the value edits, the music row and the ways out.
#include <vector>

#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

constexpr int Bit(int b) { return 1 << b; }
// Both joypads use the stick for the directions and buttons 0..2 for the rest.
constexpr int kPadUp = Bit(3), kPadDown = Bit(0), kPadLeft = Bit(1), kPadRight = Bit(2);
constexpr int kPadDecide = Bit(4), kPadCancel = Bit(5);

// Fixture for the option screen. A test sets the globals the screen reads, runs the scene through
// Frame, then checks those globals and the recorded calls. Tests that reuse an input call Idle
// between cases, because a key still down would not be a new press.
class OptionTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadAssets();
    // Indexed by joypad action: up, down, left, right, decide, cancel, then a last one. The values
    // must agree with the kPad bits above, so up on button 3 is kPadUp = 1 << 3 = 8.
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 6};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    WinPoints = 10;
    MusicOn = 1;
    SoundOn = 1;
    WindowMode = 1;
    CurrentScene = OptionScene;
    rec::ClearLog();
  }

  // One frame of the option screen with these inputs newly pressed.
  void Frame(const Input& in) {
    ApplyInput(in);
    SceneOption();
  }

  // A frame with nothing down, so the next press counts as new.
  void Idle() { Frame({}); }
};

// The want list is compared as a whole, so it fixes the draw order and positions as well as the
// alphas. With the cursor on row 2 its label gets 255 and the other labels 128; each value row
// gives 255 to the cell of the current setting, whatever row the cursor is on.
TEST_F(OptionTest, DrawsLabelsThenValuesWithTheCurrentOnesFull) {
  OptionCursor = 2;
  SoundOn = 0;
  WindowMode = 0;
  DrawOption();
  const int dim = 128;
  std::vector<rec::Drawn> want = {
      {OptionBackground, 0, 0, 255},
      {OptionButtonCells[0], 100, 100, dim},
      {OptionButtonCells[1], 100, 150, dim},
      {OptionButtonCells[2], 100, 200, 255},
      {OptionButtonCells[3], 100, 250, dim},
      {OptionButtonCells[4], 100, 300, dim},
      {OptionButtonCells[5], 100, 350, dim},
      {SaveButtonImage, 210, 405, dim},
      {OnOffCells[0], 250, 100, 255},  // music on
      {OnOffCells[1], 330, 100, dim},
      {OnOffCells[0], 250, 150, dim},  // effects off
      {OnOffCells[1], 330, 150, 255},
      {WinPointCells[0], 250, 200, dim},  // 10 points
      {WinPointCells[1], 330, 200, 255},
      {WinPointCells[2], 410, 200, dim},
      {WindowModeCells[0], 250, 250, dim},  // full screen
      {WindowModeCells[1], 400, 250, 255},
  };
  EXPECT_EQ(rec::DrawnGraphs(), want);
  EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0) << "the background is opaque";
  EXPECT_EQ(rec::BlendMode(), 0);
}

// Cursor 6 highlights the save image, so the six label cells are dim. A points value without a
// cell, such as 7, draws none of the three cells, rather than three dim ones.
TEST_F(OptionTest, SaveRowHighlightedAndOnlyKnownWinPointsHaveACell) {
  struct Case {
    int points;
    int fullCell;  // -1: no cell of the row drawn
  } cases[] = {{5, 0}, {10, 1}, {15, 2}, {7, -1}, {0, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    rec::ClearLog();
    WinPoints = c.points;
    OptionCursor = 6;
    DrawOption();
    for (int i = 0; i < 3; ++i) {
      auto draws = rec::DrawsOf(WinPointCells[i]);
      ASSERT_EQ(draws.size(), c.fullCell < 0 ? 0u : 1u);
    }
    for (const rec::Drawn& d : rec::DrawnGraphs()) {
      bool full = d.handle == OptionBackground || d.handle == SaveButtonImage || d.handle == OnOffCells[0] ||
                  d.handle == WindowModeCells[0] || (c.fullCell >= 0 && d.handle == WinPointCells[c.fullCell]);
      EXPECT_EQ(d.alpha, full ? 255 : 128) << rec::HandlePath(d.handle) << " " << rec::HandleCell(d.handle);
    }
  }
}

// Both directions in one frame show the order: right is applied before left, each with its own
// limit. From 15, right stays at 15 and left gives 10; from 5, right gives 10 and left returns to
// 5. The reverse order would end at 15 and 10.
TEST_F(OptionTest, WinPointsStepAmongFiveTenFifteen) {
  struct Case {
    int from;
    Input in;
    int want;
  } cases[] = {
      {5, {{KeyRight}}, 10},  {5, {{KeyLeft}}, 5},   {5, {{KeyLeft, KeyRight}}, 5},
      {10, {{KeyRight}}, 15}, {10, {{KeyLeft}}, 5},  {10, {{KeyLeft, KeyRight}}, 10},
      {15, {{KeyRight}}, 15}, {15, {{KeyLeft}}, 10}, {15, {{KeyLeft, KeyRight}}, 10},
      // The joypads step it the same way, either of them.
      {5, {{}, kPadRight}, 10},  {10, {{}, 0, kPadLeft}, 5},  {15, {{}, kPadLeft, kPadRight}, 10},
      // Right held on several inputs still steps once.
      {5, {{KeyRight}, kPadRight, kPadRight}, 10},
      // A value only a hand-edited file can hold is left alone.
      {7, {{KeyRight}}, 7},  {7, {{KeyLeft}}, 7},  {0, {{KeyLeft, KeyRight}}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " want " << c.want);
    OptionCursor = 2;
    WinPoints = c.from;
    Idle();
    Frame(c.in);
    EXPECT_EQ(WinPoints, c.want);
    EXPECT_EQ(OptionCursor, 2);
  }
}

// However many inputs ask for it, a flag changes once per frame. If left and right each flipped
// it, the pair would cancel out and the flag would end where it began.
TEST_F(OptionTest, LeftAndRightTogetherFlipAFlagOnce) {
  struct Case {
    int row;
    uint8_t* flag;
    Input in;
  } cases[] = {
      {1, &SoundOn, {{KeyLeft, KeyRight}}},
      {1, &SoundOn, {{KeyLeft, KeyRight}, kPadLeft | kPadRight, kPadLeft | kPadRight}},
      {1, &SoundOn, {{}, 0, kPadRight}},
      {3, &WindowMode, {{KeyLeft, KeyRight}}},
      {3, &WindowMode, {{}, kPadLeft, kPadRight}},
      {0, &MusicOn, {{KeyLeft, KeyRight}}},
      {0, &MusicOn, {{}, kPadLeft}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    OptionCursor = c.row;
    for (uint8_t start : {1, 0}) {
      *c.flag = start;
      Idle();
      Frame(c.in);
      EXPECT_EQ(*c.flag, start ? 0 : 1);
    }
  }
}

TEST_F(OptionTest, ARowActsOnlyWhileTheCursorIsOnIt) {
  OptionCursor = 2;  // win points: left and right touch no flag
  Idle();
  Frame({{KeyRight}});
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(SoundOn, 1);
  EXPECT_EQ(WindowMode, 1);
  OptionCursor = 4;  // the door rows change nothing
  Idle();
  Frame({{KeyRight}});
  EXPECT_EQ(WinPoints, 15);
  EXPECT_EQ(CurrentScene, OptionScene);
}

// The cursor move is handled before the row's edit, so right acts on row 1, reached by down in the
// same frame, and row 0 keeps its value.
TEST_F(OptionTest, MoveAndToggleInOneFrameActOnTheNewRow) {
  OptionCursor = 0;
  Frame({{KeyDown, KeyRight}});
  EXPECT_EQ(OptionCursor, 1);
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(SoundOn, 0);
  EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{SelectSound})
      << "the select effect came before the effects were switched off";
}

// There are seven rows, 0 to 6, and the ends join. Up and down together make two moves, so row 3
// ends at 3 with two select sounds, while up on both joypads is one move with one sound.
TEST_F(OptionTest, CursorWrapsAndMovesFromEitherJoypad) {
  struct Case {
    int from;
    Input in;
    int want;
    int selects;
  } cases[] = {
      {0, {{KeyUp}}, 6, 1},        {6, {{KeyDown}}, 0, 1},       {3, {{}, kPadUp}, 2, 1},
      {3, {{}, 0, kPadDown}, 4, 1}, {3, {{KeyUp, KeyDown}}, 3, 2}, {3, {{}, kPadUp, kPadUp}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    OptionCursor = c.from;
    Idle();
    rec::ClearLog();
    Frame(c.in);
    EXPECT_EQ(OptionCursor, c.want);
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>(c.selects, SelectSound));
  }
}

TEST_F(OptionTest, MusicRowFollowsTheFlagAtOnce) {
  ChangeMusic(0);
  OptionCursor = 0;
  rec::ClearLog();
  for (int i = 0; i < 3; ++i) Frame({});
  EXPECT_EQ(rec::Count("PlaySoundMem") + rec::Count("StopSoundMem"), 0) << "nothing restarts";

  Frame({{KeyRight}});
  EXPECT_EQ(MusicOn, 0);
  EXPECT_EQ(CurrentMusic, kNoMusic);
  EXPECT_FALSE(rec::SoundPlaying(MenuMusic));

  Idle();
  rec::ClearLog();
  Frame({{KeyLeft}});
  EXPECT_EQ(MusicOn, 1);
  EXPECT_EQ(CurrentMusic, 0);
  EXPECT_TRUE(rec::SoundLooping(MenuMusic));
  auto plays = rec::Calls("PlaySoundMem");
  ASSERT_EQ(plays.size(), 1u);
  EXPECT_EQ(plays[0].iarg(0), MenuMusic);
  EXPECT_EQ(plays[0].iarg(2), 1) << "from its start";
}

// The flag is cleared directly while the cursor stands on row 1. The track keeps playing, which
// shows that the music row applies the flag to the music, and not each frame of the screen.
TEST_F(OptionTest, MusicOffLeavesTheTrackAloneAwayFromTheMusicRow) {
  ChangeMusic(0);
  MusicOn = 0;
  OptionCursor = 1;
  Frame({});
  EXPECT_EQ(CurrentMusic, 0);
  EXPECT_TRUE(rec::SoundPlaying(MenuMusic));
}

// Cancel runs first and sets the title scene, then decide overwrites it. Esc with return on row 4
// therefore plays both sounds and ends in the key config. Decide on row 6 also sets the cursor
// back to 0, while a plain cancel leaves it, as row 3 shows.
TEST_F(OptionTest, DecideOpensTheRowAndCancelComesFirst) {
  struct Case {
    int row;
    Input in;
    int scene;
    int cursor;
    std::vector<SoundHandle> sounds;
  };
  std::vector<Case> cases = {
      {4, {{KeyReturn}}, KeyConfig1Scene, 4, {OkSound}},
      {5, {{}, 0, kPadDecide}, KeyConfig2Scene, 5, {OkSound}},
      {6, {{KeyZ}}, TitleScene, 0, {OkSound}},
      {4, {{KeyEsc, KeyReturn}}, KeyConfig1Scene, 4, {CancelSound, OkSound}},
      {5, {{KeyX}, kPadDecide}, KeyConfig2Scene, 5, {CancelSound, OkSound}},
      {6, {{}, kPadCancel, kPadDecide}, TitleScene, 0, {CancelSound, OkSound}},
      {3, {{KeyEsc}}, TitleScene, 3, {CancelSound}},
      {5, {{}, 0, kPadCancel}, TitleScene, 5, {CancelSound}},
  };
  for (int row = 0; row < 4; ++row) cases.push_back({row, {{KeyReturn}}, OptionScene, row, {}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    CurrentScene = OptionScene;
    OptionCursor = c.row;
    // The 7 is a marker: the config screen being opened gets its row reset to 0 and the other row
    // variable must keep the 7.
    KeyConfigRow1 = KeyConfigRow2 = 7;
    Idle();
    rec::ClearLog();
    Frame(c.in);
    EXPECT_EQ(CurrentScene, c.scene);
    EXPECT_EQ(OptionCursor, c.cursor);
    EXPECT_EQ(rec::SoundsPlayed(), c.sounds);
    EXPECT_EQ(KeyConfigRow1, c.scene == KeyConfig1Scene ? 0 : 7);
    EXPECT_EQ(KeyConfigRow2, c.scene == KeyConfig2Scene ? 0 : 7);
  }
}

TEST_F(OptionTest, AButtonNumberOutsideTheCountersIsNeverPressed) {
  // These numbers lie past the counters' end or below zero, up to the largest int32_t, so each has
  // to be rejected before it is used as an index.
  const int32_t damaged[kPadActionCount] = {16, -1, 99, 1000, 16, -7, 2147483647};
  for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = damaged[a];
  for (int row : {1, 2, 4}) {
    SCOPED_TRACE(row);
    OptionCursor = row;
    Idle();
    rec::ClearLog();
    Frame({{}, -1, -1});  // every bit of both joypads down
    EXPECT_EQ(OptionCursor, row);
    EXPECT_EQ(CurrentScene, OptionScene);
    EXPECT_EQ(SoundOn, 1);
    EXPECT_EQ(WinPoints, 10);
    EXPECT_TRUE(rec::SoundsPlayed().empty());
  }
}

}  // namespace
