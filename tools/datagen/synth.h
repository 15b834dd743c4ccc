// The small synthesiser behind the game's effects, music and movie sound:
// oscillators, envelopes, filters, noise drums, a reverb and a note sequencer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace synth {

constexpr int kSampleRate = 44100;
constexpr double kPi = 3.14159265358979323846;

// ---- Building blocks ----------------------------------------------------------

// Deterministic white noise (xorshift32): the same seed gives the same hiss.
struct Noise {
  explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
  float Next();  // -1 to 1
  uint32_t state;
};

enum class Wave { kSine, kTriangle, kSaw, kSquare, kPulse };

// One band-limited oscillator sample at phase (0 to 1) advancing by step per sample.
float Oscillate(Wave wave, double phase, double step);

struct Adsr {
  float attack = 0.005f;   // seconds
  float decay = 0.1f;      // seconds
  float sustain = 0.7f;    // level 0 to 1
  float release = 0.1f;    // seconds
};
// Envelope level t seconds into a note whose key is held for `held` seconds.
float EnvelopeAt(const Adsr& env, float t, float held);

// A zero-delay-feedback state-variable filter (low, band and high outputs).
struct Svf {
  void Set(float cutoffHz, float resonance);  // resonance 0 (soft) to ~0.95
  void Run(float in);
  float g = 0, k = 2, a1 = 0, a2 = 0, a3 = 0;
  float ic1 = 0, ic2 = 0;
  float low = 0, band = 0, high = 0;
};

float MidiToHz(float note);

// ---- Buffers ------------------------------------------------------------------

// Stereo float samples. A looped buffer wraps whatever is written past its end
// back to its start, so a tail that rings over the loop point joins the beginning.
struct Stereo {
  Stereo(size_t frames, bool looped) : left(frames), right(frames), loop(looped) {}
  void Add(long frame, float l, float r);
  size_t Frames() const { return left.size(); }
  std::vector<float> left, right;
  bool loop;
};

// Mixes src into dst at gain, frame for frame.
void MixInto(Stereo& dst, const Stereo& src, float gain);
// A small room reverb of dst's send buffer added into dst; circular for loops.
void AddReverb(Stereo& dst, const Stereo& send, float roomSize, float damping, float wet);
// A feedback echo of send added into dst (delay in frames).
void AddEcho(Stereo& dst, const Stereo& send, long delayFrames, float feedback, float wet);
// Scales the buffer so its loudest sample peaks at peakDb dBFS.
void NormalisePeak(Stereo& buf, float peakDb);
// Fades the last `frames` frames to silence (for one-shot sounds).
void FadeOutEnd(Stereo& buf, long frames);
// Rotates a loop so it starts at its quietest frame within `searchFrames` before
// its bar start: the loop point then sits at a near-zero crossing.
void RotateToQuietStart(Stereo& buf, long searchFrames);
// Interleaved 16-bit samples (channels 1: the left side only, or 2).
std::vector<int16_t> ToPcm16(const Stereo& buf, int channels);

// ---- Instruments ----------------------------------------------------------------

struct Instrument {
  Wave wave = Wave::kSine;
  Wave wave2 = Wave::kSine;     // second oscillator, mixed in at mix2
  float mix2 = 0;
  float detune2 = 0;            // semitones off the first oscillator
  float pulseWidth = 0.25f;     // for Wave::kPulse
  Adsr env;
  float cutoff = 0;             // low-pass cutoff in Hz, 0 for none
  float cutoffEnv = 0;          // extra cutoff at the note's start, in Hz
  float cutoffDecay = 0.2f;     // seconds for that extra to fall away
  float resonance = 0.2f;
  float vibratoHz = 0;
  float vibratoDepth = 0;       // semitones
  float vibratoDelay = 0.15f;   // seconds before the vibrato sets in
  float pitchDrop = 0;          // semitones the note starts above its pitch
  float pitchDropTime = 0.02f;  // seconds to glide down
  float bell = 0;               // level of an inharmonic partial (3.5x) for a bell-like ring
  float bellDecay = 0.3f;
  float gain = 1;
};

struct Note {
  long start;    // frame
  long held;     // frames the key is held
  float pitch;   // MIDI note number
  float velocity;
};

// Where a sound goes: the dry mix, and a share of it into the reverb's send.
struct Bus {
  Stereo& out;
  Stereo* send = nullptr;
  float sendGain = 0;
};

// Renders one note (panned -1 left to +1 right).
void RenderNote(const Bus& bus, const Instrument& inst, const Note& note, float pan);

// ---- Drums ---------------------------------------------------------------------

// How one struck sound is made: a tone that glides from toneStart to toneEnd Hz
// and a band of noise, each with its own level and decay, all in seconds.
struct HitShape {
  float length;
  float toneStart, toneEnd, toneGlide, toneLevel, toneDecay;
  float noiseLevel, noiseDecay;
  float noiseLow, noiseHigh;  // band of the noise in Hz (0 = open)
  float attack = 0.0008f;
  float overtone = 0;         // level of a second tone at 1.5x, for drums with a body
  bool clap = false;          // noise in three quick bursts before its tail
};
void RenderHit(const Bus& bus, const HitShape& shape, long at, float velocity, float pan, uint32_t seed);

enum class Drum { kKick, kSnare, kClosedHat, kOpenHat, kClap, kCrash, kTomLow, kTomHigh, kShaker, kRim, kTimpani };
// Renders one drum hit at frame `at`; `seed` makes each hit's noise its own.
void RenderDrum(const Bus& bus, Drum drum, long at, float velocity, float pan, uint32_t seed);

// ---- The note-sequence format ---------------------------------------------------
//
// A melody is a string of tokens separated by spaces; '|' marks bars and is
// ignored. A token is a pitch, a chord of pitches joined by '+', or '-' for a
// rest, optionally followed by ':' and its length in units (default 1), and by
// '!' for an accent or '?' for a soft note. Pitches are note names with an
// optional '#' or 'b' and an octave: "C4" is middle C, "F#3", "Bb5".
//   "E5 G5 C6:2 | A5:3! G5? -:2 C4+E4+G4:4"
// A drum grid is one character per step: 'x' a hit, 'X' an accent, 'o' a soft
// hit, '.' nothing; '|' is ignored.

struct Voice {
  Instrument inst;
  float volume = 1;
  float pan = 0;
  float gate = 0.9f;     // part of each token's length that the key is held
  float reverbSend = 0.2f;
};

struct Sequencer {
  Sequencer(Stereo& out, Stereo& send, long stepFrames) : out(out), send(send), stepFrames(stepFrames) {}
  // Plays a melody string from step `at`, each unit lasting `unitSteps` steps;
  // returns the step after its last token.
  long Melody(const Voice& voice, const std::string& text, long at, long unitSteps, int transpose = 0);
  // Plays a drum grid from step `at`, repeated `times` times.
  long Drums(Drum drum, const std::string& grid, long at, int times, float volume, float pan,
             float reverbSend = 0.1f);
  // One note by pitch, at step `at` for `steps` steps.
  void Play(const Voice& voice, float pitch, long at, long steps, float velocity);
  Stereo& out;
  Stereo& send;
  long stepFrames;
  uint32_t drumSeed = 1;
};

float ParsePitch(const std::string& name);  // MIDI number; throws on a malformed name

// Chord symbols for generated parts: root pitch plus intervals.
struct Chord {
  std::string root;             // e.g. "C3"
  std::vector<int> intervals;   // semitones above the root, root included as 0
};
Chord Major(const std::string& root);
Chord Minor(const std::string& root);
Chord Seventh(const std::string& root);       // dominant seventh
Chord MinorSeventh(const std::string& root);

// Frames in one step of `stepsPerBeat` steps per beat at bpm, rounded so the bar
// grid stays on whole frames.
long StepFrames(double bpm, int stepsPerBeat);

}  // namespace synth
