// The title menu's tune: a sunny sixteen-bar loop in C major.
#include "tools/datagen/synth_music.h"

namespace synth {

namespace {

// Builds the loop by playing melody, bass, pad, arpeggio and drums into one Piece and mastering
// the result. The chords, melody and drum patterns all count bars of sixteen steps, and each bar
// has one chord, so a change of length has to be made in all of them.
constexpr double kMenuBpm = 112;
constexpr int kMenuBars = 16;
constexpr long kBar = 16;  // steps of a sixteenth note

// The closing G seventh pulls back to the C major of the first bar, which carries the ear over the
// loop point.
const std::vector<Chord> kMenuChords = {
    Major("C3"), Minor("A2"), Major("F3"),        Major("G3"),
    Major("C3"), Minor("A2"), Minor("D3"),        Major("G3"),
    Major("F3"), Major("G3"), Minor("E3"),        Minor("A2"),
    Major("F3"), Major("G3"), MinorSeventh("D3"), Seventh("G3"),
};

// In eighth notes, eight to a bar.
const char* const kMenuMelody =
    "E5 G5 C6:2 B5 G5 E5 G5 | A5:3 G5 E5:2 C5:2 | F5 A5 C6:2 A5 F5 A5 G5 | G5:3 F5 E5 D5 B4:2 |"
    "E5 G5 C6:2 B5 G5 E5 G5 | A5:2 C6 B5 A5 G5 E5:2 | F5 E5 D5 F5 A5:2 G5 F5 | D5 E5 F5 D5 B4:2 G4:2 |"
    "A5:2 A5 G5 F5:2 C5:2 | B4 D5 G5:2 F5 E5 D5:2 | G5:2 G5 F5 E5:2 B4:2 | C5 E5 A5:3 G5 E5:2 |"
    "F5 A5 C6 A5 F5:2 A5 C6 | B5:2 A5 G5 D5:2 G5:2 | A5 G5 F5 E5 D5:2 F5:2 | G4 B4 D5 F5 G5:2 F5 D5";

void MenuDrums(Sequencer& seq) {
  const long bars = kMenuBars;
  // Kick and snare stop one bar early because the last bar, from step 15 * 16 = 240, has its own
  // busier pattern; running both would double the hits.
  seq.Drums(Drum::kKick, "X.....x.x.......", 0, bars - 1, 0.9f, 0);
  seq.Drums(Drum::kKick, "X.....x.x...x.x.", (bars - 1) * kBar, 1, 0.9f, 0);
  seq.Drums(Drum::kSnare, "....x.......x...", 0, bars - 1, 0.55f, 0.05f, 0.2f);
  seq.Drums(Drum::kSnare, "....x.......x.oo", (bars - 1) * kBar, 1, 0.55f, 0.05f, 0.2f);
  seq.Drums(Drum::kClosedHat, "x.o.x.o.x.o.x.o.", 0, bars, 0.45f, 0.3f);
  seq.Drums(Drum::kShaker, "oxoxoxoxoxoxoxox", 0, bars, 0.22f, -0.4f);
}

}  // namespace

Stereo MenuTheme() {
  Piece piece(kMenuBpm, 4, kMenuBars * kBar, true);
  Sequencer& seq = piece.seq;
  seq.Melody(MakeVoice(LeadSquare(), 0.42f, 0.0f, 0.85f, 0.25f), kMenuMelody, 0, 2);
  // The same melody again, raised twelve semitones, so an edit to the tune changes both voices.
  seq.Melody(MakeVoice(Glockenspiel(), 0.12f, 0.35f, 0.5f, 0.35f), kMenuMelody, 0, 2, 12);
  BassLine(seq, MakeVoice(Bass(), 0.45f, 0, 0.8f, 0.05f), kMenuChords, 0, kBar, "R-.R..F-R-.R.-O-", 36);
  ChordPart(seq, MakeVoice(Pad(), 0.1f, -0.2f, 0.95f, 0.3f), kMenuChords, 0, kBar, "x---------------", 62);
  Arpeggio(seq, MakeVoice(Pluck(), 0.16f, -0.45f, 0.6f, 0.3f), kMenuChords, 0, kBar, "0.1.2.1.0.1.2.3.", 67);
  MenuDrums(seq);
  return Master(piece, 0.6f, 0.25f);
}

}  // namespace synth
