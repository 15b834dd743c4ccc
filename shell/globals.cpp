// Definitions of the shell and play-state globals declared in shell/shell.h.
#include "shell/shell.h"

// ReadSettings overwrites these only for lines it finds, so a missing or short file leaves the
// remaining values as they were.
int32_t WinPoints;
uint8_t MusicOn;
uint8_t SoundOn;
uint8_t WindowMode;
// Indexed by PadAction and holding joypad button numbers; PadCounterSlot checks the range before
// using one.
int32_t Pad1Buttons[kPadActionCount];
int32_t Pad2Buttons[kPadActionCount];
const char* SettingsPath = "./setting/myset.dat";
// Set before the write starts, so a second call to SaveSettingsOnce returns at once.
bool SettingsSaved;

// Zero means up, and the first frame down counts as 1.
int KeyCounters[256];
int Pad1Counters[kPadBits];
int Pad2Counters[kPadBits];

PlayerKeys Player1Keys;
PlayerKeys Player2Keys;

int CurrentScene;
// Also the level select's cursor; ResetPlayState leaves it alone, so the last choice survives a
// restart.
int Level;
// ResetPlayState puts this at 0, and StartOver then calls AdvanceStage.
int Stage;
int Player1Character;
int Player2Character;
int CpuCharacter;
uint8_t TwoPlayerMode;
uint8_t Player1Ready;
uint8_t Player2Ready;
int LeftScore;
int RightScore;
uint8_t BallLive;
int RallyFrames;
int FrameCount;
int TitleCursor;
int OptionCursor;
// Shared by the lose and 2P result screens.
int RetryCursor;
int PauseCursor;
GraphicHandle BackdropGraph;

int FrameStartTime;
int FpsFrameIndex;
int FpsWindowStart;
double FpsValue;

CharacterSheet CharacterSheets[kCharacterCount];
GraphicHandle DigitCells[10];
GraphicHandle MenuButtonCells[5];
GraphicHandle CursorCells[6];
GraphicHandle YesNoCells[2];
GraphicHandle WinLoseCells[2];
GraphicHandle PlayerWinCells[2];
GraphicHandle LevelCells[3];
GraphicHandle StageTitleCells[4];
GraphicHandle VsPortraitCells[10];
GraphicHandle KeyConfigButtonCells[7];
GraphicHandle OptionButtonCells[6];
GraphicHandle OnOffCells[2];
GraphicHandle WindowModeCells[2];
GraphicHandle WinPointCells[3];
GraphicHandle MenuBackground;
GraphicHandle LevelSelectBackground;
GraphicHandle PlayerSelectBackground;
GraphicHandle HelpBackground;
GraphicHandle CourtBackground;
GraphicHandle CreditBackground;
GraphicHandle VsIntroBackground;
GraphicHandle OptionBackground;
GraphicHandle KeyConfigBackground;
GraphicHandle VsMarkImage;
GraphicHandle RetryImage;
GraphicHandle PauseImage;
GraphicHandle NetImage;
GraphicHandle MatchPointImage;
GraphicHandle ParaImage;
GraphicHandle VsBandImage1;
GraphicHandle VsBandImage2;
GraphicHandle SaveButtonImage;

int CurrentMusic;
// Indexed by CurrentMusic when the VS intro stops the track before its own.
SoundHandle MusicSlots[10];
SoundHandle StartSound;
SoundHandle HitSound;
SoundHandle JumpSound;
SoundHandle AttackSound;
SoundHandle MissSound;
SoundHandle SelectSound;
SoundHandle OkSound;
SoundHandle CancelSound;
SoundHandle PauseSound;
SoundHandle VsSound;
