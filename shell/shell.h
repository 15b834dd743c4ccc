// The game shell: start-up, the frame loop, settings, hold counters, assets,
// sound helpers and number drawing. Every global of the shell and of the shared
// play state is declared here, one per line, and defined in shell/globals.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <sys/types.h>

#include "platform/platform.h"

// ---- Scenes -----------------------------------------------------------------
enum SceneId : int {
  TitleScene = 0,
  LevelSelectScene = 1,
  PlayerSelect1PScene = 2,
  PlayerSelect2PScene = 3,
  VsIntroScene = 4,
  Match1PScene = 5,
  Match2PScene = 6,
  WinScene = 7,
  EndingScene = 8,
  LoseScene = 9,
  Result2PScene = 10,
  Pause1PScene = 11,
  Pause2PScene = 12,
  HelpScene = 13,
  OptionScene = 14,
  KeyConfig1Scene = 15,
  KeyConfig2Scene = 16,
  CreditsScene = 17,
  QuitScene = 18,
};
constexpr int kSceneCount = 18;  // handlers 0..17; 18 (quit) has none
using SceneHandler = void (*)();
extern const SceneHandler SceneTable[kSceneCount];  // the dispatch table (shell/dispatch.cpp)

// ---- Keyboard key codes (DirectInput numbering) -----------------------------
constexpr int KeyEsc = 1;
constexpr int KeyR = 19;
constexpr int KeyRightBracket = 27;
constexpr int KeyReturn = 28;
constexpr int KeyD = 32;
constexpr int KeyG = 34;
constexpr int KeySemicolon = 39;
constexpr int KeyZ = 44;
constexpr int KeyX = 45;
constexpr int KeyComma = 51;
constexpr int KeyPeriod = 52;
constexpr int KeyF1 = 59;
constexpr int KeyAt = 145;
constexpr int KeyUp = 200;
constexpr int KeyLeft = 203;
constexpr int KeyRight = 205;
constexpr int KeyDown = 208;

// ---- Settings (read at start-up, written at exit) ---------------------------
enum PadAction : int { PadUp = 0, PadDown, PadLeft, PadRight, PadDecide, PadCancel, PadPause };
constexpr int kPadActionCount = 7;
constexpr int kPadBits = 16;  // joypad input bits a PadAction may name: 0..15

extern int32_t WinPoints;                       // points that win a match (5, 10, 15 from the options)
extern uint8_t MusicOn;                         // 1: music plays; options screen writes it
extern uint8_t SoundOn;                         // 1: effects play; options screen writes it
extern uint8_t WindowMode;                      // 1 window, 0 full screen; applied at start-up only
extern int32_t Pad1Buttons[kPadActionCount];    // joypad 1's input bit per PadAction; key config 1 writes it
extern int32_t Pad2Buttons[kPadActionCount];    // joypad 2's, likewise; key config 2 writes it
extern const char* SettingsPath;                // "./setting/myset.dat"; tests may point it elsewhere

extern bool SettingsSaved;                      // the run's one write has been made (at exit or on a lost display)

// The file operations of the settings writer; tests swap them to inject failures.
struct SettingsFileOps {
  int (*open)(const char* path, int flags, mode_t mode);    // a descriptor, or -1 with errno set
  ssize_t (*write)(int fd, const void* data, size_t size);  // bytes written, or -1
  int (*sync)(int fd);                                      // 0 once on disk
  int (*close)(int fd);                                     // 0 on success
  int (*rename)(const char* from, const char* to);          // 0 on success
};
extern const SettingsFileOps RealSettingsIo;  // POSIX
extern SettingsFileOps SettingsIo;            // what the writer uses: the real ones unless a test swapped them

void ReadSettings();       // fills the settings from the file; every failure leaves zeros, silently
void WriteSettings();      // writes them through a fresh temporary file renamed over the old one
void SaveSettingsOnce();   // WriteSettings, unless this run has already saved them

// ---- Hold counters -------------------------------------------------------------
extern int KeyCounters[256];         // frames each key has been down, 0 while up
extern int Pad1Counters[kPadBits];   // frames each input bit of joypad 1 has been down
extern int Pad2Counters[kPadBits];   // likewise for joypad 2

int UpdateKeyCounters();  // always 0
void UpdatePadCounters();
// The hold counter of action a of joypad pad (1 or 2). A button number outside
// 0..15 (only a damaged settings file holds one) reads as never pressed.
int PadCounter(int pad, PadAction a);
void ClearPadCounter(int pad, PadAction a);  // a dash re-arms its direction; ignores bad numbers
inline bool PadPressed(int pad, PadAction a) { return PadCounter(pad, a) == 1; }
inline bool KeyPressed(int key) { return KeyCounters[key] == 1; }

// ---- Play state --------------------------------------------------------------
struct PlayerKeys {
  int left, right, jump, hit, cancel;  // key codes
};
extern PlayerKeys Player1Keys;      // left player's keys; the title's first two items write them
extern PlayerKeys Player2Keys;      // right player's keys in the 2P game; title item 1 writes them

extern int CurrentScene;            // SceneId of the next handler to run; handlers write it
extern int Level;                   // 0..2, the level select writes it; never reset
extern int Stage;                   // 1..4 in play; AdvanceStage and ResetPlayState write it
extern int Player1Character;        // left player's sheet index 0..4; character selects write it
extern int Player2Character;        // right player's sheet index in the 2P game
extern int CpuCharacter;            // computer opponent's sheet index; SelectCpuPreset writes it
extern uint8_t TwoPlayerMode;       // 1 in the 2P game; the title writes it
extern uint8_t Player1Ready;        // 2P select: left player confirmed
extern uint8_t Player2Ready;        // 2P select: right player confirmed
extern int LeftScore;               // left side's points; the ball and AdvanceStage write it
extern int RightScore;              // right side's points
extern uint8_t BallLive;            // 1 from the countdown's end to the next rally reset
extern int RallyFrames;             // live frames of this rally; the match scenes count it
extern int FrameCount;              // main-loop passes since the last full restart
extern int TitleCursor;             // highlighted title item 0..4
extern int OptionCursor;            // highlighted option row 0..6
extern int RetryCursor;             // highlighted answer of the retry question
extern int PauseCursor;             // highlighted answer of the pause question
extern GraphicHandle BackdropGraph; // the one 640x480 capture behind the result and pause screens

void ResetPlayState();  // the full restart's reset; Level, scores and the rest stay

// ---- Frame loop ---------------------------------------------------------------
extern int FrameStartTime;   // clock reading just before this pass's handler
extern int FpsFrameIndex;    // place of this pass in its 50-pass window, 0..49
extern int FpsWindowStart;   // clock reading at the window's first pass
extern double FpsValue;      // last measured rate; 0 until the first window completes

int WinMain(void* instance, void* prevInstance, char* cmdLine, int showMode);
void InitSystem();
void ExitSystem();
void RunFrameLoop();     // passes until the window closes, clearing fails, or scene 18
// One pass up to the frame's end, without its wait; false once the loop ends
// (the tests and benchmarks drive the game pass by pass through it).
bool RunFramePass();
void MeasureFrameRate(); // the rate window and its "%.1fFPS " readout

// ---- Assets -------------------------------------------------------------------
constexpr int kCharacterCount = 5;
constexpr int kSheetCells = 32;
using CharacterSheet = GraphicHandle[kSheetCells];
extern CharacterSheet CharacterSheets[kCharacterCount];  // mouse, dog, cat, bear, boss
extern GraphicHandle DigitCells[10];                     // digit k in cell k
extern GraphicHandle MenuButtonCells[5];                 // title items
extern GraphicHandle CursorCells[6];                     // select cursors, two blink phases each
extern GraphicHandle YesNoCells[2];                      // answers of the retry and pause questions
extern GraphicHandle WinLoseCells[2];                    // win banner, lose banner
extern GraphicHandle PlayerWinCells[2];                  // left player won, right player won
extern GraphicHandle LevelCells[3];                      // level labels
extern GraphicHandle StageTitleCells[4];                 // stage k + 1 title
extern GraphicHandle VsPortraitCells[10];                // left portraits 0..4, right 5..9
extern GraphicHandle KeyConfigButtonCells[7];            // key-configuration row labels
extern GraphicHandle OptionButtonCells[6];               // option row labels
extern GraphicHandle OnOffCells[2];                      // on, off
extern GraphicHandle WindowModeCells[2];                 // windowed, full screen
extern GraphicHandle WinPointCells[3];                   // 5, 10, 15 points
extern GraphicHandle MenuBackground;
extern GraphicHandle LevelSelectBackground;
extern GraphicHandle PlayerSelectBackground;
extern GraphicHandle HelpBackground;
extern GraphicHandle CourtBackground;
extern GraphicHandle CreditBackground;
extern GraphicHandle VsIntroBackground;
extern GraphicHandle OptionBackground;
extern GraphicHandle KeyConfigBackground;
extern GraphicHandle VsMarkImage;
extern GraphicHandle RetryImage;
extern GraphicHandle PauseImage;
extern GraphicHandle NetImage;
extern GraphicHandle MatchPointImage;
extern GraphicHandle ParaImage;
extern GraphicHandle VsBandImage1;
extern GraphicHandle VsBandImage2;
extern GraphicHandle SaveButtonImage;

// The sound table. Music slots 0..3 are loaded; 4..9 stay 0, which no sound call takes.
constexpr int kNoMusic = 9;
extern int CurrentMusic;              // slot now playing, or 9 for none; ChangeMusic/StopMusic write it
extern SoundHandle MusicSlots[10];    // music by slot
inline SoundHandle& MenuMusic = MusicSlots[0];         // title and options, looped
inline SoundHandle& StageMusic = MusicSlots[1];        // both matches, looped
inline SoundHandle& CreditMusic = MusicSlots[2];       // credits, looped
inline SoundHandle& StartEffectMusic = MusicSlots[3];  // the VS intro, once
extern SoundHandle StartSound;
extern SoundHandle HitSound;
extern SoundHandle JumpSound;
extern SoundHandle AttackSound;
extern SoundHandle MissSound;
extern SoundHandle SelectSound;
extern SoundHandle OkSound;
extern SoundHandle CancelSound;
extern SoundHandle PauseSound;
extern SoundHandle VsSound;

void LoadAssets();
void LoadScreenImages();
void LoadSoundEffects();
void LoadMusic();

void PlayEffect(SoundHandle sound);  // once from its start, only while SoundOn
void ChangeMusic(int slot);          // loops the slot's track unless music is off or it is current
void StopMusic();                    // stops the current track whatever MusicOn says

// ---- Numbers ------------------------------------------------------------------
int CountDigits(int value);
void DrawNumber(int value, int x, int y, float scale);  // first digit centred 25 px right of x
