// The synthesiser's voice: noise, band-limited oscillators, the envelope, the
// state-variable filter and the rendering of one note.
#include "tools/datagen/synth.h"

#include <algorithm>
#include <cmath>

namespace synth {

// Renders a note sample by sample: pitch from glide and vibrato, oscillators read at running
// phases, an optional low-pass, then envelope, velocity, gain and pan into the bus. RenderNote
// drives this chain and owns the phases and filter state, so notes share only the buffers they add
// into. A filter needs Set before its first Run, since with zero coefficients its low output stays
// silent. Noise stands apart from the notes: its shifts never turn a nonzero state into zero,
// which would stick there.
float Noise::Next() {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return static_cast<float>(state) / 2147483648.0f - 1.0f;
}

// Smooths the jump of a saw or square edge so the high notes do not alias.
static double PolyBlep(double t, double dt) {
  // With dt 0.01, phase 0.005 gives -0.25 and phase 0.995 gives 0.25; further than one step from
  // the wrap nothing is corrected.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

static double Pulse(double phase, double step, double width) {
  double v = phase < width ? 1.0 : -1.0;
  v += PolyBlep(phase, step);
  // The second edge lies at phase == width, so the phase is shifted to bring that edge to 0, where
  // PolyBlep expects it.
  v -= PolyBlep(std::fmod(phase + 1.0 - width, 1.0), step);
  return v - (2.0 * width - 1.0);  // a narrow pulse sits off centre: take its offset out
}

float Oscillate(Wave wave, double phase, double step) {
  switch (wave) {
    case Wave::kSine: return static_cast<float>(std::sin(2.0 * kPi * phase));
    case Wave::kTriangle: return static_cast<float>(4.0 * std::fabs(phase - 0.5) - 1.0);
    case Wave::kSaw: return static_cast<float>(2.0 * phase - 1.0 - PolyBlep(phase, step));
    case Wave::kSquare: return static_cast<float>(Pulse(phase, step, 0.5));
    case Wave::kPulse: return static_cast<float>(Pulse(phase, step, 0.25));
  }
  return 0.0f;
}

// The level while the key is held: a linear attack, then an exponential fall
// toward the sustain level.
static float HeldLevel(const Adsr& env, float t) {
  float attack = std::max(env.attack, 0.001f);
  if (t < attack) return t / attack;
  float decay = std::max(env.decay, 0.001f);
  // After one decay time exp(-3) leaves about 5% of the way to go: a sustain of 0.7 has reached
  // 0.715.
  return env.sustain + (1.0f - env.sustain) * std::exp(-3.0f * (t - attack) / decay);
}

float EnvelopeAt(const Adsr& env, float t, float held) {
  if (t < held) return HeldLevel(env, t);
  float release = std::max(env.release, 0.002f);
  float x = (t - held) / release;
  if (x >= 1.0f) return 0.0f;
  float fall = (1.0f - x) * (1.0f - x);  // smooth to exactly zero: no click at the end
  // The release starts from the level at key-up, so a key let go during the attack does not jump
  // to full level first.
  return HeldLevel(env, held) * fall;
}

void Svf::Set(float cutoffHz, float resonance) {
  // The tangent below runs to infinity at half the sample rate, so the cutoff is kept under it.
  float fc = std::clamp(cutoffHz, 20.0f, 0.45f * kSampleRate);
  g = static_cast<float>(std::tan(kPi * fc / kSampleRate));
  k = 2.0f - 2.0f * std::clamp(resonance, 0.0f, 0.98f);
  a1 = 1.0f / (1.0f + g * (g + k));
  a2 = g * a1;
  a3 = g * a2;
}

void Svf::Run(float in) {
  float v3 = in - ic2;
  float v1 = a1 * ic1 + a2 * v3;
  float v2 = ic2 + a2 * ic1 + a3 * v3;
  // The two integrator states carry over between samples; Set leaves them alone, so the cutoff can
  // move during a note.
  ic1 = 2.0f * v1 - ic1;
  ic2 = 2.0f * v2 - ic2;
  low = v2;
  band = v1;
  high = in - k * v1 - v2;
}

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

static void PanGains(float pan, float& gl, float& gr) {
  // Equal-power panning: the centre gives 1 on both sides, hard left about 1.41 and 0.
  double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
  gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
  gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
}

// The pitch in semitones t seconds into the note: the start glide and vibrato.
static float PitchAt(const Instrument& inst, float base, float t) {
  float p = base;
  if (inst.pitchDrop != 0) p += inst.pitchDrop * std::exp(-t / std::max(inst.pitchDropTime, 0.001f));
  if (inst.vibratoDepth > 0 && t > inst.vibratoDelay) {
    float ramp = std::min(1.0f, (t - inst.vibratoDelay) / 0.2f);
    p += ramp * inst.vibratoDepth * static_cast<float>(std::sin(2.0 * kPi * inst.vibratoHz * t));
  }
  return p;
}

void RenderNote(const Bus& bus, const Instrument& inst, const Note& note, float pan) {
  float gl, gr;
  PanGains(pan, gl, gr);
  const float held = static_cast<float>(note.held) / kSampleRate;
  const long frames = note.held + static_cast<long>(inst.env.release * kSampleRate) + 1;
  double p1 = 0, p2 = 0, p3 = 0;
  Svf filter;
  const float mixNorm = 1.0f / (1.0f + inst.mix2 + inst.bell);
  for (long i = 0; i < frames; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    float f = MidiToHz(PitchAt(inst, note.pitch, t));
    double step1 = f / kSampleRate;
    double step2 = MidiToHz(PitchAt(inst, note.pitch + inst.detune2, t)) / kSampleRate;
    float s = Oscillate(inst.wave, p1, step1);
    if (inst.mix2 > 0) s += inst.mix2 * Oscillate(inst.wave2, p2, step2);
    if (inst.bell > 0) {
      s += inst.bell * std::exp(-t / inst.bellDecay) * static_cast<float>(std::sin(2.0 * kPi * p3));
      p3 = std::fmod(p3 + step1 * 2.76, 1.0);
    }
    s *= mixNorm;
    if (inst.cutoff > 0) {
      // The cutoff is refreshed every 16 samples to save the tan and exp; i = 0 qualifies, so the
      // filter is set before its first sample.
      if ((i & 15) == 0)
        filter.Set(inst.cutoff + inst.cutoffEnv * std::exp(-t / inst.cutoffDecay), inst.resonance);
      filter.Run(s);
      s = filter.low;
    }
    s *= EnvelopeAt(inst.env, t, held) * note.velocity * inst.gain;
    bus.out.Add(note.start + i, s * gl, s * gr);
    if (bus.send) bus.send->Add(note.start + i, s * gl * bus.sendGain, s * gr * bus.sendGain);
    // Phases are accumulated rather than computed from t, so a gliding pitch bends the wave
    // without jumps.
    p1 = std::fmod(p1 + step1, 1.0);
    p2 = std::fmod(p2 + step2, 1.0);
  }
}

}  // namespace synth
