// The full restart's reset of the play state.
#include "shell/shell.h"

void ResetPlayState() {
  CurrentScene = TitleScene;
  Stage = 0;
  FrameCount = 0;
  TitleCursor = 0;
  OptionCursor = 0;
  RetryCursor = 0;
  PauseCursor = 0;
  Player1Character = 0;
  Player2Character = 0;
  CpuCharacter = 0;
  Player1Ready = 0;
  Player2Ready = 0;
  TwoPlayerMode = 0;
}
