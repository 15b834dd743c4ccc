// Start-up order, the frame loop's tests and pacing, the rate readout and the
// dispatch, all through WinMain on the recording platform.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"
#include "tests/support/temp_dir.h"

namespace {

// Drives WinMain on the recording platform: a callback at the start of a chosen pass closes the
// window or changes the state, and afterwards the call log, the globals and the settings file tell
// what the loop did. PlayMovie parts the start-up and the loading screen from the frame loop, so
// tests look for a loop pass by searching on from it. The settings file starts with just four
// values, which shows what is written for those it lacks.
class MainLoopTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    path_ = dir_.Path("setting/myset.dat");
    dir_.Write("setting/myset.dat", "10\r\n0\r\n0\r\n1\r\n");
    SettingsPath = path_.c_str();
  }
  // Runs the whole program, closing the window when the given loop pass starts.
  int RunPasses(int passes) {
    rec::OnPass([passes](int pass) {
      // RunPasses(3) lets passes 2, 3 and 4 run whole and closes the window as pass 5 starts.
      if (pass == passes + 2) rec::CloseWindow();  // pass 1 is the loading screen's
    });
    return WinMain(nullptr, nullptr, nullptr, 0);
  }
  // Index in the log of the first call of op after position from.
  static size_t Find(const std::string& op, size_t from = 0) {
    const auto& log = rec::Log();
    for (size_t i = from; i < log.size(); ++i)
      if (log[i].op == op) return i;
    // A call that is not found gives the log's size, which callers can compare with as an end
    // mark.
    return log.size();
  }
  TempDir dir_;
  std::string path_;
};

TEST_F(MainLoopTest, StartsUpInOrderAndSavesAtExit) {
  EXPECT_EQ(RunPasses(3), 0);
  const std::vector<std::string> ops = rec::Ops();
  std::vector<std::string> start(ops.begin(), ops.begin() + 7);
  EXPECT_EQ(start, (std::vector<std::string>{"ChangeWindowMode", "SetOutApplicationLogValidFlag",
                                             "SetWindowIconID", "DxLib_Init", "SetDrawScreen",
                                             "SetMainWindowText", "LoadGraph"}));
  EXPECT_EQ(rec::Log()[0].iarg(0), 1);  // the window mode read from the file
  EXPECT_EQ(rec::Log()[1].iarg(0), 0);
  EXPECT_EQ(rec::Log()[2].iarg(0), 101);
  EXPECT_EQ(rec::Log()[4].iarg(0), -2);
  EXPECT_EQ(rec::Log()[5].text, "Quillby");
  ASSERT_EQ(rec::Count("PlayMovie"), 1);
  const rec::Call movie = rec::Calls("PlayMovie")[0];
  EXPECT_EQ(movie.text, "./dat/movie/logo.wmv");
  EXPECT_EQ(movie.iarg(0), 1);
  EXPECT_EQ(movie.iarg(1), 1);
  EXPECT_EQ(Stage, 1);
  EXPECT_EQ(rec::Ops().back(), "DxLib_End");
  EXPECT_FALSE(rec::Initialised());
  // The file held four values; the fourteen button numbers it lacked, seven for each joypad, are
  // written as 0.
  EXPECT_EQ(dir_.Read("setting/myset.dat"),
            "10\r\n0\r\n0\r\n1\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n");
}

TEST_F(MainLoopTest, EachPassRunsItsStepsInOrder) {
  RunPasses(2);
  size_t pass = Find("ProcessMessage", Find("PlayMovie"));
  std::vector<std::string> want = {"ProcessMessage", "ClsDrawScreen", "GetHitKeyStateAll",
                                   "GetJoypadInputState", "GetJoypadInputState"};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(rec::Log()[pass + i].op, want[i]);
  EXPECT_EQ(rec::Log()[pass + 3].iarg(0), 1);
  EXPECT_EQ(rec::Log()[pass + 4].iarg(0), 2);
  size_t flip = Find("ScreenFlip", pass);
  EXPECT_LT(flip, Find("ProcessMessage", pass + 1));
  EXPECT_EQ(FrameCount, 2);
}

TEST_F(MainLoopTest, FirstReadoutInTheFiftiethPassAtTheDefaultSizeThenTwelve) {
  RunPasses(52);
  auto texts = rec::Calls("DrawFormatString");
  // The 52 loop passes give a readout in the 50th, 51st and 52nd. The first is still drawn at size
  // 16, the next at 12.
  ASSERT_EQ(texts.size(), 3u);
  const int firstLoopPass = 2;  // pass 1 is the loading screen
  EXPECT_EQ(texts[0].pass, firstLoopPass + 49);
  EXPECT_EQ(texts[0].iarg(3), 16);
  EXPECT_EQ(texts[1].iarg(3), 12);
  for (const rec::Call& t : texts) {
    EXPECT_EQ(t.text, "60.0FPS ");  // a steady 17 ms pace
    EXPECT_EQ(t.iarg(0), 0);
    EXPECT_EQ(t.iarg(1), 0);
    EXPECT_EQ(static_cast<unsigned>(t.arg(2)), GetColor(255, 255, 255));
  }
}

TEST_F(MainLoopTest, EveryPassLastsAtLeastSeventeenMilliseconds) {
  rec::SetClockStep(1, 0);  // the clock moves only as it is read
  RunPasses(10);
  EXPECT_GE(rec::Clock(), 10 * 17);
  // Ten passes must take at least 170 ms and less than 250, which leaves 8 ms a pass for clock
  // readings beyond the wait.
  EXPECT_LT(rec::Clock(), 10 * 17 + 10 * 8);
}

TEST_F(MainLoopTest, TheQuitSceneEndsTheLoopBeforeAnyHandler) {
  rec::OnPass([](int pass) {
    if (pass == 4) CurrentScene = QuitScene;
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  size_t last = Find("ProcessMessage", Find("PlayMovie"));
  // Steps from one ProcessMessage to the next until none is left, so that last marks the pass in
  // which the loop ended.
  for (size_t next; (next = Find("ProcessMessage", last + 1)) < rec::Log().size();) last = next;
  const std::vector<std::string> ops = rec::Ops();
  std::vector<std::string> tail(ops.begin() + static_cast<long>(last), ops.end());
  // The keyboard is read but neither joypad is, so the quit test sits between the two.
  EXPECT_EQ(tail, (std::vector<std::string>{"ProcessMessage", "ClsDrawScreen", "GetHitKeyStateAll", "DxLib_End"}));
  EXPECT_TRUE(dir_.Exists("setting/myset.dat"));
}

TEST_F(MainLoopTest, ClosingTheWindowDuringTheLogoRunsNoPass) {
  rec::OnMovie([](const std::string&) { rec::CloseWindow(); });
  dir_.Write("setting/myset.dat", "");
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  size_t movie = Find("PlayMovie");
  const std::vector<std::string> ops = rec::Ops();
  std::vector<std::string> tail(ops.begin() + static_cast<long>(movie), ops.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"PlayMovie", "ProcessMessage", "DxLib_End"}));
  // An empty file is saved as eighteen values of three characters, a 0 and its line end, plus a
  // closing line end: 56 characters.
  EXPECT_EQ(dir_.Read("setting/myset.dat").size(), 3u * 18 + 2);
}

TEST_F(MainLoopTest, AFailedClearEndsTheLoop) {
  rec::OnPass([](int pass) {
    if (pass == 3) rec::FailClear(true);
  });
  EXPECT_EQ(WinMain(nullptr, nullptr, nullptr, 0), 0);
  // The clear fails in the second loop pass, before that frame is counted, so just the first one
  // shows.
  EXPECT_EQ(FrameCount, 1);
  EXPECT_EQ(rec::Ops().back(), "DxLib_End");
}

TEST_F(MainLoopTest, TheDispatchTableCallsEachSceneByNumber) {
  const SceneHandler want[kSceneCount] = {
      SceneTitle,   SceneLevelSelect, ScenePlayerSelect1P, ScenePlayerSelect2P, SceneVsIntro,
      SceneMatch1P, SceneMatch2P,     SceneWin,            SceneEnding,         SceneLose,
      SceneResult2P, ScenePause1P,    ScenePause2P,        SceneHelp,           SceneOption,
      SceneKeyConfig1, SceneKeyConfig2, SceneCredits};
  // The order of the table is the meaning of the scene numbers: a handler moved in one place only
  // would run for the wrong scene.
  for (int i = 0; i < kSceneCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(SceneTable[i], want[i]);
  }
}

// The display lost in the middle of a match: the settings in memory are saved
// and the process ends with 1. Lost after the orderly exit saved them (while the
// platform shuts down), nothing is written a second time.
TEST_F(MainLoopTest, ALostDisplaySavesTheSettingsOnceAndEndsWithOne) {
  // Losing the display ends the process, so the body runs in a forked child and its exit status is
  // the result. A body that returns gives 0, and a child ended by a signal gives -1.
  auto inChild = [](const std::function<void()>& body) {
    // Output still buffered at the fork would be copied into the child and could appear twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      body();
      // Leaves at once, so the child does not go on to run the remaining tests.
      _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  const std::string saved = "10\r\n0\r\n0\r\n1\r\n" + std::string("0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n") +
                            "0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n0\r\n\r\n";
  EXPECT_EQ(inChild([] {
              rec::OnPass([](int pass) {
                // Changed in memory only, so a 15 in the file proves that the save took the
                // current value.
                if (pass == 5) WinPoints = 15;
                if (pass == 6) rec::LoseDisplay();
              });
              WinMain(nullptr, nullptr, nullptr, 0);
            }),
            1);
  std::string want = saved;
  want.replace(0, 2, "15");
  EXPECT_EQ(dir_.Read("setting/myset.dat"), want);

  dir_.Write("setting/myset.dat", "10\r\n0\r\n0\r\n1\r\n");
  EXPECT_EQ(inChild([this] {
              RunPasses(3);
              // The orderly exit has already written 10; a second save would put 15 in the file.
              WinPoints = 15;
              rec::LoseDisplay();
            }),
            1);
  EXPECT_EQ(dir_.Read("setting/myset.dat"), saved);
}

}  // namespace
