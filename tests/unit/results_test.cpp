// Win, lose, 2P result, pause and ending: drawing, answers and where each leads.
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// Checks the screens that follow or interrupt a match by running the game's own scene functions
// one frame at a time against a recorded platform. SetUp builds a loaded, ready-to-play state. A
// test then sets the game's globals, runs Idle so that no press is left over, clears the call log
// and runs Frame with the input under test. What it checks is the globals afterwards and the log
// of drawing, sound and movie calls. The globals and the log are shared by all cases in a loop, so
// each case must set whatever it depends on.
constexpr int Bit(int b) { return 1 << b; }
// These masks must match the button numbers SetUp writes into the pad tables (up 3, down 0, decide
// 4). If only one side changes, the pad presses below mean something else.
constexpr int kPadUp = Bit(3), kPadDown = Bit(0), kPadDecide = Bit(4);

// One drawn image: where, how and under which blend alpha (255 unblended).
struct Drawn {
  std::string op;
  GraphicHandle h;
  int x, y, alpha;
  // Whole lists are compared with this, so a check on DrawnImages covers drawing order as well as
  // place and alpha.
  bool operator==(const Drawn&) const = default;
};

// Walks the log in call order and carries the current blend alpha along, because a draw call does
// not record it. An image drawn after a blend call with a nonzero mode and 128 gets alpha 128, and
// a later mode 0 brings it back to 255. The walk starts at 255, so the log has to begin while no
// blend is set.
std::vector<Drawn> DrawnImages() {
  std::vector<Drawn> out;
  int alpha = 255;
  for (const rec::Call& c : rec::Log()) {
    if (c.op == "SetDrawBlendMode") alpha = c.iarg(0) == 0 ? 255 : c.iarg(1);
    if (c.op == "DrawGraph") out.push_back({c.op, c.iarg(2), c.iarg(0), c.iarg(1), alpha});
    if (c.op == "DrawRotaGraph") out.push_back({c.op, c.iarg(4), c.iarg(0), c.iarg(1), alpha});
  }
  return out;
}

class ResultsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    LoadAssets();
    SoundOn = 1;
    WinPoints = 5;
    const int32_t buttons[kPadActionCount] = {3, 0, 1, 2, 4, 5, 6};
    // Both pads get the same table, so one mask means the same action on either pad and the tests
    // can tell which pad a scene listens to.
    for (int a = 0; a < kPadActionCount; ++a) Pad1Buttons[a] = Pad2Buttons[a] = buttons[a];
    ResetPlayState();
    AdvanceStage();
    InitCpuPresets();
    CaptureBackdrop();
    rec::ClearLog();
  }

  // One main-loop frame of the current scene with these inputs newly pressed.
  void Frame(const Input& in) {
    ApplyInput(in);
    // The scene is looked up once per call, so a scene change made here first runs at the next
    // Frame. That lets a test check CurrentScene in between.
    SceneTable[CurrentScene]();
  }
  // Runs a frame with nothing pressed, so the next Frame's input counts as a new press even if the
  // previous case used the same key. CurrentScene is put back so the scene under test is still the
  // one that runs next.
  void Idle() {
    int scene = CurrentScene;
    Frame({});
    CurrentScene = scene;
  }

  // A game in the middle of a ladder, for the roads back to the title.
  void MidGame() {
    // Apart from Level, which must survive, these values differ from what ExpectStartedOver wants
    // (Stage 2 against 1, CountdownActive 0 against 1), so a reset that misses one shows.
    // RetryCursor and PauseCursor are left to the caller.
    Level = 1;
    Stage = 2;
    TwoPlayerMode = 1;
    Player1Character = 3;
    Player2Character = 4;
    LeftScore = 2;
    RightScore = 5;
    TitleCursor = 1;
    OptionCursor = 5;
    FrameCount = 900;
    VsIntroFrame = 460;
    BallLive = 1;
    CountdownActive = 0;
  }

  // The state shared by every road back to the title: only the level outlives the game. FrameCount
  // is not covered here, so callers check it themselves where it matters.
  void ExpectStartedOver(int level) {
    EXPECT_EQ(CurrentScene, TitleScene);
    EXPECT_EQ(Level, level) << "the level is kept";
    EXPECT_EQ(Stage, 1);
    EXPECT_EQ(LeftScore, 0);
    EXPECT_EQ(RightScore, 0);
    EXPECT_EQ(TwoPlayerMode, 0);
    EXPECT_EQ(Player1Character, 0);
    EXPECT_EQ(Player2Character, 0);
    EXPECT_EQ(TitleCursor, 0);
    EXPECT_EQ(OptionCursor, 0);
    EXPECT_EQ(RetryCursor, 0);
    EXPECT_EQ(PauseCursor, 0);
    EXPECT_EQ(VsIntroFrame, 0);
    EXPECT_EQ(CountdownActive, 1) << "a fresh rally";
    EXPECT_EQ(BallLive, 0);
    EXPECT_EQ(CpuPresets[9].cells[0], CharacterSheets[4][0]) << "the presets are rebuilt";
  }
};

TEST_F(ResultsTest, EachScreenDrawsItsImagesOverTheBackdrop) {
  // The answer the cursor is not on is drawn at this alpha. With RetryCursor 1 the first answer is
  // dim, and with PauseCursor 0 the second one is.
  const int dim = 128;
  auto back = [] { return Drawn{"DrawGraph", BackdropGraph, 0, 0, 255}; };
  auto at = [](GraphicHandle h, int x, int y, int alpha = 255) {
    return Drawn{"DrawRotaGraph", h, x, y, alpha};
  };
  struct Case {
    const char* name;
    void (*draw)();
    std::vector<Drawn> want;
  };
  RetryCursor = 1;
  PauseCursor = 0;
  LeftScore = 3;  // WinPoints 5: the right side won
  std::vector<Case> cases = {
      {"win", SceneWin, {back(), at(WinLoseCells[0], 325, 150)}},
      {"lose", DrawLose,
       {back(), at(WinLoseCells[1], 325, 150), at(RetryImage, 320, 230),
        at(YesNoCells[0], 320, 280, dim), at(YesNoCells[1], 320, 320)}},
      {"result", DrawResult2P,
       {back(), at(PlayerWinCells[1], 320, 150), at(RetryImage, 320, 230),
        at(YesNoCells[0], 320, 280, dim), at(YesNoCells[1], 320, 320)}},
      {"pause", DrawPause,
       {back(), at(PauseImage, 320, 200), at(YesNoCells[0], 320, 280),
        at(YesNoCells[1], 320, 320, dim)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec::ClearLog();
    c.draw();
    EXPECT_EQ(DrawnImages(), c.want);
    EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0) << "the backdrop is opaque";
    // Scale 1, angle 0, transparency on and no mirroring: DrawnImages leaves these arguments out,
    // so they are checked here.
    for (const rec::Call& d : rec::Calls("DrawRotaGraph")) {
      EXPECT_EQ(d.arg(2), 1.0);
      EXPECT_EQ(d.arg(3), 0.0);
      EXPECT_EQ(d.iarg(5), 1);
      EXPECT_EQ(d.iarg(6), 0);
    }
    // Blending must be switched off again, or the dimming of an answer would carry over into
    // whatever is drawn next.
    EXPECT_EQ(rec::BlendMode(), 0);
  }
}

TEST_F(ResultsTest, ResultShowsWhichSideReachedTheWinPoints) {
  struct Case {
    int winPoints, left;
    // Only the left score is set, and it alone picks the image: 5 of 5 gives cell 0, while 4 of 5
    // gives cell 1 for the right side. With 0 win points a score of 0 already counts as reached.
    int cell;
  } cases[] = {{5, 5, 0}, {5, 4, 1}, {0, 0, 0}, {15, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.winPoints << " " << c.left);
    rec::ClearLog();
    WinPoints = c.winPoints;
    LeftScore = c.left;
    DrawResult2P();
    EXPECT_EQ(rec::DrawsOf(PlayerWinCells[c.cell]).size(), 1u);
    EXPECT_EQ(rec::DrawsOf(PlayerWinCells[1 - c.cell]).size(), 0u);
  }
}

TEST_F(ResultsTest, WinningTheLastStageEndsTheLevel) {
  struct Case {
    int level, lastStage;
    const char* movie;
  } cases[] = {{0, 3, "./dat/movie/ending.wmv"},
               {1, 3, "./dat/movie/ending.wmv"},
               {2, 4, "./dat/movie/trueending.wmv"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    Level = c.level;
    Stage = c.lastStage;
    LeftScore = 5;
    RightScore = 3;
    CurrentScene = WinScene;
    Idle();
    rec::ClearLog();
    Frame({{KeyReturn}});
    EXPECT_EQ(CurrentScene, EndingScene);
    // The win screen moves the stage on before choosing where to go, so the ending begins with
    // Stage one past the last, 4 for levels 0 and 1 and 5 for level 2.
    EXPECT_EQ(Stage, c.lastStage + 1);
    EXPECT_EQ(LeftScore, 0);
    EXPECT_EQ(RightScore, 0);
    EXPECT_TRUE(rec::SoundsPlayed().empty()) << "the win screen plays nothing";

    rec::ClearLog();
    // One frame is the whole ending: it plays the movie and has already reset the game to the
    // title when it returns.
    Frame({});
    auto movies = rec::Calls("PlayMovie");
    ASSERT_EQ(movies.size(), 1u);
    EXPECT_EQ(movies[0].text, c.movie);
    EXPECT_EQ(movies[0].iarg(0), 1);
    EXPECT_EQ(movies[0].iarg(1), 1);
    EXPECT_EQ(rec::Count("DrawGraph") + rec::Count("DrawRotaGraph"), 0) << "no drawing of its own";
    ExpectStartedOver(c.level);
    EXPECT_EQ(FrameCount, 0);
  }
}

TEST_F(ResultsTest, WinningAnotherStageLeadsToTheNextIntro) {
  struct Case {
    // The pair 2, 3 matters most: stage 3 ends levels 0 and 1, but level 2 still has a fourth
    // stage to play.
    int level, stage;
  } cases[] = {{0, 1}, {0, 2}, {1, 2}, {2, 1}, {2, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.level << " " << c.stage);
    Level = c.level;
    Stage = c.stage;
    LeftScore = 5;
    RightScore = 4;
    // A count left over from an earlier intro, which must go back to 0 or the next intro would not
    // start from its beginning.
    VsIntroFrame = 460;
    CurrentScene = WinScene;
    Idle();
    Frame({{}, kPadDecide});
    EXPECT_EQ(CurrentScene, VsIntroScene);
    EXPECT_EQ(Stage, c.stage + 1);
    EXPECT_EQ(LeftScore, 0);
    EXPECT_EQ(RightScore, 0);
    EXPECT_EQ(VsIntroFrame, 0);
  }
}

TEST_F(ResultsTest, WinWaitsForANewDecideOnKeyboardOrJoypadOne) {
  Level = 0;
  Stage = 1;
  CurrentScene = WinScene;
  rec::SetKey(KeyReturn, true);
  UpdateKeyCounters();  // Return already held from the match
  // None of these may leave the screen: a Return that was already down, a decide on joypad 2, and
  // keys that are not decide keys. The Return case has to come first, straight after the hold set
  // up above.
  for (const Input& in : {Input{{KeyReturn}}, Input{{}, 0, kPadDecide}, Input{{KeyEsc, KeyX}}}) {
    Frame(in);
    EXPECT_EQ(CurrentScene, WinScene);
    EXPECT_EQ(Stage, 1);
  }
  Idle();
  Frame({{KeyZ}});
  EXPECT_EQ(CurrentScene, VsIntroScene);
}

TEST_F(ResultsTest, RetryQuestionCursor) {
  struct Case {
    int from;
    Input in;
    int want;
    // How many times SelectSound plays, once per cursor move. Up and down both flip between the
    // two answers, so pressing both keys from 0 goes to 1 and back, with two sounds.
    int selects;
  } cases[] = {
      {0, {{KeyUp}}, 1, 1},       {1, {{KeyUp}}, 0, 1},       {0, {{KeyDown}}, 1, 1},
      {1, {{KeyDown}}, 0, 1},     {0, {{}, kPadUp}, 1, 1},    {1, {{}, kPadDown}, 0, 1},
      {0, {{KeyUp, KeyDown}}, 0, 2},
      {0, {{}, 0, kPadUp}, 0, 0},  // joypad 2 is not read here
      {1, {{}, 0, kPadDown | kPadDecide}, 1, 0},
  };
  for (int scene : {LoseScene, Result2PScene}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << scene << " from " << c.from);
      CurrentScene = scene;
      RetryCursor = c.from;
      Idle();
      rec::ClearLog();
      Frame(c.in);
      EXPECT_EQ(RetryCursor, c.want);
      EXPECT_EQ(CurrentScene, scene);
      // Builds a list of that many SelectSound entries, so 0 expects complete silence and any
      // other sound fails the check.
      EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>(c.selects, SelectSound));
    }
  }
}

TEST_F(ResultsTest, RetryPlaysTheSameMatchAgainFromItsIntro) {
  for (int scene : {LoseScene, Result2PScene}) {
    SCOPED_TRACE(scene);
    MidGame();
    CurrentScene = scene;
    // Answer 0 is yes. It clears the scores and the rally but keeps level, stage, mode and
    // characters, unlike answer 1, which starts everything over.
    RetryCursor = 0;
    Idle();
    rec::ClearLog();
    Frame({{KeyReturn}});
    EXPECT_EQ(CurrentScene, VsIntroScene);
    EXPECT_EQ(VsIntroFrame, 0);
    EXPECT_EQ(LeftScore, 0);
    EXPECT_EQ(RightScore, 0);
    EXPECT_EQ(Level, 1);
    EXPECT_EQ(Stage, 2);
    EXPECT_EQ(TwoPlayerMode, 1);
    EXPECT_EQ(Player1Character, 3);
    EXPECT_EQ(Player2Character, 4);
    EXPECT_EQ(CountdownActive, 1);
    EXPECT_EQ(BallLive, 0);
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{CancelSound});
  }
}

TEST_F(ResultsTest, BackToTheTitleStartsTheGameOver) {
  struct Case {
    int scene;
    // The retry question and the pause menu keep separate cursors, so each case names the one its
    // scene reads.
    int* cursor;
    Input in;
  } cases[] = {
      {LoseScene, &RetryCursor, {{KeyZ}}},
      {Result2PScene, &RetryCursor, {{}, kPadDecide}},
      {Pause1PScene, &PauseCursor, {{}, 0, kPadDecide}},
      {Pause2PScene, &PauseCursor, {{KeyReturn}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    MidGame();
    CurrentScene = c.scene;
    *c.cursor = 1;
    Idle();
    rec::ClearLog();
    Frame(c.in);
    ExpectStartedOver(1);
    EXPECT_EQ(FrameCount, 0);
    EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{OkSound});
  }
}

TEST_F(ResultsTest, ADecideActsOnTheAnswerMovedTo) {
  for (int scene : {LoseScene, Pause1PScene}) {
    SCOPED_TRACE(scene);
    MidGame();
    CurrentScene = scene;
    // No cursor is set here: both stand at 0, at first from the fresh state and then because
    // ExpectStartedOver has checked them.
    Idle();
    rec::ClearLog();
    // The move is handled before the decide within one frame: Down goes from 0 to 1, then Return
    // takes answer 1. The other order would resume or retry and play CancelSound.
    Frame({{KeyDown, KeyReturn}});
    ExpectStartedOver(1);
    EXPECT_EQ(rec::SoundsPlayed(), (std::vector<SoundHandle>{SelectSound, OkSound}));
  }
}

TEST_F(ResultsTest, PauseTakesBothJoypadsInEitherMatch) {
  struct Case {
    int scene;
    Input in;
    int cursor;  // after the frame
    int next;
  } cases[] = {
      {Pause1PScene, {{}, 0, kPadDecide}, 0, Match1PScene},
      {Pause1PScene, {{}, kPadDecide}, 0, Match1PScene},
      {Pause1PScene, {{KeyReturn}}, 0, Match1PScene},
      {Pause2PScene, {{KeyZ}}, 0, Match2PScene},
      {Pause2PScene, {{}, 0, kPadDecide}, 0, Match2PScene},
      {Pause1PScene, {{}, 0, kPadDown}, 1, Pause1PScene},
      {Pause1PScene, {{}, 0, kPadUp}, 1, Pause1PScene},
      {Pause2PScene, {{}, kPadUp, kPadUp}, 1, Pause2PScene},
      {Pause2PScene, {{KeyUp}, 0, kPadDown}, 0, Pause2PScene},
  };
  // Up on both pads together moves the cursor once, to 1, whereas up on the keyboard with down on
  // joypad 2 makes two moves and ends at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scene);
    CurrentScene = c.scene;
    PauseCursor = 0;
    LeftScore = 3;
    Stage = 2;
    Idle();
    rec::ClearLog();
    Frame(c.in);
    EXPECT_EQ(PauseCursor, c.cursor);
    EXPECT_EQ(CurrentScene, c.next);
    if (c.next != c.scene) {
      EXPECT_EQ(rec::SoundsPlayed(), std::vector<SoundHandle>{CancelSound});
      EXPECT_EQ(LeftScore, 3) << "the match goes on as it was";
      EXPECT_EQ(Stage, 2);
    }
  }
}

TEST_F(ResultsTest, EndingStopsTheMusicBeforeItsMovie) {
  for (uint8_t music : {1, 0}) {
    SCOPED_TRACE(music);
    // Music has to be on for ChangeMusic to start a track. The flag under test is set only
    // afterwards, so the 0 case shows that the ending stops a playing track even with music
    // switched off.
    MusicOn = 1;
    ChangeMusic(1);
    MusicOn = music;
    Level = 0;
    CurrentScene = EndingScene;
    rec::ClearLog();
    Frame({});
    std::vector<std::string> ops;
    // Other calls are filtered out, so only the order of stopping and playing is fixed.
    for (const std::string& op : rec::Ops())
      if (op == "StopSoundMem" || op == "PlayMovie") ops.push_back(op);
    EXPECT_EQ(ops, (std::vector<std::string>{"StopSoundMem", "PlayMovie"}));
    EXPECT_EQ(rec::Calls("StopSoundMem")[0].iarg(0), StageMusic);
    EXPECT_EQ(CurrentMusic, kNoMusic);
  }
}

TEST_F(ResultsTest, WindowClosedDuringTheEndingStillStartsOver) {
  Level = 2;
  // The stage that winning level 2's last stage, 4, leaves behind.
  Stage = 5;
  TitleCursor = 3;
  CurrentScene = EndingScene;
  int movies = 0;
  // The callback closes the window while the ending scene is still inside its movie call. The
  // scene must still finish its reset before RunFrameLoop returns, and the movie must not play a
  // second time.
  rec::OnMovie([&](const std::string&) {
    ++movies;
    rec::CloseWindow();
  });
  RunFrameLoop();
  EXPECT_EQ(movies, 1);
  EXPECT_EQ(rec::Calls("PlayMovie")[0].text, "./dat/movie/trueending.wmv");
  EXPECT_EQ(CurrentScene, TitleScene);
  EXPECT_EQ(Stage, 1);
  EXPECT_EQ(Level, 2);
  EXPECT_EQ(TitleCursor, 0);
}

}  // namespace
