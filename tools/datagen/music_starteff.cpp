// The VS intro's start effect: a six-second build-up of drum roll and brass
// that lands on a big C major chord, played once while the portraits slide in.
#include "tools/datagen/synth_music.h"

namespace synth {

namespace {

constexpr double kStartBpm = 150;
constexpr long kStartSteps = 44;  // the notes; the last chord lands at step 40
constexpr long kStartTail = 16;   // and rings out: 60 steps of 0.1 s, six seconds

// One step a unit: two bars of stabs (C, then A flat and B flat), three short
// C hits and the final chord.
const char* const kStartStabs =
    "C4+G4+C5:2! -:4 C4+G4+C5:2 -:4 C4+G4+C5:4 | Ab3+Eb4+Ab4:2! -:4 Bb3+F4+Bb4:2 -:4 Bb3+F4+Bb4:4 |"
    "C4+E4+G4:1! -:1 C4+E4+G4:1! -:1 C4+E4+G4:1! -:3 C4+E4+G4+C5+E5:14!";
const char* const kStartLead = "C5:6 D5:2 E5:6 G5:2 | Ab5:6 Bb5:2 C6:6 D6:2 | G5 - G5 - G5 -:3 C6:14!";
const char* const kStartBass = "C2:2! -:4 C2:2 -:4 C2:4 | Ab1:2! -:4 Bb1:2 -:4 Bb1:4 | C2 - C2 - C2 -:3 C2:14!";

// A snare roll in thirty-second notes that swells over the first two bars.
void SnareRoll(Piece& piece) {
  const int hits = 64;
  for (int k = 0; k < hits; ++k) {
    float swell = 0.12f + 0.7f * static_cast<float>(k) / (hits - 1);
    RenderDrum(Bus{piece.dry, &piece.send, 0.15f}, Drum::kSnare, k * piece.stepFrames / 2, swell, 0.1f,
               900 + k);
  }
}

void StartDrums(Sequencer& seq) {
  seq.Drums(Drum::kTimpani, "X...............|x.......x...x.x.", 0, 1, 0.8f, -0.2f, 0.3f);
  seq.Drums(Drum::kKick, "X.....x.....x...|X.....x.....x...|X.X.X...X", 0, 1, 0.8f, 0);
  seq.Drums(Drum::kCrash, "X...............|................|........X", 0, 1, 0.55f, 0.25f, 0.3f);
  seq.Drums(Drum::kTimpani, "........X", 32, 1, 1.0f, -0.2f, 0.3f);
  seq.Drums(Drum::kTomHigh, "x.x.x.x.", 24, 1, 0.45f, 0.3f);
}

}  // namespace

Stereo StartEffect() {
  Piece piece(kStartBpm, 4, kStartSteps, false, kStartTail);
  Sequencer& seq = piece.seq;
  seq.Melody(MakeVoice(Brass(), 0.18f, 0.15f, 0.9f, 0.3f), kStartStabs, 0, 1);
  seq.Melody(MakeVoice(Brass(), 0.3f, -0.1f, 0.95f, 0.3f), kStartLead, 0, 1);
  seq.Melody(MakeVoice(Strings(), 0.14f, -0.3f, 1.0f, 0.35f), "C4+G4+E5:16 | Ab3+Eb4+C5:8 Bb3+F4+D5:8 | -:8 C4+G4+E5:14", 0, 1);
  seq.Melody(MakeVoice(Bass(), 0.6f, 0, 0.9f, 0.05f), kStartBass, 0, 1);
  SnareRoll(piece);
  StartDrums(seq);
  return Master(piece, 0.7f, 0.3f);
}

}  // namespace synth
