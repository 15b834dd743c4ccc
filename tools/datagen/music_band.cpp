// The band every tune is played by: the piece and its mastering, the
// instrument presets, and the bass, chord and arpeggio parts built from chords.
#include <algorithm>
#include <cmath>

#include "tools/datagen/synth_music.h"

namespace synth {

// Supplies the shared path from notes to finished sound. A tune builds a Piece, whose sequencer
// works on a dry buffer and a reverb send of equal length, plays its parts through voices made
// from the presets, and calls Master last. The chord-based parts turn one rhythm string per chord
// into sequencer calls, with WalkRhythm finding the notes and each part choosing the pitches.
// Piece's members are initialised from one another, so its declaration must keep stepFrames before
// dry, dry before send and both before seq. The tail lengthens one-shot pieces only; a loop
// ignores it.
Piece::Piece(double bpm, int stepsPerBeat, long steps, bool loop, long tailSteps)
    : stepFrames(StepFrames(bpm, stepsPerBeat)),
      dry((steps + (loop ? 0 : tailSteps)) * stepFrames, loop),
      send(dry.Frames(), loop),
      seq(dry, send, stepFrames) {}

// A loop's start may move back by up to this much to find a quiet frame.
constexpr long kLoopSeamSearchFrames = kSampleRate * 6 / 1000;
// Three tenths of a second. The multiplication comes first because 3 / 10 on its own is zero in
// integers.
constexpr long kOneShotFadeFrames = kSampleRate * 3 / 10;

// Works on the piece in place, so it belongs after the last note and runs once per piece: a second
// call would add reverb to sound that already has it.
Stereo Master(Piece& piece, float roomSize, float wet) {
  AddReverb(piece.dry, piece.send, roomSize, 0.5f, wet);
  // Levels are set after the reverb, so the peak that is measured includes it.
  NormalisePeak(piece.dry, kMusicPeakDb);
  // Fading a loop would leave a dip at each repeat, so a loop only has its start moved, while a
  // one-shot fades out.
  if (piece.dry.loop)
    RotateToQuietStart(piece.dry, kLoopSeamSearchFrames);
  else
    FadeOutEnd(piece.dry, kOneShotFadeFrames);
  return piece.dry;
}

// Sets only the wave and envelope. Whatever a preset doesn't assign afterwards keeps Instrument's
// own defaults.
static Instrument Make(Wave wave, Adsr env) {
  Instrument inst;
  inst.wave = wave;
  inst.env = env;
  return inst;
}

Instrument LeadSquare() {
  Instrument i = Make(Wave::kPulse, {0.006f, 0.35f, 0.55f, 0.12f});
  i.wave2 = Wave::kSquare;
  i.mix2 = 0.4f;
  i.detune2 = 0.08f;
  i.cutoff = 2600;
  i.cutoffEnv = 2500;
  i.cutoffDecay = 0.12f;
  i.vibratoHz = 5.5f;
  i.vibratoDepth = 0.12f;
  return i;
}

Instrument Pluck() {
  // With a sustain of zero the note dies away even when the rhythm holds it.
  Instrument i = Make(Wave::kSaw, {0.002f, 0.28f, 0.0f, 0.12f});
  i.cutoff = 900;
  i.cutoffEnv = 3500;
  i.cutoffDecay = 0.09f;
  return i;
}

Instrument Bass() {
  Instrument i = Make(Wave::kSaw, {0.004f, 0.25f, 0.65f, 0.06f});
  i.wave2 = Wave::kSquare;
  i.mix2 = 0.6f;
  i.detune2 = -12;
  i.cutoff = 520;
  i.cutoffEnv = 1100;
  i.cutoffDecay = 0.08f;
  i.resonance = 0.3f;
  return i;
}

Instrument Pad() {
  Instrument i = Make(Wave::kSaw, {0.09f, 0.6f, 0.75f, 0.45f});
  i.wave2 = Wave::kSaw;
  i.mix2 = 0.9f;
  i.detune2 = 0.13f;
  i.cutoff = 1500;
  i.resonance = 0.1f;
  return i;
}

Instrument ElectricPiano() {
  Instrument i = Make(Wave::kSine, {0.003f, 1.4f, 0.25f, 0.35f});
  i.wave2 = Wave::kTriangle;
  i.mix2 = 0.25f;
  i.detune2 = 12;
  i.bell = 0.5f;
  i.bellDecay = 0.35f;
  return i;
}

Instrument Brass() {
  Instrument i = Make(Wave::kSaw, {0.025f, 0.3f, 0.8f, 0.15f});
  i.wave2 = Wave::kSaw;
  i.mix2 = 0.8f;
  i.detune2 = 0.07f;
  i.cutoff = 900;
  i.cutoffEnv = 2800;
  i.cutoffDecay = 0.16f;
  i.vibratoHz = 5.0f;
  i.vibratoDepth = 0.08f;
  i.vibratoDelay = 0.25f;
  return i;
}

Instrument Strings() {
  Instrument i = Make(Wave::kSaw, {0.16f, 0.5f, 0.85f, 0.5f});
  i.wave2 = Wave::kSaw;
  i.mix2 = 1.0f;
  i.detune2 = 0.1f;
  i.cutoff = 2400;
  i.vibratoHz = 5.2f;
  i.vibratoDepth = 0.06f;
  return i;
}

Instrument Glockenspiel() {
  Instrument i = Make(Wave::kSine, {0.001f, 0.9f, 0.0f, 0.3f});
  i.bell = 0.7f;
  i.bellDecay = 0.25f;
  return i;
}

Instrument Flute() {
  Instrument i = Make(Wave::kTriangle, {0.035f, 0.4f, 0.8f, 0.18f});
  i.wave2 = Wave::kSine;
  i.mix2 = 0.35f;
  i.detune2 = 12;
  i.cutoff = 3200;
  i.vibratoHz = 5.0f;
  i.vibratoDepth = 0.14f;
  i.vibratoDelay = 0.2f;
  return i;
}

Voice MakeVoice(const Instrument& inst, float volume, float pan, float gate, float reverbSend) {
  Voice v;
  v.inst = inst;
  v.volume = volume;
  v.pan = pan;
  v.gate = gate;
  v.reverbSend = reverbSend;
  return v;
}

namespace {

// Places a pitch class (0 to 11 above C) within six semitones of centre.
int Near(int pitch, int centre) {
  // The result runs from centre - 6 to centre + 5. The second % 12 is needed because C++
  // remainders can be negative: pitch 48 with centre 60 gives -6, then 6, then 60. Pitch 66 is
  // exactly six above and comes out as 54.
  int p = centre - 6 + ((pitch - (centre - 6)) % 12 + 12) % 12;
  return p;
}

std::vector<int> CloseVoicing(const Chord& chord, int centre) {
  int root = static_cast<int>(ParsePitch(chord.root));
  std::vector<int> notes;
  // Each chord tone is folded on its own, so inversions arise by themselves and successive chords
  // stay in one register. Root 53 with intervals 0, 4, 7 and centre 60 gives 65, 57, 60, sorted to
  // 57, 60, 65.
  for (int iv : chord.intervals) notes.push_back(Near(root + iv, centre));
  std::sort(notes.begin(), notes.end());
  return notes;
}

// Walks a rhythm over one chord: calls play(symbol, step, length) per struck step.
template <typename PlayFn>
void WalkRhythm(const std::string& rhythm, long at, PlayFn play) {
  for (size_t i = 0; i < rhythm.size(); ++i) {
    char c = rhythm[i];
    // Dashes already counted in a note's length are met again here and skipped. A dash with no
    // note before it is therefore silent, and a note can't be held over into the next chord's
    // pass.
    if (c == '-' || c == '.') continue;
    size_t end = i + 1;
    while (end < rhythm.size() && rhythm[end] == '-') ++end;
    // "x--.x" from step 16 calls play with step 16, length 3, then step 20, length 1.
    play(c, at + static_cast<long>(i), static_cast<long>(end - i));
  }
}

}  // namespace

void BassLine(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
              long stepsPerChord, const std::string& rhythm, int octaveRoot) {
  for (size_t k = 0; k < chords.size(); ++k) {
    const Chord& chord = chords[k];
    int root = static_cast<int>(ParsePitch(chord.root));
    // Moves the root into the octave starting at octaveRoot: with 36, a root of 53 becomes 41.
    root = octaveRoot + ((root - octaveRoot) % 12 + 12) % 12;
    int third = chord.intervals.size() > 1 ? chord.intervals[1] : 4;
    WalkRhythm(rhythm, at + static_cast<long>(k) * stepsPerChord, [&](char c, long step, long len) {
      // Symbols not listed below, R among them, play the root; only R gets the accent.
      int pitch = root;
      if (c == 'F') pitch = root + 7;
      if (c == 'O') pitch = root + 12;
      if (c == 'T') pitch = root + third;
      if (c == 'L') pitch = root - 5;  // the fifth below, for a walking lead-in
      seq.Play(voice, static_cast<float>(pitch), step, len, c == 'R' ? 0.9f : 0.75f);
    });
  }
}

void ChordPart(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
               long stepsPerChord, const std::string& rhythm, int centre) {
  for (size_t k = 0; k < chords.size(); ++k) {
    std::vector<int> notes = CloseVoicing(chords[k], centre);
    WalkRhythm(rhythm, at + static_cast<long>(k) * stepsPerChord, [&](char c, long step, long len) {
      float velocity = c == 'X' ? 0.9f : 0.7f;
      for (int n : notes) seq.Play(voice, static_cast<float>(n), step, len, velocity);
    });
  }
}

void Arpeggio(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
              long stepsPerChord, const std::string& pattern, int centre) {
  for (size_t k = 0; k < chords.size(); ++k) {
    std::vector<int> notes = CloseVoicing(chords[k], centre);
    const int count = static_cast<int>(notes.size());
    WalkRhythm(pattern, at + static_cast<long>(k) * stepsPerChord, [&](char c, long step, long len) {
      int index = c - '0';
      if (index < 0 || index > 9) return;
      // Digits past the last chord note carry on an octave higher: with three notes, 4 plays
      // notes[1] + 12.
      int pitch = notes[index % count] + 12 * (index / count);
      seq.Play(voice, static_cast<float>(pitch), step, len, 0.7f);
    });
  }
}

}  // namespace synth
