// Effects and music as the scenes ask for them, obeying the two sound options.
#include "shell/shell.h"

void PlayEffect(SoundHandle sound) {
  if (SoundOn) PlaySoundMem(sound, kPlayOnce, 1);
}

void ChangeMusic(int slot) {
  if (!MusicOn || CurrentMusic == slot) return;
  StopSoundMem(MusicSlots[CurrentMusic]);
  PlaySoundMem(MusicSlots[slot], kPlayLoop, 1);
  CurrentMusic = slot;
}

void StopMusic() {
  StopSoundMem(MusicSlots[CurrentMusic]);
  CurrentMusic = kNoMusic;
}
