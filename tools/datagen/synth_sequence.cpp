// The note-sequence format: melody strings and drum grids played onto the step
// grid of a piece, and the chord shapes that generated parts are built from.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "tools/datagen/synth.h"

namespace synth {

// Counts semitones from C within the octave, so "C#4" gives 12 * (4 + 1) + 1 = 61 and "Cb4" gives
// 59, the same as "B3". A name without an octave throws.
float ParsePitch(const std::string& name) {
  static const int kLetterSemitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) throw std::invalid_argument("bad pitch: " + name);
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') throw std::invalid_argument("bad pitch: " + name);
  int semis = kLetterSemitones[letter - 'A'];
  size_t i = 1;
  // Only a lower-case 'b' after the letter is a flat, so "bb3" reads as B flat, 58.
  if (name[i] == '#') semis += 1, ++i;
  else if (name[i] == 'b') semis -= 1, ++i;
  if (i >= name.size()) throw std::invalid_argument("bad pitch: " + name);
  int octave = std::stoi(name.substr(i));
  return static_cast<float>(12 * (octave + 1) + semis);
}

namespace {

struct Token {
  std::vector<float> pitches;  // empty for a rest
  long units = 1;
  float velocity = 0.8f;
};

// Peels the text from its end: loudness marks, then the length after ':', then pitches split at
// '+'. "C4+E4:2!" becomes pitches 60 and 64, 2 units, velocity 1.0. Of several marks the leftmost
// wins, being stripped last.
Token ParseToken(std::string text) {
  Token token;
  while (!text.empty() && (text.back() == '!' || text.back() == '?')) {
    token.velocity = text.back() == '!' ? 1.0f : 0.55f;
    text.pop_back();
  }
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    token.units = std::stol(text.substr(colon + 1));
    text = text.substr(0, colon);
  }
  // A rest keeps its units, so Melody still moves on by its length.
  if (text == "-") return token;
  std::stringstream parts(text);
  std::string pitch;
  while (std::getline(parts, pitch, '+')) token.pitches.push_back(ParsePitch(pitch));
  return token;
}

float GridVelocity(char c) {
  switch (c) {
    case 'X': return 1.0f;
    case 'x': return 0.78f;
    case 'o': return 0.45f;
    default: return 0.0f;
  }
}

}  // namespace

void Sequencer::Play(const Voice& voice, float pitch, long at, long steps, float velocity) {
  Note note;
  note.start = at * stepFrames;
  // The gate changes only how long the note is held, not where the next one starts; a tiny gate
  // still leaves one frame.
  note.held = std::max(1L, static_cast<long>(std::lround(steps * stepFrames * voice.gate)));
  note.pitch = pitch;
  note.velocity = velocity * voice.volume;
  RenderNote(Bus{out, &send, voice.reverbSend}, voice.inst, note, voice.pan);
}

// Returns the step just after the last token, so a following phrase can start there. Bar lines
// only separate words and take no time.
long Sequencer::Melody(const Voice& voice, const std::string& text, long at, long unitSteps, int transpose) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == '|') c = ' ';
  std::stringstream words(spaced);
  std::string word;
  while (words >> word) {
    Token token = ParseToken(word);
    for (float p : token.pitches) Play(voice, p + transpose, at, token.units * unitSteps, token.velocity);
    // Advances once per token, after its pitches, so a chord's notes start together.
    at += token.units * unitSteps;
  }
  return at;
}

long Sequencer::Drums(Drum drum, const std::string& grid, long at, int times, float volume, float pan,
                      float reverbSend) {
  for (int rep = 0; rep < times; ++rep) {
    for (char c : grid) {
      if (c == '|' || c == ' ') continue;
      float v = GridVelocity(c);
      // The seed moves on only for hits that sound, so adding or removing one changes the seeds of
      // those after it.
      if (v > 0) RenderDrum(Bus{out, &send, reverbSend}, drum, at * stepFrames, v * volume, pan, drumSeed++);
      ++at;
    }
  }
  return at;
}

static Chord Shape(const std::string& root, std::vector<int> intervals) { return {root, std::move(intervals)}; }
Chord Major(const std::string& root) { return Shape(root, {0, 4, 7}); }
Chord Minor(const std::string& root) { return Shape(root, {0, 3, 7}); }
Chord Seventh(const std::string& root) { return Shape(root, {0, 4, 7, 10}); }
Chord MinorSeventh(const std::string& root) { return Shape(root, {0, 3, 7, 10}); }

// Rounding once to whole frames keeps all steps equally long, so parts placed by step number stay
// aligned.
long StepFrames(double bpm, int stepsPerBeat) {
  return std::lround(kSampleRate * 60.0 / bpm / stepsPerBeat);
}

}  // namespace synth
