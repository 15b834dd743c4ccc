// The movies' scores: the logo's bouncing-ball jingle, the ending's cheerful
// fanfare, and the true ending's grander one with timpani and strings.
#include "tools/datagen/synth_music.h"

namespace synth {

namespace {

// The logo is scored on the movie's own frame grid: one step a frame at 30 fps.
constexpr double kFrameGridBpm = 450;
// At 450 beats a minute and four steps a beat there are 30 steps a second, so 90 steps last three
// seconds.
constexpr long kLogoSteps = 90;

Instrument Bop() {
  Instrument i;
  i.wave = Wave::kTriangle;
  i.env = {0.002f, 0.12f, 0.0f, 0.05f};
  i.pitchDrop = 7;
  i.pitchDropTime = 0.03f;
  return i;
}

}  // namespace

// Since a step is a movie frame, the rests and lengths in these strings are frame counts. Retiming
// the movie means changing them here too.
Stereo LogoJingle() {
  Piece piece(kFrameGridBpm, 4, kLogoSteps, false);
  Sequencer& seq = piece.seq;
  // The ball's floor touches, each a note higher; the letters landing, up the scale.
  seq.Melody(MakeVoice(Bop(), 0.9f, -0.2f, 0.5f, 0.15f), "-:18 G4:18 C5:18 E5:12 G5:12", 0, 1);
  // After 20 frames of rest the seven notes start four frames apart, from frame 20 to frame 44.
  seq.Melody(MakeVoice(Glockenspiel(), 0.35f, 0.3f, 0.4f, 0.3f), "-:20 C6:4 D6:4 E6:4 F6:4 G6:4 A6:4 B6:4", 0, 1);
  // The chord starts at frame 58 and is written 18 frames long, to frame 76, which leaves 14
  // frames for it to ring out. The bass, the high bell, the crash and the kick share frame 58 and
  // must move with it.
  const char* tada = "-:58 C5+E5+G5+C6:18!";
  seq.Melody(MakeVoice(Brass(), 0.3f, 0.1f, 1.0f, 0.35f), tada, 0, 1);
  seq.Melody(MakeVoice(Strings(), 0.2f, -0.2f, 1.0f, 0.4f), tada, 0, 1);
  seq.Melody(MakeVoice(Glockenspiel(), 0.4f, 0.2f, 0.5f, 0.4f), "-:58 C7:10 G6:10", 0, 1);
  seq.Melody(MakeVoice(Bass(), 0.5f, 0, 1.0f, 0.05f), "-:58 C3:18", 0, 1);
  // One hit every six frames, the last at frame 48, so the shaker is silent before the chord at
  // 58.
  seq.Drums(Drum::kShaker, "x.....o.....x.....o.....x.....o.....x.....o.....x.....", 0, 1, 0.35f, 0.4f);
  seq.Drums(Drum::kCrash, "X", 58, 1, 0.4f, 0.2f, 0.3f);
  seq.Drums(Drum::kKick, "X", 58, 1, 0.7f, 0);
  return Master(piece, 0.6f, 0.25f);
}

namespace {

constexpr double kEndingBpm = 120;
constexpr long kEndingSteps = 80;  // five bars: ten seconds

// Ten chords of eight steps, half a bar each, fill the 80 steps. The doubled entries hold a
// harmony for a whole bar.
const std::vector<Chord> kEndingChords = {Major("C3"), Major("C3"), Major("F3"), Major("F3"), Major("G3"),
                                          Major("G3"), Minor("A2"), Seventh("G3"), Major("C3"), Major("C3")};
// In eighth notes.
const char* const kEndingMelody =
    "C5 E5 G5 C6:3 G5 E5 | F5 A5 C6 F6:3 C6 A5 | G5:2 A5 B5 D6:2 B5 G5 | C6:3 B5 A5 G5 F5 D5 | C6:8!";

void EndingDrums(Sequencer& seq) {
  seq.Drums(Drum::kKick, "X.......x.......", 0, 4, 0.8f, 0);
  seq.Drums(Drum::kSnare, "....x.......x...", 0, 3, 0.5f, 0.05f, 0.2f);
  // Step 48 opens the fourth bar, where this fill replaces the plain snare pattern that ran for
  // three bars.
  seq.Drums(Drum::kSnare, "....x.......xxXX", 48, 1, 0.5f, 0.05f, 0.2f);
  seq.Drums(Drum::kClosedHat, "x.x.x.x.x.x.x.x.", 0, 4, 0.4f, 0.3f);
  seq.Drums(Drum::kCrash, "X", 0, 1, 0.45f, -0.3f, 0.3f);
  // Step 64 opens the fifth bar, where the melody reaches its long last note. The repeating
  // patterns end there, leaving these single hits to mark the landing.
  seq.Drums(Drum::kCrash, "X", 64, 1, 0.6f, 0.3f, 0.3f);
  seq.Drums(Drum::kKick, "X", 64, 1, 0.9f, 0);
  seq.Drums(Drum::kTimpani, "X", 64, 1, 0.8f, -0.2f, 0.3f);
}

}  // namespace

Stereo EndingTheme() {
  Piece piece(kEndingBpm, 4, kEndingSteps, false);
  Sequencer& seq = piece.seq;
  seq.Melody(MakeVoice(Brass(), 0.35f, 0.1f, 0.9f, 0.3f), kEndingMelody, 0, 2);
  seq.Melody(MakeVoice(Glockenspiel(), 0.14f, 0.4f, 0.5f, 0.35f), kEndingMelody, 0, 2, 12);
  // The 8 is steps per chord, so each rhythm string here is eight characters, half a bar.
  BassLine(seq, MakeVoice(Bass(), 0.45f, 0, 0.8f, 0.05f), kEndingChords, 0, 8, "R---O-F-", 36);
  ChordPart(seq, MakeVoice(Strings(), 0.12f, -0.3f, 1.0f, 0.35f), kEndingChords, 0, 8, "x-------", 62);
  ChordPart(seq, MakeVoice(Pluck(), 0.12f, -0.45f, 0.5f, 0.3f), kEndingChords, 0, 8, "..x...x.", 67);
  EndingDrums(seq);
  return Master(piece, 0.65f, 0.28f);
}

namespace {

constexpr double kTrueEndingBpm = 100;
constexpr long kTrueEndingSteps = 80;  // five bars: twelve seconds

// One chord per half bar, as in the shorter ending: ten entries times eight steps make 80.
const std::vector<Chord> kTrueChords = {Major("D3"), Major("D3"), Major("G3"),         Major("A2"),
                                        Minor("B2"), Major("G3"), MinorSeventh("E3"),  Seventh("A2"),
                                        Major("D3"), Major("D3")};
const char* const kTrueMelody =
    "D5:2 F#5 A5 D6:3 C#6 | B5:2 A5 G5 A5:2 C#6 E6 | D6:2 C#6 B5 B5:2 A5 G5 | F#5:2 G5 A5 G5:2 E5 C#5 | D6:8!";

// A timpani roll that swells into the last chord.
void TimpaniRoll(Piece& piece, long fromStep, int hits) {
  for (int k = 0; k < hits; ++k) {
    // The division is by hits, not hits - 1, so sixteen hits rise from 0.25 to 0.8125 and stop
    // just short of 0.85.
    float swell = 0.25f + 0.6f * static_cast<float>(k) / hits;
    // Hits fall on half steps, finer than the whole steps the sequencer's calls take, so they are
    // rendered straight into the piece's two buffers. From step 56, hit 15 falls at (112 + 15) / 2
    // = step 63.5, just ahead of the chord at 64.
    RenderDrum(Bus{piece.dry, &piece.send, 0.3f}, Drum::kTimpani, (fromStep * 2 + k) * piece.stepFrames / 2,
               swell, -0.2f, 700 + k);
  }
}

void TrueEndingDrums(Sequencer& seq) {
  seq.Drums(Drum::kTimpani, "X.......X.......", 0, 4, 0.7f, -0.2f, 0.3f);
  seq.Drums(Drum::kKick, "X...x...X...x...", 0, 4, 0.6f, 0);
  seq.Drums(Drum::kSnare, "....x.......x...", 0, 3, 0.45f, 0.1f, 0.25f);
  seq.Drums(Drum::kSnare, "....x...xxxxXXXX", 48, 1, 0.45f, 0.1f, 0.25f);
  seq.Drums(Drum::kCrash, "X", 0, 1, 0.5f, -0.3f, 0.35f);
  // Step 32 is the start of the third bar, the middle of the piece.
  seq.Drums(Drum::kCrash, "X", 32, 1, 0.4f, 0.3f, 0.35f);
  seq.Drums(Drum::kCrash, "X", 64, 1, 0.65f, 0.0f, 0.35f);
  seq.Drums(Drum::kKick, "X", 64, 1, 0.9f, 0);
}

}  // namespace

Stereo TrueEndingTheme() {
  Piece piece(kTrueEndingBpm, 4, kTrueEndingSteps, false);
  Sequencer& seq = piece.seq;
  seq.Melody(MakeVoice(Brass(), 0.32f, 0.15f, 0.92f, 0.3f), kTrueMelody, 0, 2);
  // The brass doubles itself an octave down, more quietly and panned to the other side.
  seq.Melody(MakeVoice(Brass(), 0.18f, -0.15f, 0.92f, 0.3f), kTrueMelody, 0, 2, -12);
  seq.Melody(MakeVoice(Glockenspiel(), 0.12f, 0.45f, 0.5f, 0.4f), kTrueMelody, 0, 2, 12);
  BassLine(seq, MakeVoice(Bass(), 0.45f, 0, 0.9f, 0.05f), kTrueChords, 0, 8, "R-----O-", 38);
  ChordPart(seq, MakeVoice(Strings(), 0.15f, -0.35f, 1.0f, 0.4f), kTrueChords, 0, 8, "x-------", 62);
  ChordPart(seq, MakeVoice(Pad(), 0.07f, 0.35f, 1.0f, 0.4f), kTrueChords, 0, 8, "x-------", 55);
  // On three-note chords the 3 and 4 are the lowest and middle notes an octave up, so the figure
  // climbs past the chord and back; on a four-note chord, 3 is its top note.
  Arpeggio(seq, MakeVoice(Pluck(), 0.1f, 0.5f, 0.5f, 0.3f), kTrueChords, 0, 8, "01234321", 67);
  TrueEndingDrums(seq);
  // Sixteen half-step hits cover steps 56 to 64. The roll has to come before Master, which adds
  // the reverb from the send.
  TimpaniRoll(piece, 56, 16);
  return Master(piece, 0.8f, 0.32f);
}

}  // namespace synth
