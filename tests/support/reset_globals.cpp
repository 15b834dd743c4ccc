// Test support: every game global back to its program-start zero between tests,
// and one frame's input onto the recording platform. Add each new global
// here with its subsystem.
#include <cstring>

#include "match/match.h"
#include "screens/screens.h"
#include "shell/shell.h"
#include "tests/support/game_test.h"

// Puts the game's global variables back to their start values and feeds one frame of input to the
// recording platform. ResetGameGlobals runs one reset per subsystem, each built on Zero, which
// clears a variable's bytes in place. ApplyInput then serves the tests frame by frame, setting
// keys and pads before the hold counters are updated.
template <typename T>
static void Zero(T& v) {
  // Because v is a reference, sizeof covers a whole array and not just a pointer. Use this only
  // for types for which all-zero bytes are a valid value, so not for a std::string.
  std::memset(static_cast<void*>(&v), 0, sizeof v);
}

static void ResetShell() {
  Zero(WinPoints), Zero(MusicOn), Zero(SoundOn), Zero(WindowMode);
  Zero(Pad1Buttons), Zero(Pad2Buttons);
  // These two start with working values and not with zero, so they are assigned.
  SettingsPath = "./setting/myset.dat";
  SettingsIo = RealSettingsIo;
  Zero(SettingsSaved);
  Zero(KeyCounters), Zero(Pad1Counters), Zero(Pad2Counters);
  Zero(Player1Keys), Zero(Player2Keys);
  Zero(CurrentScene), Zero(Level), Zero(Stage), Zero(Player1Character), Zero(Player2Character);
  Zero(CpuCharacter), Zero(TwoPlayerMode), Zero(Player1Ready), Zero(Player2Ready);
  Zero(LeftScore), Zero(RightScore), Zero(BallLive), Zero(RallyFrames), Zero(FrameCount);
  Zero(TitleCursor), Zero(OptionCursor), Zero(RetryCursor), Zero(PauseCursor), Zero(BackdropGraph);
  Zero(FrameStartTime), Zero(FpsFrameIndex), Zero(FpsWindowStart), Zero(FpsValue);
  Zero(CharacterSheets), Zero(DigitCells), Zero(MenuButtonCells), Zero(CursorCells);
  Zero(YesNoCells), Zero(WinLoseCells), Zero(PlayerWinCells), Zero(LevelCells);
  Zero(StageTitleCells), Zero(VsPortraitCells), Zero(KeyConfigButtonCells);
  Zero(OptionButtonCells), Zero(OnOffCells), Zero(WindowModeCells), Zero(WinPointCells);
  Zero(MenuBackground), Zero(LevelSelectBackground), Zero(PlayerSelectBackground);
  Zero(HelpBackground), Zero(CourtBackground), Zero(CreditBackground), Zero(VsIntroBackground);
  Zero(OptionBackground), Zero(KeyConfigBackground), Zero(VsMarkImage), Zero(RetryImage);
  Zero(PauseImage), Zero(NetImage), Zero(MatchPointImage), Zero(ParaImage);
  Zero(VsBandImage1), Zero(VsBandImage2), Zero(SaveButtonImage);
  Zero(CurrentMusic), Zero(MusicSlots);
  Zero(StartSound), Zero(HitSound), Zero(JumpSound), Zero(AttackSound), Zero(MissSound);
  Zero(SelectSound), Zero(OkSound), Zero(CancelSound), Zero(PauseSound), Zero(VsSound);
}

// The CPU presets are cleared too; code that needs them must call InitCpuPresets afterwards, as
// replay::StartMatch does.
static void ResetMatch() {
  Zero(Player1), Zero(Player2), Zero(CpuPresets), Zero(CpuPlayer), Zero(Ball);
  Zero(CountdownActive), Zero(CountdownDigit), Zero(CountdownFrames), Zero(CountdownX);
  Zero(CountdownY), Zero(CountdownScale), Zero(CountdownAlpha);
}

static void ResetScreens() {
  Zero(VsIntroFrame), Zero(VsLeftX), Zero(VsLeftY), Zero(VsMarkX), Zero(VsMarkY);
  Zero(VsMarkScale), Zero(VsMarkAngle), Zero(VsRightX), Zero(VsRightY);
  Zero(KeyConfigRow1), Zero(KeyConfigRow2);
}

// Leaves the recording platform alone; that needs rec::Reset, which the fixture calls first.
void ResetGameGlobals() {
  ResetShell();
  ResetMatch();
  ResetScreens();
}

void ApplyInput(const Input& in) {
  // The loop below only presses keys, so without this a key from the previous frame would stay
  // down.
  rec::ReleaseAll();
  for (int k : in.keys) rec::SetKey(k, true);
  rec::SetPad(1, in.pad1);
  rec::SetPad(2, in.pad2);
  UpdateKeyCounters();
  UpdatePadCounters();
}
