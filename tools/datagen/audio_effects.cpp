// The game's ten sound effects, synthesised and written as mono 16-bit WAV
// files under dat/se/.
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "tools/datagen/datagen.h"
#include "tools/datagen/synth.h"
#include "tools/datagen/synth_io.h"

namespace {

using namespace synth;

// Effects peak at -6 dBFS so music (at -10) and a few effects together stay clear.
constexpr float kEffectPeakDb = -6.0f;
constexpr long kEndFadeFrames = kSampleRate / 100;  // 10 ms: every effect ends in silence

long Frames(float seconds) { return std::lround(seconds * kSampleRate); }

Instrument Tone(Wave wave, float attack, float decay, float sustain, float release) {
  Instrument inst;
  inst.wave = wave;
  inst.env = {attack, decay, sustain, release};
  return inst;
}

void PlayTone(Stereo& out, const Instrument& inst, float startSec, float heldSec, float pitch, float velocity) {
  RenderNote(Bus{out}, inst, Note{Frames(startSec), Frames(heldSec), pitch, velocity}, 0);
}

// Noise through a band-pass whose centre sweeps from fromHz to toHz: air rushing past.
void Whoosh(Stereo& out, float startSec, float seconds, float fromHz, float toHz, float level, uint32_t seed) {
  Noise noise(seed);
  Svf band;
  const long n = Frames(seconds), at = Frames(startSec);
  for (long i = 0; i < n; ++i) {
    float x = static_cast<float>(i) / n;
    if ((i & 15) == 0) band.Set(fromHz * std::pow(toHz / fromHz, x), 0.6f);
    band.Run(noise.Next());
    float env = std::sin(static_cast<float>(kPi) * x) * (0.3f + 0.7f * x);
    out.Add(at + i, band.band * level * env, band.band * level * env);
  }
}

// A referee's pea whistle: a bright tone that the rattling pea trills.
Stereo StartWhistle() {
  Stereo out(Frames(0.62f), false);
  Noise breath(7);
  Svf breathBand;
  breathBand.Set(3000, 0.5f);
  double phase = 0;
  const long n = Frames(0.56f);
  for (long i = 0; i < n; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float trill = static_cast<float>(std::sin(2.0 * kPi * 31.0 * t));
    float hz = 2950.0f + 70.0f * trill;
    float env = std::min(1.0f, t / 0.015f) * std::min(1.0f, (0.56f - t) / 0.08f);
    float tone = static_cast<float>(std::sin(2.0 * kPi * phase) + 0.18 * std::sin(4.0 * kPi * phase));
    breathBand.Run(breath.Next());
    float v = env * ((0.75f + 0.25f * trill) * tone + 0.25f * breathBand.band);
    out.Add(i, v, v);
    phase = std::fmod(phase + hz / kSampleRate, 1.0);
  }
  return out;
}

// A palm against the ball: a short thump with a slap on top.
Stereo HitEffect() {
  Stereo out(Frames(0.2f), false);
  RenderHit(Bus{out}, HitShape{0.18f, 260, 130, 0.02f, 0.9f, 0.05f, 0.55f, 0.018f, 700, 5000}, 0, 1.0f, 0, 11);
  PlayTone(out, Tone(Wave::kSine, 0.001f, 0.04f, 0, 0.02f), 0, 0.03f, 79, 0.25f);
  return out;
}

// A springy rising "whoop" as the player leaves the floor.
Stereo JumpEffect() {
  Stereo out(Frames(0.26f), false);
  Instrument inst = Tone(Wave::kTriangle, 0.003f, 0.2f, 0.2f, 0.07f);
  inst.wave2 = Wave::kPulse;
  inst.mix2 = 0.35f;
  inst.cutoff = 3500;
  inst.pitchDrop = -15;
  inst.pitchDropTime = 0.045f;
  PlayTone(out, inst, 0, 0.15f, 81, 1.0f);
  return out;
}

// The smash: a hard crack, a deep thump and a falling zap.
Stereo AttackEffect() {
  Stereo out(Frames(0.5f), false);
  RenderHit(Bus{out}, HitShape{0.3f, 180, 55, 0.03f, 1.0f, 0.09f, 0.8f, 0.035f, 900, 9000}, 0, 1.0f, 0, 21);
  Instrument zap = Tone(Wave::kSaw, 0.002f, 0.25f, 0, 0.08f);
  zap.cutoff = 1800;
  zap.cutoffEnv = 5000;
  zap.cutoffDecay = 0.08f;
  zap.pitchDrop = 24;
  zap.pitchDropTime = 0.07f;
  PlayTone(out, zap, 0.01f, 0.2f, 57, 0.55f);
  Whoosh(out, 0.0f, 0.35f, 5000, 900, 0.5f, 22);
  return out;
}

// The ball lands: a thud and two smaller bounces, each closer after the last.
Stereo MissEffect() {
  Stereo out(Frames(0.55f), false);
  const HitShape thud{0.25f, 120, 58, 0.03f, 1.0f, 0.09f, 0.5f, 0.03f, 120, 1800};
  RenderHit(Bus{out}, thud, 0, 1.0f, 0, 31);
  RenderHit(Bus{out}, thud, Frames(0.19f), 0.42f, 0, 32);
  RenderHit(Bus{out}, thud, Frames(0.31f), 0.18f, 0, 33);
  return out;
}

// A short bright blip for a cursor step.
Stereo SelectEffect() {
  Stereo out(Frames(0.1f), false);
  Instrument inst = Tone(Wave::kSquare, 0.001f, 0.05f, 0.0f, 0.02f);
  inst.cutoff = 5000;
  inst.wave2 = Wave::kSine;
  inst.mix2 = 0.6f;
  inst.detune2 = 12;
  PlayTone(out, inst, 0, 0.05f, 88, 0.8f);
  return out;
}

Instrument Chime() {
  Instrument inst = Tone(Wave::kTriangle, 0.002f, 0.3f, 0.0f, 0.08f);
  inst.bell = 0.45f;
  inst.bellDecay = 0.12f;
  return inst;
}

// Two rising chimes: yes.
Stereo OkEffect() {
  Stereo out(Frames(0.38f), false);
  PlayTone(out, Chime(), 0, 0.08f, 84, 0.8f);
  PlayTone(out, Chime(), 0.075f, 0.2f, 91, 1.0f);
  return out;
}

// Two falling, softer notes: back.
Stereo CancelEffect() {
  Stereo out(Frames(0.28f), false);
  Instrument inst = Tone(Wave::kSquare, 0.002f, 0.12f, 0.2f, 0.05f);
  inst.cutoff = 2200;
  PlayTone(out, inst, 0, 0.06f, 79, 0.8f);
  PlayTone(out, inst, 0.07f, 0.12f, 72, 0.8f);
  return out;
}

// A little three-note bell arpeggio that rings as play stops.
Stereo PauseEffect() {
  Stereo out(Frames(0.55f), false);
  PlayTone(out, Chime(), 0, 0.05f, 79, 0.7f);
  PlayTone(out, Chime(), 0.06f, 0.05f, 84, 0.8f);
  PlayTone(out, Chime(), 0.12f, 0.3f, 88, 1.0f);
  return out;
}

// The VS mark spinning in (a rising whoosh) and landing with a boom.
Stereo VsEffect() {
  Stereo out(Frames(1.1f), false);
  Whoosh(out, 0, 0.36f, 400, 4500, 1.2f, 41);
  const long impact = Frames(0.33f);
  RenderDrum(Bus{out}, Drum::kTimpani, impact, 1.0f, 0, 42);
  RenderDrum(Bus{out}, Drum::kCrash, impact, 0.35f, 0, 43);
  RenderHit(Bus{out}, HitShape{0.6f, 90, 40, 0.06f, 1.0f, 0.2f, 0.3f, 0.02f, 0, 2000}, impact, 1.0f, 0, 44);
  return out;
}

struct Effect {
  const char* file;
  std::function<Stereo()> make;
};

void WriteEffect(const std::string& folder, const Effect& effect) {
  Stereo sound = effect.make();
  NormalisePeak(sound, kEffectPeakDb);
  FadeOutEnd(sound, kEndFadeFrames);
  WriteWav(folder + "/" + effect.file, ToPcm16(sound, 1), 1);
}

}  // namespace

void GenerateSounds(const std::string& datDir) {
  const std::string folder = datDir + "/se";
  MakeFolders(folder);
  const std::vector<Effect> effects = {
      {"start.wav", StartWhistle},   {"hit.wav", HitEffect},       {"jump.wav", JumpEffect},
      {"attack.wav", AttackEffect},  {"miss.wav", MissEffect},     {"select.wav", SelectEffect},
      {"ok.wav", OkEffect},          {"cancel.wav", CancelEffect}, {"pause.wav", PauseEffect},
      {"vs.wav", VsEffect},
  };
  std::vector<std::function<void()>> jobs;
  for (const Effect& e : effects) jobs.push_back([&folder, &e] { WriteEffect(folder, e); });
  RunInParallel(jobs);
}
