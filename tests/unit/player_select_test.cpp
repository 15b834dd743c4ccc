// The character selects: the slots, cursors and walk as drawn, the picks, the
// boss by holding up, the 2P ready flags, and the hand-over to the VS intro.
#include <string>
#include <vector>

#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// A DrawRotaGraph of a slot: which cell, centred where, at what scale.
struct Sprite {
  GraphicHandle handle;
  int x, y;
  double scale;
  // Equality is exact, also for the scale, so an expected scale has to be the same double the
  // drawing code passes on.
  bool operator==(const Sprite&) const = default;
};

// Turns the recorded DrawRotaGraph calls into Sprites in draw order. The arguments a Sprite does
// not hold are checked here instead: angle 0, transparency on, no mirroring.
std::vector<Sprite> Sprites() {
  std::vector<Sprite> out;
  for (const rec::Call& c : rec::Calls("DrawRotaGraph")) {
    EXPECT_EQ(c.arg(3), 0.0);
    EXPECT_EQ(c.iarg(5), 1);
    EXPECT_EQ(c.iarg(6), 0);
    out.push_back({c.iarg(4), c.iarg(0), c.iarg(1), c.arg(2)});
  }
  return out;
}

constexpr double k1P = 2.0;
// Widened from float because 2.3f and 2.3 differ as doubles, and Sprite compares exactly.
constexpr double kCursor2P = double(2.3f);
// Slots 0 to 3 are centred at x = 135, 265, 395 and 525.
int SlotX(int slot) { return 135 + 130 * slot; }

Sprite Cell(int sheet, int cell, int slot) { return {CharacterSheets[sheet][cell], SlotX(slot), 250, k1P}; }
Sprite Cursor(int cell, int slot, double scale) { return {CursorCells[cell], SlotX(slot), 250, scale}; }

// Input of one frame: keys pressed, keys held longer, joypad actions pressed or held.
struct Input {
  // Cases fill these by position, so {{}, {}, {{1, PadLeft}}} is a press of left on joypad 1 and
  // nothing else.
  std::vector<int> pressed = {};
  std::vector<int> held = {};
  std::vector<std::pair<int, PadAction>> padPressed = {};
  std::vector<std::pair<int, PadAction>> padHeld = {};
};

// Finds the counter through the button assigned to the action, and returns a reference so that
// Frame can write it. The button is not range-checked, so the assignments must be valid; a pad
// number other than 1 selects joypad 2.
int& PadSlot(int pad, PadAction a) {
  return (pad == 1 ? Pad1Counters : Pad2Counters)[(pad == 1 ? Pad1Buttons : Pad2Buttons)[a]];
}

class PlayerSelectTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    SoundOn = 1;
    MusicOn = 1;
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 11};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    LoadAssets();
    Player1Keys = {KeyD, KeyG, KeyR, KeyZ, KeyX};
    Player2Keys = {KeySemicolon, KeyRightBracket, KeyAt, KeyComma, KeyPeriod};
  }

  // Runs one scene handler with the counters written directly: 1 is a press in this frame, 9 a key
  // held for longer. The handler is called by pointer, so CurrentScene does not decide what runs.
  // The log is cleared just before the call and the counters just after, so a case sees its own
  // calls and leaves no input to the next.
  void Frame(SceneHandler scene, const Input& in) {
    for (int k : in.pressed) KeyCounters[k] = 1;
    for (int k : in.held) KeyCounters[k] = 9;
    for (auto [pad, a] : in.padPressed) PadSlot(pad, a) = 1;
    for (auto [pad, a] : in.padHeld) PadSlot(pad, a) = 9;
    CurrentMusic = 0;  // the menu track plays on from the title
    rec::ClearLog();
    scene();
    for (int& c : KeyCounters) c = 0;
    for (int& c : Pad1Counters) c = 0;
    for (int& c : Pad2Counters) c = 0;
  }

  std::vector<SoundHandle> Effects(const std::vector<SoundHandle*>& sounds) {
    std::vector<SoundHandle> out;
    for (SoundHandle* s : sounds) out.push_back(*s);
    return out;
  }

  // Frame sets CurrentMusic to 0 before the scene, so kNoMusic here means the scene changed it.
  // The count is tested before the call is indexed, because there may be no stop at all.
  bool MusicStopped() {
    return CurrentMusic == kNoMusic && rec::Count("StopSoundMem") == 1 &&
           rec::Calls("StopSoundMem")[0].iarg(0) == MenuMusic;
  }
};

TEST_F(PlayerSelectTest, OnePlayerSelectWalksThePickAndBlinksItsCursor) {
  struct Case {
    int frameCount;
    int walk;
    int blink;
  };
  // Both pictures change every 10 frames: walk is FrameCount / 10 % 4 and blink is FrameCount / 10
  // % 2. Frame 39 gives 3 and 1, frame 40 wraps both to 0.
  const std::vector<Case> cases = {{0, 0, 0}, {9, 0, 0}, {15, 1, 1}, {25, 2, 0}, {39, 3, 1}, {40, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameCount);
    rec::ClearLog();
    FrameCount = c.frameCount;
    Player1Character = 2;
    DrawPlayerSelect1P();
    const auto& graphs = rec::Calls("DrawGraph");
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ((std::vector<int>{graphs[0].iarg(0), graphs[0].iarg(1), graphs[0].iarg(2), graphs[0].iarg(3)}),
              (std::vector<int>{0, 0, PlayerSelectBackground, 0}));
    EXPECT_EQ((std::vector<int>{graphs[1].iarg(0), graphs[1].iarg(1), graphs[1].iarg(2), graphs[1].iarg(3)}),
              (std::vector<int>{70, 330, ParaImage, 1}));
    // The picked slot shows cells 8 to 11 and its cursor is drawn straight after it, before the
    // next slot.
    EXPECT_EQ(Sprites(), (std::vector<Sprite>{Cell(0, 0, 0), Cell(1, 0, 1), Cell(2, 8 + c.walk, 2),
                                              Cursor(c.blink, 2, k1P), Cell(3, 0, 3)}));
  }
}

// Character 4 has no slot of its own, so no slot matches the pick: the four cells stand still and
// no cursor appears.
TEST_F(PlayerSelectTest, OnePlayerSelectWithTheBossShowsNoWalkAndNoCursor) {
  Player1Character = 4;
  DrawPlayerSelect1P();
  EXPECT_EQ(Sprites(), (std::vector<Sprite>{Cell(0, 0, 0), Cell(1, 0, 1), Cell(2, 0, 2), Cell(3, 0, 3)}));
}

// The steps of a frame run in turn, and a later one can overrule an earlier. Left and right from 2
// make two moves back to 2. From the boss, left goes to 3 and right to 0, the two ends. Decide
// with cancel still picks and stops the music, but cancel comes last and sets the level select.
TEST_F(PlayerSelectTest, OnePlayerInput) {
  struct Case {
    const char* name;
    int character;
    Input in;
    int wantCharacter;
    int wantScene;
    std::vector<SoundHandle*> wantEffects;
    bool wantMusicStopped;
  };
  const std::vector<Case> cases = {
      {"left wraps to the bear", 0, {{KeyLeft}}, 3, PlayerSelect1PScene, {&SelectSound}, false},
      {"right wraps to the mouse", 3, {{KeyRight}}, 0, PlayerSelect1PScene, {&SelectSound}, false},
      {"pad 1 left", 2, {{}, {}, {{1, PadLeft}}}, 1, PlayerSelect1PScene, {&SelectSound}, false},
      {"left and right together", 2, {{KeyLeft, KeyRight}}, 2, PlayerSelect1PScene,
       {&SelectSound, &SelectSound}, false},
      {"left from the boss", 4, {{KeyLeft}}, 3, PlayerSelect1PScene, {&SelectSound}, false},
      {"right from the boss", 4, {{KeyRight}}, 0, PlayerSelect1PScene, {&SelectSound}, false},
      {"return", 1, {{KeyReturn}}, 1, VsIntroScene, {&OkSound}, true},
      {"pad 1 decide", 1, {{}, {}, {{1, PadDecide}}}, 1, VsIntroScene, {&OkSound}, true},
      {"decide with up held picks the boss", 1, {{KeyZ}, {KeyUp}}, 4, VsIntroScene, {&OkSound}, true},
      {"decide with pad 1 up held picks the boss", 1, {{KeyReturn}, {}, {}, {{1, PadUp}}}, 4,
       VsIntroScene, {&OkSound}, true},
      {"up pressed in the same frame counts as held", 1, {{KeyReturn, KeyUp}}, 4, VsIntroScene,
       {&OkSound}, true},
      {"entering with the boss and deciding keeps it", 4, {{KeyReturn}}, 4, VsIntroScene, {&OkSound},
       true},
      {"esc", 1, {{KeyEsc}}, 1, LevelSelectScene, {&CancelSound}, false},
      {"pad 1 cancel", 1, {{}, {}, {{1, PadCancel}}}, 1, LevelSelectScene, {&CancelSound}, false},
      {"decide and cancel together", 1, {{KeyZ, KeyX}, {KeyUp}}, 4, LevelSelectScene,
       {&OkSound, &CancelSound}, true},
      {"joypad 2 is not read", 1, {{}, {}, {{2, PadLeft}, {2, PadDecide}, {2, PadCancel}}}, 1,
       PlayerSelect1PScene, {}, false},
      {"player 2's keys are not read", 1, {{KeySemicolon, KeyComma, KeyPeriod}}, 1, PlayerSelect1PScene,
       {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentScene = PlayerSelect1PScene;
    Player1Character = c.character;
    Frame(ScenePlayerSelect1P, c.in);
    EXPECT_EQ(Player1Character, c.wantCharacter);
    EXPECT_EQ(CurrentScene, c.wantScene);
    EXPECT_EQ(rec::SoundsPlayed(), Effects(c.wantEffects));
    EXPECT_EQ(MusicStopped(), c.wantMusicStopped);
  }
}

// A slot's cell is 8 + FrameCount / 10 % 4 while picked and 2 otherwise. Player 1's cursor uses
// cells 2 and 3, player 2's 4 and 5; a ready player's cursor stays on the first of the two, so at
// frame 10 it is 2 and not 3.
TEST_F(PlayerSelectTest, TwoPlayerSelectDrawsBothCursors) {
  struct Case {
    const char* name;
    int p1, p2;
    uint8_t r1, r2;
    int frameCount;
    std::vector<Sprite> want;
  };
  // A player on the boss matches no slot. For each slot neither player has picked, that player's
  // cursor is drawn at slot 0 before the cell: with player 2 on slot 1 it comes three times, with
  // both on the boss four times for each player.
  const std::vector<Case> cases = {
      {"apart, blinking", 0, 3, 0, 0, 10,
       {Cell(0, 9, 0), Cursor(3, 0, kCursor2P), Cell(1, 2, 1), Cell(2, 2, 2), Cell(3, 9, 3),
        Cursor(5, 3, kCursor2P)}},
      {"ready cursors are steady", 1, 2, 1, 1, 10,
       {Cell(0, 2, 0), Cell(1, 9, 1), Cursor(2, 1, kCursor2P), Cell(2, 9, 2), Cursor(4, 2, kCursor2P),
        Cell(3, 2, 3)}},
      {"both on one slot: one walker, player 2's cursor on top", 2, 2, 0, 1, 20,
       {Cell(0, 2, 0), Cell(1, 2, 1), Cell(2, 10, 2), Cursor(2, 2, kCursor2P), Cursor(4, 2, kCursor2P),
        Cell(3, 2, 3)}},
      {"player 1 on the boss", 4, 1, 1, 0, 0,
       {Cursor(2, 0, kCursor2P), Cell(0, 2, 0), Cell(1, 8, 1), Cursor(4, 1, kCursor2P),
        Cursor(2, 0, kCursor2P), Cell(2, 2, 2), Cursor(2, 0, kCursor2P), Cell(3, 2, 3)}},
      {"both on the boss", 4, 4, 1, 1, 30,
       {Cursor(2, 0, kCursor2P), Cursor(4, 0, kCursor2P), Cell(0, 2, 0), Cursor(2, 0, kCursor2P),
        Cursor(4, 0, kCursor2P), Cell(1, 2, 1), Cursor(2, 0, kCursor2P), Cursor(4, 0, kCursor2P),
        Cell(2, 2, 2), Cursor(2, 0, kCursor2P), Cursor(4, 0, kCursor2P), Cell(3, 2, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::ClearLog();
    Player1Character = c.p1;
    Player2Character = c.p2;
    Player1Ready = c.r1;
    Player2Ready = c.r2;
    FrameCount = c.frameCount;
    DrawPlayerSelect2P();
    EXPECT_EQ(rec::DrawsOf(PlayerSelectBackground).size(), 1u);
    EXPECT_EQ(rec::DrawsOf(ParaImage).size(), 1u);
    EXPECT_EQ(Sprites(), c.want);
  }
}

// Decide is handled before cancel, and the ready flag guards both. Together they set the flag and
// clear it again, with both sounds. A withdrawn boss becomes character 0, as 4 has no slot to
// stand on: 3 turns to 4 and then to 0 in one frame. Other withdrawn picks are kept.
TEST_F(PlayerSelectTest, TwoPlayerInput) {
  struct Case {
    const char* name;
    int p1, p2;
    uint8_t r1, r2;
    Input in;
    int wantP1, wantP2;
    uint8_t wantR1, wantR2;
    int wantScene;
    std::vector<SoundHandle*> wantEffects;
  };
  const int S = PlayerSelect2PScene;
  const std::vector<Case> cases = {
      {"player 1 left wraps", 0, 0, 0, 0, {{KeyD}}, 3, 0, 0, 0, S, {&SelectSound}},
      {"player 2 right wraps", 0, 3, 0, 0, {{KeyRightBracket}}, 0, 0, 0, 0, S, {&SelectSound}},
      {"left and right together", 1, 1, 0, 0, {{KeyD, KeyG}}, 1, 1, 0, 0, S,
       {&SelectSound, &SelectSound}},
      {"each player with their pad", 1, 1, 0, 0, {{}, {}, {{1, PadRight}, {2, PadLeft}}}, 2, 0, 0, 0,
       S, {&SelectSound, &SelectSound}},
      {"player 1 decides", 2, 0, 0, 0, {{KeyZ}}, 2, 0, 1, 0, S, {&OkSound}},
      {"player 2 decides with the boss", 2, 0, 0, 0, {{KeyComma}, {KeyAt}}, 2, 4, 0, 1, S, {&OkSound}},
      {"pad 2 up held picks player 2's boss", 2, 1, 0, 0, {{}, {}, {{2, PadDecide}}, {{2, PadUp}}}, 2, 4,
       0, 1, S, {&OkSound}},
      {"player 1's jump key does not pick player 2's boss", 2, 1, 0, 0, {{KeyComma}, {KeyR}}, 2, 1, 0, 1,
       S, {&OkSound}},
      {"return and the arrows do nothing here", 1, 1, 0, 0, {{KeyReturn, KeyLeft, KeyRight}, {KeyUp}}, 1,
       1, 0, 0, S, {}},
      {"decide and un-ready together", 3, 0, 0, 0, {{KeyZ, KeyX}}, 3, 0, 0, 0, S,
       {&OkSound, &CancelSound}},
      {"a boss picked and withdrawn in one frame", 3, 0, 0, 0, {{KeyZ, KeyX}, {KeyR}}, 0, 0, 0, 0, S,
       {&OkSound, &CancelSound}},
      {"un-readying a boss goes to the mouse", 1, 4, 0, 1, {{KeyPeriod}}, 1, 0, 0, 0, S, {&CancelSound}},
      {"pad 1 cancel un-readies player 1", 2, 0, 1, 0, {{}, {}, {{1, PadCancel}}}, 2, 0, 0, 0, S,
       {&CancelSound}},
      {"cancel while not ready does nothing", 2, 1, 0, 0, {{KeyX, KeyPeriod}}, 2, 1, 0, 0, S, {}},
      {"a ready player's moves and decide are ignored, the other still moves", 2, 1, 1, 0,
       {{KeyD, KeyG, KeyZ, KeySemicolon}, {KeyR}}, 2, 0, 1, 0, S, {&SelectSound}},
      {"the second decide starts the intro", 2, 1, 1, 0, {{KeyComma}}, 2, 1, 1, 1, VsIntroScene,
       {&OkSound}},
      {"both ready on entry starts the intro at once", 2, 1, 1, 1, {}, 2, 1, 1, 1, VsIntroScene, {}},
      {"esc goes back to the title", 2, 1, 1, 0, {{KeyEsc}}, 2, 1, 1, 0, TitleScene, {&CancelSound}},
      {"pad 2 pause goes back to the title", 2, 1, 0, 0, {{}, {}, {{2, PadPause}}}, 2, 1, 0, 0,
       TitleScene, {&CancelSound}},
      {"both ready and esc together", 2, 1, 1, 1, {{KeyEsc}}, 2, 1, 1, 1, TitleScene, {&CancelSound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentScene = S;
    Player1Character = c.p1;
    Player2Character = c.p2;
    Player1Ready = c.r1;
    Player2Ready = c.r2;
    Frame(ScenePlayerSelect2P, c.in);
    EXPECT_EQ(Player1Character, c.wantP1);
    EXPECT_EQ(Player2Character, c.wantP2);
    EXPECT_EQ(Player1Ready, c.wantR1);
    EXPECT_EQ(Player2Ready, c.wantR2);
    EXPECT_EQ(CurrentScene, c.wantScene);
    EXPECT_EQ(rec::SoundsPlayed(), Effects(c.wantEffects));
    // Both flags set after the frame means the music was stopped, whichever scene was chosen. With
    // esc the stop happens too, though the title scene wins over the intro.
    EXPECT_EQ(MusicStopped(), c.wantR1 && c.wantR2) << "both ready stops the music, even with esc";
  }
}

// Esc with both players ready leaves the flags set, so the next visit goes
// straight on to the intro.
TEST_F(PlayerSelectTest, BothReadyAndEscThenTheNextVisitGoesStraightToTheIntro) {
  Player1Ready = Player2Ready = 1;
  Frame(ScenePlayerSelect2P, {{KeyEsc}});
  ASSERT_EQ(CurrentScene, TitleScene);
  // No input and no change to the flags in between: the two set flags alone start the intro.
  Frame(ScenePlayerSelect2P, {});
  EXPECT_EQ(CurrentScene, VsIntroScene);
}

TEST_F(PlayerSelectTest, LeavingForTheIntroStopsTheMusicEvenWhenItIsOff) {
  // Frame still sets CurrentMusic to the menu track, so the stop must not depend on the music
  // flag.
  MusicOn = 0;
  Frame(ScenePlayerSelect1P, {{KeyReturn}});
  EXPECT_TRUE(MusicStopped());
}

}  // namespace
