// The match tune: a driving sixteen-bar loop in E minor at a sprinter's pace.
#include "tools/datagen/synth_music.h"

namespace synth {

namespace {

// Plays lead, string counter-line, bass, brass stabs, arpeggio and drums into one looping Piece
// and masters it. Every part counts the same sixteen-step bars from step 0. The drums divide the
// tune into two halves of eight bars, each closed by a snare fill, with the clap entering in the
// second.
constexpr double kStageBpm = 146;
constexpr int kStageBars = 16;
constexpr long kBar = 16;  // steps of a sixteenth note

// One chord per bar. The last two bars stay on B, the second as a seventh, to lead back into the
// opening E minor.
const std::vector<Chord> kStageChords = {
    Minor("E3"), Major("C3"), Major("G3"), Major("D3"), Minor("E3"), Major("C3"), Major("G3"), Major("D3"),
    Major("C3"), Major("D3"), Minor("B2"), Minor("E3"), Major("C3"), Major("D3"), Major("B2"), Seventh("B2"),
};

// In eighth notes, eight to a bar.
const char* const kStageMelody =
    "B4 E5 G5 B5:2 A5 G5 E5 | G5:2 E5 C5 E5:2 G5 A5 | B5:2 A5 G5 D5:2 G5 B5 | A5:3 F#5 D5:2 F#5 A5 |"
    "B5 B5 G5 E5 B4:2 E5 G5 | C6:2 B5 A5 G5:2 E5:2 | D6:2 B5 G5 A5 B5 A5 G5 | F#5:4 D5:2 -:2 |"
    "E5 G5 C6:2 E5 G5 C6 B5 | A5:2 F#5 D5 F#5 A5 D6:2 | B5:2 D6 B5 F#5:2 D5:2 | E5 G5 B5 E6:3 D6 B5 |"
    "C6 B5 A5 G5 E5:2 G5 A5 | B5 A5 F#5 D5 A5:2 F#5 D5 | D#5:2 F#5 B5:2 A5 F#5 D#5 | F#5:4 -:2 B4 D#5";

// A slow string line under the melody, one long note a bar.
const char* const kStageCounter =
    "G4:8 | E4:8 | D4:8 | F#4:8 | G4:8 | E4:8 | D4:8 | A4:8 |"
    "G4:8 | A4:8 | F#4:8 | G4:8 | E4:8 | F#4:8 | F#4:8 | D#4:8";

void StageDrums(Sequencer& seq) {
  const long last = (kStageBars - 1) * kBar;
  seq.Drums(Drum::kKick, "X.....x.X.x.....", 0, kStageBars - 1, 0.95f, 0);
  seq.Drums(Drum::kKick, "X.....x.X.x.X.X.", last, 1, 0.95f, 0);
  // Four calls cover the bars once each: 0 to 6 plain, 7 a small fill, 8 to 14 plain, 15 the big
  // fill. Moving one boundary means moving its neighbour, or a bar is doubled or left empty.
  seq.Drums(Drum::kSnare, "....X.......X...", 0, 7, 0.6f, 0.05f, 0.18f);
  seq.Drums(Drum::kSnare, "....X.......X.xx", 7 * kBar, 1, 0.6f, 0.05f, 0.18f);
  seq.Drums(Drum::kSnare, "....X.......X...", 8 * kBar, 7, 0.6f, 0.05f, 0.18f);
  seq.Drums(Drum::kSnare, "....X...x.x.XxXX", last, 1, 0.6f, 0.05f, 0.18f);
  seq.Drums(Drum::kClap, "....x.......x...", 8 * kBar, 7, 0.3f, -0.1f, 0.2f);
  seq.Drums(Drum::kClosedHat, "x.x.x.x.x.x.x.x.", 0, kStageBars, 0.5f, 0.35f);
  seq.Drums(Drum::kOpenHat, "..o...o...o...o.", 0, kStageBars, 0.35f, -0.35f);
  seq.Drums(Drum::kCrash, "o...............", 8 * kBar, 1, 0.5f, -0.3f, 0.3f);
  // The high tom takes steps 8 and 10 and the low one 12 and 14, panned to opposite sides, so the
  // fill falls in pitch as it crosses over.
  seq.Drums(Drum::kTomHigh, "........x.x.....", last, 1, 0.5f, 0.3f);
  seq.Drums(Drum::kTomLow, "............x.x.", last, 1, 0.55f, -0.3f);
}

}  // namespace

Stereo StageTheme() {
  Piece piece(kStageBpm, 4, kStageBars * kBar, true);
  Sequencer& seq = piece.seq;
  seq.Melody(MakeVoice(LeadSquare(), 0.4f, 0.05f, 0.8f, 0.2f), kStageMelody, 0, 2);
  seq.Melody(MakeVoice(Strings(), 0.12f, -0.3f, 1.0f, 0.3f), kStageCounter, 0, 2);
  // With C on multiples of twelve, 40 is an E, so the home chord gets the lowest root in the bass
  // range.
  BassLine(seq, MakeVoice(Bass(), 0.45f, 0, 0.7f, 0.03f), kStageChords, 0, kBar, "R.ROR.ROR.RORFRO", 40);
  ChordPart(seq, MakeVoice(Brass(), 0.11f, 0.3f, 0.6f, 0.2f), kStageChords, 0, kBar, "..x...x...x..x..", 60);
  // A digit on all sixteen steps keeps the arpeggio moving without a rest.
  Arpeggio(seq, MakeVoice(Pluck(), 0.14f, -0.5f, 0.5f, 0.25f), kStageChords, 0, kBar, "0120312031203123", 64);
  StageDrums(seq);
  return Master(piece, 0.45f, 0.18f);
}

}  // namespace synth
