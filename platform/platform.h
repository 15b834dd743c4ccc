// The platform seam: every window, drawing, sound, input, movie, clock and chance
// service the game uses. Two implementations: SDL2 (the real game) and the
// recording test platform (tests/recording), which logs every call.
#pragma once

// Handles: a loaded image, image cell or sound. Never 0 or -1 when valid;
// every operation given 0, -1 or an unknown handle does nothing.
using GraphicHandle = int;
using SoundHandle = int;

constexpr int kBackScreen = -2;   // SetDrawScreen: draw to the back screen
constexpr int kPlayOnce = 1;      // PlaySoundMem / PlayMovie: play once
constexpr int kPlayLoop = 3;      // PlaySoundMem: loop until stopped

// ---- Window and frame -------------------------------------------------------
int ChangeWindowMode(int windowed);           // before DxLib_Init: 1 window, 0 full screen
int SetOutApplicationLogValidFlag(int flag);  // 0: write no log file (we never write one)
int SetWindowIconID(int id);                  // the window shows our built-in icon
int DxLib_Init();                             // opens the 640x480 window, audio and input; 0 on success
int DxLib_End();                              // closes everything down
int SetMainWindowText(const char* caption);   // window caption
int SetDrawScreen(int screen);                // kBackScreen: later drawing goes to the back screen
int ProcessMessage();                         // pumps events; 0 to go on, -1 once the window was closed
int ClsDrawScreen();                          // clears the back screen to black; 0 on success
int ScreenFlip();                             // shows the back screen
void SetDisplayLostHandler(void (*handler)());  // if the display's connection breaks: handler once, then exit 1

// ---- Images -----------------------------------------------------------------
GraphicHandle LoadGraph(const char* path, int notUse3D);  // a PNG; -1 on failure
// Cuts count cells (cellW x cellH) row by row from a PNG into handles[];
// an unreadable file leaves handles[] untouched. 0 on success, -1 on failure.
int LoadDivGraph(const char* path, int count, int across, int down, int cellW, int cellH,
                 GraphicHandle* handles, int notUse3D);
int GetGraphSize(GraphicHandle h, int* w, int* hgt);  // leaves w, hgt alone for a non-image
int DrawGraph(int x, int y, GraphicHandle h, int transparent);  // top-left at (x, y); 1 honours alpha
// Centred at (x, y), scaled, turned by angle radians; never mirrored.
int DrawRotaGraph(int x, int y, double scale, double angle, GraphicHandle h, int transparent,
                  int reverse);
int SetDrawBlendMode(int mode, int alpha);  // (1, a): later drawing at a/255, clamped; (0, 0) ends it
GraphicHandle MakeGraph(int w, int h, int notUse3D);  // a blank image that draws like any other
// Copies the back screen as drawn so far into h.
int GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphicHandle h, int useClientFlag);

// ---- Text -------------------------------------------------------------------
unsigned int GetColor(int red, int green, int blue);  // a colour value for DrawFormatString
// printf-style text, top-left corner at (x, y); draws nothing without a font.
int DrawFormatString(int x, int y, unsigned int color, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int SetFontSize(int size);  // size of later text (16 at start)

// ---- Sound ------------------------------------------------------------------
SoundHandle LoadSoundMem(const char* path, int bufferNum, int unionHandle);  // WAV or Ogg, decoded whole; -1 on failure
int PlaySoundMem(SoundHandle h, int playType, int topPositionFlag);  // from the start, once or looped; returns at once
int StopSoundMem(SoundHandle h);                                     // stops it

// ---- Movies -----------------------------------------------------------------
// Plays the movie full size with its sound; returns when it ends, fails, or
// the window is closed. No key stops it, and keys tapped during it are dropped.
int PlayMovie(const char* path, int exRate, int playType);

// ---- Input ------------------------------------------------------------------
int GetHitKeyStateAll(char* keys);  // 256 bytes by DirectInput key code: 1 down, 0 up
int GetJoypadInputState(int pad);   // pad 1 or 2: bit 0 down, 1 left, 2 right, 3 up, 4+k button k; 0 if absent

// ---- Time and chance --------------------------------------------------------
int GetNowCount(int useRDTSC = 0);  // milliseconds from a fixed start; take differences as int32
int WaitTimer(int ms);              // waits, pumping events (taps meanwhile dropped); returns early once closed
int GetRand(int max);               // uniform integer 0..max from one generator
