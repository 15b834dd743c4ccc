// The credits tune: a calm twelve-bar loop in F major for reading names by.
#include "tools/datagen/synth_music.h"

namespace synth {

namespace {

// Layers flute, bass, two chord parts, a bell arpeggio and drums into one looping Piece, then
// masters it. The parts share a grid of sixteen steps to the bar, and the chord list has one entry
// per bar, so it must stay as long as kCreditBars.
constexpr double kCreditBpm = 84;
constexpr int kCreditBars = 12;
constexpr long kBar = 16;  // steps of a sixteenth note

const std::vector<Chord> kCreditChords = {
    Major("F3"), Minor("D3"), Major("Bb2"), Major("C3"), Major("F3"),         Minor("A2"),
    Major("Bb2"), Major("C3"), Minor("D3"), Major("Bb2"), MinorSeventh("G2"), Seventh("C3"),
};

// In eighth notes, eight to a bar.
const char* const kCreditMelody =
    "A5:4 C6:2 A5 G5 | F5:4 D5:2 E5 F5 | G5:3 F5 D5:4 | E5:2 F5 G5 C5:4 |"
    "A5:3 Bb5 C6:2 A5 F5 | E5:4 C5:2 E5 A5 | Bb5:3 A5 G5:2 F5 D5 | E5:6 -:2 |"
    "D5 E5 F5 A5 D6:2 C6 A5 | Bb5:3 A5 G5 F5 D5:2 | F5:2 G5 A5 Bb5:2 A5 G5 | G5:4 E5:2 C5:2";

void CreditDrums(Sequencer& seq) {
  seq.Drums(Drum::kKick, "x.......o.x.....", 0, kCreditBars, 0.6f, 0);
  seq.Drums(Drum::kRim, "....x.......x...", 0, kCreditBars, 0.35f, 0.15f, 0.3f);
  seq.Drums(Drum::kShaker, "o.x.o.x.o.x.o.xo", 0, kCreditBars, 0.2f, 0.4f);
  seq.Drums(Drum::kClosedHat, "..o...o...o...o.", 0, kCreditBars, 0.22f, -0.4f);
}

}  // namespace

Stereo CreditTheme() {
  Piece piece(kCreditBpm, 4, kCreditBars * kBar, true);
  Sequencer& seq = piece.seq;
  // The final 2 is the steps per melody unit: eight eighth notes fill the sixteen steps of a bar.
  seq.Melody(MakeVoice(Flute(), 0.4f, 0.1f, 0.92f, 0.35f), kCreditMelody, 0, 2);
  BassLine(seq, MakeVoice(Bass(), 0.35f, 0, 0.9f, 0.05f), kCreditChords, 0, kBar, "R-------F---R-O-", 36);
  ChordPart(seq, MakeVoice(ElectricPiano(), 0.16f, -0.25f, 0.9f, 0.35f), kCreditChords, 0, kBar,
            "x-----x---x-----", 60);
  // The lower centre, 55 against 60, sets the held pad beneath the electric piano's register.
  ChordPart(seq, MakeVoice(Pad(), 0.07f, 0.3f, 1.0f, 0.4f), kCreditChords, 0, kBar, "x---------------", 55);
  // On three-note chords, 3, 4 and 5 are the chord's own notes an octave up.
  Arpeggio(seq, MakeVoice(Glockenspiel(), 0.07f, 0.5f, 0.5f, 0.5f), kCreditChords, 0, kBar,
           "........3.4.5...", 72);
  CreditDrums(seq);
  return Master(piece, 0.75f, 0.3f);
}

}  // namespace synth
