// The VS intro: its draws frame by frame, the bands, the timeline of portraits
// and VS mark, its music and sound, and the hand-over to the match.
#include <cmath>
#include <string>
#include <vector>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

namespace {

// What one frame of the intro showed of the portraits and the mark.
struct Shown {
  int leftX, rightX;
  double markScale, markAngle;
  bool vsSound;
};

class VsIntroTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    MusicOn = 1;
    SoundOn = 1;
    LoadAssets();
    ResetVsIntro();
    Stage = 1;
    Player1Character = 1;
    CpuCharacter = 2;
    CurrentScene = VsIntroScene;
    CurrentMusic = kNoMusic;
  }

  void Frame() {
    rec::ClearLog();
    SceneVsIntro();
    ++FrameCount;
  }

  GraphicHandle LeftPortrait(int character) { return VsPortraitCells[character]; }
  GraphicHandle RightPortrait(int character) { return VsPortraitCells[5 + character]; }

  Shown ShownThisFrame() {
    Shown s{};
    for (const rec::Call& c : rec::Log()) {
      if (c.op == "DrawGraph" && rec::HandlePath(c.iarg(2)) == "./dat/image/bg/vschara.png") {
        (rec::HandleCell(c.iarg(2)) < 5 ? s.leftX : s.rightX) = c.iarg(0);
      }
      if (c.op == "DrawRotaGraph" && c.iarg(4) == VsMarkImage) {
        s.markScale = c.arg(2);
        s.markAngle = c.arg(3);
      }
    }
    for (SoundHandle h : rec::SoundsPlayed()) s.vsSound = s.vsSound || h == VsSound;
    return s;
  }
};

TEST_F(VsIntroTest, FirstFrameDrawsTheWholeScreenInOrder) {
  Stage = 2;
  Frame();
  EXPECT_EQ(rec::DrawnImages(), (std::vector<rec::Drawn>{
                         {VsIntroBackground, 0, 0, 255},
                         {VsBandImage1, -750, 0, 50},
                         {VsBandImage1, 0, 0, 50},
                         {VsBandImage2, -110, 7, 50},
                         {VsBandImage2, 640, 7, 50},
                         {StageTitleCells[1], 320, 50, 255},
                         {LeftPortrait(1), -228, 70, 255},
                         {VsMarkImage, 320, 240, 255},
                         {RightPortrait(2), 640, 140, 255},
                     }));
  EXPECT_EQ(rec::Calls("DrawGraph")[0].iarg(3), 0) << "the background is opaque";
  EXPECT_EQ(rec::Calls("DrawRotaGraph")[0].arg(2), 0.0) << "the mark is not visible yet";
  EXPECT_EQ(rec::BlendMode(), 0);
  EXPECT_EQ(VsIntroFrame, 1);
  EXPECT_EQ(CurrentScene, VsIntroScene);
}

TEST_F(VsIntroTest, BandsFollowTheFrameCounterNotTheIntro) {
  struct Case {
    int frameCount;
    int introFrame;
    int m;
  };
  const std::vector<Case> cases = {{1, 0, 1}, {749, 0, 749}, {750, 0, 0}, {1600, 0, 100}, {1600, 300, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.frameCount);
    ResetVsIntro();
    VsIntroFrame = c.introFrame;
    FrameCount = c.frameCount;
    Frame();
    std::vector<rec::Drawn> bands;
    for (const rec::Drawn& d : rec::DrawnImages())
      if (d.handle == VsBandImage1 || d.handle == VsBandImage2) bands.push_back(d);
    EXPECT_EQ(bands, (std::vector<rec::Drawn>{{VsBandImage1, c.m - 750, 0, 50},
                                        {VsBandImage1, c.m, 0, 50},
                                        {VsBandImage2, -c.m - 110, 7, 50},
                                        {VsBandImage2, 640 - c.m, 7, 50}}));
  }
}

TEST_F(VsIntroTest, TimelineOfPortraitsMarkAndSound) {
  std::vector<Shown> shown;
  for (int f = 0; f < 460; ++f) {
    Frame();
    shown.push_back(ShownThisFrame());
  }
  const struct {
    int f;
    int leftX, rightX;
    double scale, angle;
  } rows[] = {
      {0, -228, 640, 0.0, 0.0},  {1, -216, 640, 0.0, 0.0},    {19, 0, 640, 0.0, 0.0},
      {20, 0, 640, 0.05, 0.314}, {21, 0, 640, 0.10, 0.628},   {39, 0, 640, 1.0, 6.28},
      {40, 0, 628, 1.0, 6.28},   {59, 0, 400, 1.0, 6.28},     {60, 0, 400, 1.0, 6.28},
      {459, 0, 400, 1.0, 6.28},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE("f " + std::to_string(r.f));
    EXPECT_EQ(shown[r.f].leftX, r.leftX);
    EXPECT_EQ(shown[r.f].rightX, r.rightX);
    EXPECT_NEAR(shown[r.f].markScale, r.scale, 1e-4);
    EXPECT_NEAR(shown[r.f].markAngle, r.angle, 1e-4);
  }
  std::vector<int> soundFrames;
  for (int f = 0; f < 460; ++f)
    if (shown[f].vsSound) soundFrames.push_back(f);
  EXPECT_EQ(soundFrames, std::vector<int>{20});
}

TEST_F(VsIntroTest, WithEffectsOffTheMarkStillTurnsButIsSilent) {
  SoundOn = 0;
  for (int f = 0; f <= 20; ++f) Frame();
  Shown s = ShownThisFrame();
  EXPECT_FALSE(s.vsSound);
  EXPECT_NEAR(s.markScale, 0.05, 1e-6);
  EXPECT_NEAR(s.markAngle, 0.314, 1e-6);
}

TEST_F(VsIntroTest, HandsOverToTheMatchAfterThe460thFrameWithTheCountdownAtThree) {
  const struct {
    const char* name;
    uint8_t twoPlayer;
    int wantScene;
  } modes[] = {{"one player", 0, Match1PScene}, {"two players", 1, Match2PScene}};
  for (const auto& m : modes) {
    SCOPED_TRACE(m.name);
    ResetVsIntro();
    CurrentScene = VsIntroScene;
    TwoPlayerMode = m.twoPlayer;
    BallLive = 1;
    CountdownActive = 0;
    CountdownDigit = 0;
    for (int f = 0; f < 459; ++f) Frame();
    EXPECT_EQ(CurrentScene, VsIntroScene);
    EXPECT_EQ(CountdownDigit, 0) << "the rally is reset only on the last frame";
    Frame();
    EXPECT_EQ(CurrentScene, m.wantScene);
    EXPECT_EQ(VsIntroFrame, 460);
    EXPECT_EQ(CountdownActive, 1);
    EXPECT_EQ(CountdownDigit, 3);
    EXPECT_EQ(BallLive, 0);
  }
}

TEST_F(VsIntroTest, PortraitsAndStageTitleByMode) {
  struct Case {
    const char* name;
    uint8_t twoPlayer;
    int stage, p1, p2, cpu;
    int wantLeft, wantRight;
    int wantStageCell;  // -1: no stage title
  };
  const std::vector<Case> cases = {
      {"1P stage 1", 0, 1, 0, 3, 1, 0, 1, 0},
      {"1P stage 4, boss opponent", 0, 4, 2, 0, 4, 2, 4, 3},
      {"1P boss on the left", 0, 3, 4, 0, 0, 4, 0, 2},
      {"2P shows player 2, no stage title", 1, 2, 1, 3, 2, 1, 3, -1},
      {"2P boss on both sides", 1, 1, 4, 4, 0, 4, 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetVsIntro();
    TwoPlayerMode = c.twoPlayer;
    Stage = c.stage;
    Player1Character = c.p1;
    Player2Character = c.p2;
    CpuCharacter = c.cpu;
    Frame();
    EXPECT_EQ(rec::DrawsOf(LeftPortrait(c.wantLeft)).size(), 1u);
    EXPECT_EQ(rec::DrawsOf(RightPortrait(c.wantRight)).size(), 1u);
    int titles = 0;
    for (GraphicHandle h : StageTitleCells) titles += static_cast<int>(rec::DrawsOf(h).size());
    EXPECT_EQ(titles, c.wantStageCell < 0 ? 0 : 1);
    if (c.wantStageCell >= 0) {
      EXPECT_EQ(rec::DrawsOf(StageTitleCells[c.wantStageCell]).size(), 1u);
    }
  }
}

// A stage without a title (only a broken road could bring one here) draws no
// title rather than reading past the four cells.
TEST_F(VsIntroTest, AStageWithoutATitleDrawsNone) {
  for (int stage : {0, 5}) {
    SCOPED_TRACE(stage);
    ResetVsIntro();
    Stage = stage;
    Frame();
    ASSERT_EQ(rec::Calls("DrawGraph").size(), 8u);
    EXPECT_EQ(rec::Calls("DrawGraph")[5].iarg(2), 0);
  }
}

TEST_F(VsIntroTest, StartEffectPlaysOnceAndStopsWhatWasPlaying) {
  struct Case {
    const char* name;
    uint8_t musicOn;
    int current;
    bool wantStart;
  };
  const std::vector<Case> cases = {
      {"after the menu", 1, 0, true},
      {"after a match", 1, 1, true},
      {"from silence", 1, kNoMusic, true},
      {"music off", 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetVsIntro();
    MusicOn = c.musicOn;
    CurrentMusic = c.current;
    SoundOn = 0;
    Frame();
    if (c.wantStart) {
      ASSERT_EQ(rec::Count("StopSoundMem"), 1);
      EXPECT_EQ(rec::Calls("StopSoundMem")[0].iarg(0), MusicSlots[c.current]);
      ASSERT_EQ(rec::Count("PlaySoundMem"), 1);
      const rec::Call play = rec::Calls("PlaySoundMem")[0];
      EXPECT_EQ((std::vector<int>{play.iarg(0), play.iarg(1), play.iarg(2)}),
                (std::vector<int>{StartEffectMusic, kPlayOnce, 1}));
      EXPECT_EQ(CurrentMusic, 3);
    } else {
      EXPECT_EQ(rec::Count("StopSoundMem") + rec::Count("PlaySoundMem"), 0);
      EXPECT_EQ(CurrentMusic, c.current);
    }
    for (int f = 1; f < 460; ++f) {
      Frame();
      ASSERT_EQ(rec::Count("StopSoundMem") + rec::Count("PlaySoundMem"), 0) << "frame " << f;
    }
  }
}

TEST_F(VsIntroTest, ResetPutsTheIntroBackAtItsStart) {
  for (int f = 0; f < 460; ++f) Frame();
  ResetVsIntro();
  EXPECT_EQ(VsIntroFrame, 0);
  EXPECT_EQ((std::vector<float>{VsLeftX, VsLeftY, VsMarkX, VsMarkY, VsMarkScale, VsMarkAngle, VsRightX,
                                VsRightY}),
            (std::vector<float>{-240, 70, 320, 240, 0, 0, 640, 140}));
}

}  // namespace
