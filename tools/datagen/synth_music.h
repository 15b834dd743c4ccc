// Composing with the synthesiser: a piece on its step grid, the instruments of
// our little band, parts generated from chord progressions, and every tune of
// the game (the four music tracks and the three movies' scores).
#pragma once
#include <string>
#include <vector>

#include "tools/datagen/synth.h"

namespace synth {

// Music peaks at -10 dBFS, leaving room for the effects on top of it.
constexpr float kMusicPeakDb = -10.0f;

// A piece being composed: its dry mix and reverb send on one step grid. A loop
// is exactly `steps` long and wraps its tails; a one-shot gets `tailSteps` more
// for its last notes to ring out.
struct Piece {
  Piece(double bpm, int stepsPerBeat, long steps, bool loop, long tailSteps = 0);
  Piece(const Piece&) = delete;
  Piece& operator=(const Piece&) = delete;
  long stepFrames;
  Stereo dry, send;
  Sequencer seq;
};

// Adds the room, sets the level and, for a loop, moves its start onto a quiet
// frame; a one-shot fades its last moment to silence.
Stereo Master(Piece& piece, float roomSize, float wet);

// ---- The band ---------------------------------------------------------------
Instrument LeadSquare();   // a soft chip lead with vibrato
Instrument Pluck();        // a filtered saw that snaps shut, for arpeggios
Instrument Bass();         // a round synth bass
Instrument Pad();          // two detuned saws, slow and warm
Instrument ElectricPiano();
Instrument Brass();        // a bright blat that opens on each note
Instrument Strings();
Instrument Glockenspiel();
Instrument Flute();

Voice MakeVoice(const Instrument& inst, float volume, float pan, float gate, float reverbSend);

// ---- Parts from chords ------------------------------------------------------
// Each takes one chord per `stepsPerChord` steps from step `at`, and a rhythm
// that is repeated over every chord (one character per step, '-' holds the
// note before it, '.' is silence).

// 'R' root, 'F' fifth, 'O' octave above, 'T' third; pitched around `octaveRoot`
// (the MIDI note the roots are placed at or just above).
void BassLine(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
              long stepsPerChord, const std::string& rhythm, int octaveRoot);
// 'x' the whole chord, voiced close around `centre` so the hands hardly move.
void ChordPart(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
               long stepsPerChord, const std::string& rhythm, int centre);
// '0' to '7' the chord's notes from the lowest up (past the last, an octave higher).
void Arpeggio(Sequencer& seq, const Voice& voice, const std::vector<Chord>& chords, long at,
              long stepsPerChord, const std::string& pattern, int centre);

// ---- The tunes ---------------------------------------------------------------
Stereo MenuTheme();       // the title and options loop
Stereo StageTheme();      // the lively match loop
Stereo CreditTheme();     // the calm credits loop
Stereo StartEffect();     // the VS intro's build-up, about six seconds
Stereo LogoJingle();      // the logo movie's bouncing-ball jingle
Stereo EndingTheme();     // the ending's cheerful fanfare
Stereo TrueEndingTheme(); // the grander fanfare after the hardest level

}  // namespace synth
