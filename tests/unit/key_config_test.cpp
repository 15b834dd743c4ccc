// Key configuration of both joypads: drawing, the walk down the rows, the save
// row and the way back to the options.
#include <vector>

#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Sets the button numbers and a row cursor, runs a key configuration screen for single frames of
// scripted input, and reads back the numbers, the row, the scene and the sounds. On rows 0 to 6
// each newly pressed bit is stored and moves the cursor on; row 7 stores nothing and waits for a
// save. A bit still held from the frame before is no new press, so tests that need a fresh one put
// an idle frame or a different bit in between.
constexpr int Bit(int b) { return 1 << b; }

// The settings store up, down, left, right, decide, cancel, pause; the screen
// lists up, left, right, down, decide, cancel, pause.
constexpr PadAction kShownOrder[7] = {PadUp, PadLeft, PadRight, PadDown, PadDecide, PadCancel, PadPause};

class KeyConfigTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadAssets();
    SoundOn = 1;
    // Indexed by action, not by screen row: up is 3, down 0, left 1, right 2 and decide 4. Tests
    // below rely on these as the numbers a row keeps while nothing has been given to it.
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 6};
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    CurrentScene = KeyConfig1Scene;
    rec::ClearLog();
  }

  // An Input lists the held keys, then joypad 1's mask, then joypad 2's. It has to be applied
  // before the scene runs, since the scene reacts to the state it finds.
  void Frame(const Input& in, void (*scene)() = SceneKeyConfig1) {
    ApplyInput(in);
    scene();
  }
  void Idle(void (*scene)() = SceneKeyConfig1) { Frame({}, scene); }
};

TEST_F(KeyConfigTest, DrawsRowsInScreenOrderWithTheirNumbers) {
  const int32_t stored[kPadActionCount] = {7, 12, 0, 15, 4, 9, 10};  // up, down, left, ...
  for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = stored[a];
  KeyConfigRow1 = 2;
  DrawKeyConfig1();
  const int dim = 128;
  auto digit = [](int d, int x, int y) { return rec::Drawn{DigitCells[d], x, y, 255}; };
  // Draw order counts in this comparison. A two-digit number goes units first, so 15 gives the 5
  // at x 320 and then the 1 at 295, while a single digit takes 295 itself.
  std::vector<rec::Drawn> want = {
      {KeyConfigBackground, 0, 0, 255},
      {KeyConfigButtonCells[0], 150, 125, dim}, digit(7, 295, 145),                       // up
      {KeyConfigButtonCells[1], 150, 165, dim}, digit(0, 295, 185),                       // left
      {KeyConfigButtonCells[2], 150, 205, 255}, digit(5, 320, 225), digit(1, 295, 225),   // right 15
      {KeyConfigButtonCells[3], 150, 245, dim}, digit(2, 320, 265), digit(1, 295, 265),   // down 12
      {KeyConfigButtonCells[4], 150, 285, dim}, digit(4, 295, 305),                       // decide
      {KeyConfigButtonCells[5], 150, 325, dim}, digit(9, 295, 345),                       // cancel
      {KeyConfigButtonCells[6], 150, 365, dim}, digit(0, 320, 385), digit(1, 295, 385),   // pause 10
      {SaveButtonImage, 230, 425, dim},
  };
  EXPECT_EQ(rec::DrawnImages(), want);
  EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0) << "the background is opaque";
  for (const rec::Call& c : rec::Calls("DrawRotaGraph")) EXPECT_EQ(c.arg(2), 1.0);
}

TEST_F(KeyConfigTest, SaveRowHighlightedOnTheLastRow) {
  KeyConfigRow2 = 7;
  DrawKeyConfig2();
  for (const rec::Drawn& d : rec::DrawnImages()) {
    // With the cursor on row 7 no action label is bright, so whatever is not one of the seven
    // labels (background, digits, save button) is expected at 255.
    bool full = d.handle != KeyConfigButtonCells[0] && d.handle != KeyConfigButtonCells[1] &&
                d.handle != KeyConfigButtonCells[2] && d.handle != KeyConfigButtonCells[3] &&
                d.handle != KeyConfigButtonCells[4] && d.handle != KeyConfigButtonCells[5] &&
                d.handle != KeyConfigButtonCells[6];
    EXPECT_EQ(d.alpha, full ? 255 : 128);
  }
  EXPECT_EQ(rec::DrawsOf(SaveButtonImage).size(), 1u);
}

TEST_F(KeyConfigTest, NumbersOutsideTheInputBitsDrawNoDigits) {
  struct Case {
    int32_t value;
    std::vector<int> digitsAt;  // x of each digit drawn, in drawing order
  } cases[] = {{0, {295}}, {9, {295}}, {10, {320, 295}}, {15, {320, 295}},
               {16, {}},   {99, {}},   {-1, {}},         {-2147483647 - 1, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    rec::ClearLog();
    Pad2Buttons[PadUp] = c.value;
    DrawKeyConfig2();
    std::vector<int> xs;
    // Height 145 belongs to the digits of the first row, which shows up's number; the digits of
    // the other rows are left out.
    for (const rec::Call& d : rec::Calls("DrawRotaGraph"))
      if (d.iarg(1) == 145) xs.push_back(d.iarg(0));
    EXPECT_EQ(xs, c.digitsAt);
  }
}

TEST_F(KeyConfigTest, PressedBitsFillRowsLowestFirst) {
  KeyConfigRow1 = 0;
  Frame({{}, Bit(9) | Bit(4)});
  EXPECT_EQ(Pad1Buttons[PadUp], 4);
  EXPECT_EQ(Pad1Buttons[PadLeft], 9);
  EXPECT_EQ(KeyConfigRow1, 2);
  EXPECT_EQ(Pad1Buttons[PadRight], 2) << "the next row keeps its number";
  EXPECT_EQ(CurrentScene, KeyConfig1Scene);
  EXPECT_TRUE(rec::SoundsPlayed().empty());
}

TEST_F(KeyConfigTest, AWholeWalkGivesEachActionItsBit) {
  const int bits[7] = {12, 1, 2, 0, 13, 14, 15};  // in screen order, stick directions too
  KeyConfigRow2 = 0;
  for (int i = 0; i < 7; ++i) {
    Idle(SceneKeyConfig2);
    Frame({{}, 0, Bit(bits[i])}, SceneKeyConfig2);
  }
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Pad2Buttons[kShownOrder[i]], bits[i]) << i;
  EXPECT_EQ(KeyConfigRow2, 7);
  EXPECT_EQ(CurrentScene, KeyConfig1Scene) << "no save without a decide";
}

TEST_F(KeyConfigTest, HoldingAButtonFillsOneRow) {
  KeyConfigRow1 = 3;
  // Just the first of the five frames is a new press. If the later ones counted too, bit 11 would
  // spill into decide, which must keep its 4.
  for (int i = 0; i < 5; ++i) Frame({{}, Bit(11)});
  EXPECT_EQ(Pad1Buttons[PadDown], 11);
  EXPECT_EQ(Pad1Buttons[PadDecide], 4);
  EXPECT_EQ(KeyConfigRow1, 4);
}

TEST_F(KeyConfigTest, ABitAlreadyGivenIsGivenAgain) {
  KeyConfigRow1 = 4;
  Frame({{}, Bit(3)});  // up's bit
  EXPECT_EQ(Pad1Buttons[PadDecide], 3);
  EXPECT_EQ(Pad1Buttons[PadUp], 3);
}

TEST_F(KeyConfigTest, PauseRowWithDecideAmongTheBitsSavesAtOnce) {
  Pad1Buttons[PadDecide] = 7;
  KeyConfigRow1 = 6;
  // Bits are taken lowest first: 2 goes to pause and moves the cursor to row 7, where bit 7, the
  // decide number, is then met in the same frame and saves.
  Frame({{}, Bit(2) | Bit(7)});
  EXPECT_EQ(Pad1Buttons[PadPause], 2);
  EXPECT_EQ(KeyConfigRow1, 7);
  EXPECT_EQ(CurrentScene, TitleScene);
  EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{OkSound});
}

TEST_F(KeyConfigTest, SaveRowNeedsAJoypadPress) {
  struct Case {
    const char* name;
    int32_t decide;  // joypad 1's decide number
    Input in;
    int scene;
    std::vector<SoundHandle> sounds;
  };
  // The sounds show that the save test is made for each new bit: three bits with Return give three
  // OkSounds, and 4 together with 12 gives two. Cancel comes after it, so Esc with decide plays
  // both sounds and the options win over the title.
  std::vector<Case> cases = {
      {"other bit alone", 4, {{}, Bit(9)}, KeyConfig1Scene, {}},
      {"Return alone", 4, {{KeyReturn}}, KeyConfig1Scene, {}},
      {"Z alone", 4, {{KeyZ}}, KeyConfig1Scene, {}},
      {"other bit and Return", 4, {{KeyReturn}, Bit(9)}, TitleScene, {OkSound}},
      {"other bit and Z", 4, {{KeyZ}, Bit(0)}, TitleScene, {OkSound}},
      {"decide alone", 4, {{}, Bit(4)}, TitleScene, {OkSound}},
      {"decide and another bit", 4, {{}, Bit(4) | Bit(12)}, TitleScene, {OkSound, OkSound}},
      {"three bits and Return", 4, {{KeyReturn}, Bit(1) | Bit(2) | Bit(3)}, TitleScene,
       {OkSound, OkSound, OkSound}},
      {"Esc with decide", 4, {{KeyEsc}, Bit(4)}, OptionScene, {OkSound, CancelSound}},
      {"X with other bit and Z", 4, {{KeyX, KeyZ}, Bit(9)}, OptionScene, {OkSound, CancelSound}},
      {"Esc alone", 4, {{KeyEsc}}, OptionScene, {CancelSound}},
      {"X on its own", 4, {{KeyX}}, OptionScene, {CancelSound}},
      // A damaged decide number is never pressed; Return or Z with a bit still save.
      {"damaged decide, every bit", 16, {{}, 0xFFFF}, KeyConfig1Scene, {}},
      {"negative decide, every bit", -1, {{}, 0xFFFF}, KeyConfig1Scene, {}},
      {"damaged decide, bit and Return", 99, {{KeyReturn}, Bit(5)}, TitleScene, {OkSound}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CurrentScene = KeyConfig1Scene;
    KeyConfigRow1 = 7;
    Pad1Buttons[PadDecide] = c.decide;
    // A frame with nothing held releases the last case's keys and buttons; otherwise an input
    // shared by two cases in a row would count as held and not as pressed.
    Idle();
    rec::ClearLog();
    Frame(c.in);
    EXPECT_EQ(CurrentScene, c.scene);
    EXPECT_EQ(rec::SoundsPlayed(), c.sounds);
    EXPECT_EQ(KeyConfigRow1, 7);
    EXPECT_EQ(Pad1Buttons[PadDecide], c.decide) << "the save row assigns nothing";
  }
}

TEST_F(KeyConfigTest, BackKeepsTheNumbersGivenSoFar) {
  KeyConfigRow1 = 0;
  // The bit is stored before the cancel key takes effect, so the leaving frame still fills a row.
  Frame({{KeyEsc}, Bit(8)});
  EXPECT_EQ(Pad1Buttons[PadUp], 8);
  EXPECT_EQ(KeyConfigRow1, 1);
  EXPECT_EQ(CurrentScene, OptionScene);
}

TEST_F(KeyConfigTest, SaveUsesADecideNumberGivenInTheSameVisit) {
  KeyConfigRow1 = 4;
  // Three presses from the decide row fill decide, cancel and pause with 10, 11 and 12, which
  // brings the cursor to row 7.
  Frame({{}, Bit(10)});  // decide becomes 10
  Frame({{}, Bit(11)});
  Frame({{}, Bit(12)});
  ASSERT_EQ(KeyConfigRow1, 7);
  Frame({{}, Bit(4)});  // the old decide button is just another bit now
  EXPECT_EQ(CurrentScene, KeyConfig1Scene);
  Frame({{}, Bit(10)});
  EXPECT_EQ(CurrentScene, TitleScene);
}

TEST_F(KeyConfigTest, EachScreenIgnoresTheOtherJoypad) {
  struct Case {
    void (*scene)();
    // A reference, so that setting it in the loop moves the screen's real cursor and not a copy.
    int& row;
    int32_t* mine;
    int32_t* other;
    int myPad;  // 1 or 2
  } cases[] = {{SceneKeyConfig1, KeyConfigRow1, Pad1Buttons, Pad2Buttons, 1},
               {SceneKeyConfig2, KeyConfigRow2, Pad2Buttons, Pad1Buttons, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.myPad);
    CurrentScene = c.myPad == 1 ? KeyConfig1Scene : KeyConfig2Scene;
    int scene = CurrentScene;
    c.row = 0;
    Input otherPad = c.myPad == 1 ? Input{{}, 0, Bit(9)} : Input{{}, Bit(9), 0};
    Frame(otherPad, c.scene);
    EXPECT_EQ(c.row, 0);
    EXPECT_EQ(c.mine[PadUp], 3);
    EXPECT_EQ(c.other[PadUp], 3);

    c.row = 7;
    Idle(c.scene);
    // Return saves only along with a bit from the screen's own joypad, so Return is held here to
    // show that the other joypad's bit does not serve as that bit.
    Frame(c.myPad == 1 ? Input{{KeyReturn}, 0, Bit(4)} : Input{{KeyReturn}, Bit(4), 0}, c.scene);
    EXPECT_EQ(CurrentScene, scene) << "the other joypad's decide does not save";

    Idle(c.scene);
    Frame(c.myPad == 1 ? Input{{}, Bit(4), 0} : Input{{}, 0, Bit(4)}, c.scene);
    EXPECT_EQ(CurrentScene, TitleScene) << "its own joypad's decide does";
  }
}

}  // namespace
