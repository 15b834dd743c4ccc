// The synthesiser's drum kit: every hit made of swept sines and filtered noise.
#include <algorithm>
#include <cmath>

#include "tools/datagen/synth.h"

namespace synth {
namespace {

// Turns a drum into a set of shape numbers and renders it as a gliding sine plus a band of noise.
// RenderDrum looks the shape up and hands it to RenderHit, which draws one NoiseBand sample per
// frame and adds the panned sum to the bus. The shapes are filled in by position, so they depend
// on the order of HitShape's fields. Noise-only drums keep a glide of 1 because RenderHit divides
// by it even when the tone is silent.
HitShape ShapeOf(Drum drum) {
  switch (drum) {
    case Drum::kKick: return {0.40f, 150, 46, 0.035f, 1.0f, 0.16f, 0.25f, 0.004f, 0, 3000};
    case Drum::kSnare: return {0.30f, 210, 180, 0.02f, 0.45f, 0.06f, 0.75f, 0.09f, 1200, 9000};
    case Drum::kClosedHat: return {0.09f, 0, 0, 1, 0, 1, 0.55f, 0.018f, 7000, 0};
    case Drum::kOpenHat: return {0.45f, 0, 0, 1, 0, 1, 0.45f, 0.14f, 6500, 0};
    case Drum::kClap: return {0.30f, 0, 0, 1, 0, 1, 0.9f, 0.07f, 900, 3500, 0.0008f, 0, true};
    case Drum::kCrash: return {2.6f, 0, 0, 1, 0, 1, 0.6f, 0.75f, 3500, 0, 0.002f};
    case Drum::kTomLow: return {0.45f, 130, 88, 0.08f, 0.9f, 0.22f, 0.12f, 0.03f, 200, 2000};
    case Drum::kTomHigh: return {0.40f, 210, 150, 0.06f, 0.85f, 0.18f, 0.12f, 0.03f, 300, 3000};
    case Drum::kShaker: return {0.10f, 0, 0, 1, 0, 1, 0.5f, 0.03f, 5000, 12000, 0.012f};
    case Drum::kRim: return {0.06f, 1700, 1600, 0.01f, 0.5f, 0.012f, 0.5f, 0.008f, 1500, 6000};
    case Drum::kTimpani:
      return {1.4f, 104, 98, 0.05f, 1.0f, 0.55f, 0.15f, 0.02f, 100, 1500, 0.002f, 0.45f};
  }
  // A length of 0 yields no frames, so an unmatched value renders nothing.
  return {};
}

struct NoiseBand {
  NoiseBand(const HitShape& s, uint32_t seed) : noise(seed) {
    if (s.noiseLow > 0) lowCut.Set(s.noiseLow, 0.3f);
    if (s.noiseHigh > 0) highCut.Set(s.noiseHigh, 0.2f);
    useLow = s.noiseLow > 0;
    useHigh = s.noiseHigh > 0;
  }
  float Next() {
    float n = noise.Next();
    if (useLow) {
      lowCut.Run(n);
      // Taking the high output makes this filter remove what lies below noiseLow; highCut then
      // does the opposite, leaving the band between.
      n = lowCut.high;
    }
    if (useHigh) {
      highCut.Run(n);
      n = highCut.low;
    }
    return n;
  }
  Noise noise;
  Svf lowCut, highCut;
  bool useLow = false, useHigh = false;
};

// A clap is three quick bursts before its tail: the hands never meet at once.
float ClapEnvelope(float t, float tailDecay) {
  constexpr float kLastBurst = 0.022f;
  float level = 0;
  for (float at : {0.0f, 0.011f, kLastBurst})
    if (t >= at && t < at + 0.011f) level = std::max(level, std::exp(-(t - at) / 0.004f));
  // The tail starts under the last burst at 0.6 and takes over about 2 ms later, once the faster
  // burst has dropped below it.
  if (t > kLastBurst) level = std::max(level, 0.6f * std::exp(-(t - kLastBurst) / tailDecay));
  return level;
}

}  // namespace

void RenderDrum(const Bus& bus, Drum drum, long at, float velocity, float pan, uint32_t seed) {
  RenderHit(bus, ShapeOf(drum), at, velocity, pan, seed);
}

void RenderHit(const Bus& bus, const HitShape& s, long at, float velocity, float pan, uint32_t seed) {
  // The multiplication spreads neighbouring seeds far apart, so successive hits do not start from
  // similar noise states.
  NoiseBand band(s, seed * 2654435761u + 12345u);
  double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
  float gl = static_cast<float>(std::cos(angle) * std::sqrt(2.0));
  float gr = static_cast<float>(std::sin(angle) * std::sqrt(2.0));
  const long frames = static_cast<long>(s.length * kSampleRate);
  double phase = 0, phase2 = 0;
  for (long i = 0; i < frames; ++i) {
    float t = static_cast<float>(i) / kSampleRate;
    // For the kick, 150 Hz falls toward 46 and is near 84 Hz after one glide time of 35 ms.
    float hz = s.toneEnd + (s.toneStart - s.toneEnd) * std::exp(-t / s.toneGlide);
    float v = 0;
    if (s.toneLevel > 0) {
      v += s.toneLevel * std::exp(-t / s.toneDecay) * static_cast<float>(std::sin(2.0 * kPi * phase));
      if (s.overtone > 0)
        v += s.overtone * std::exp(-t / (s.toneDecay * 0.6f)) * static_cast<float>(std::sin(2.0 * kPi * phase2));
    }
    float noiseEnv = s.clap ? ClapEnvelope(t, s.noiseDecay) : std::exp(-t / s.noiseDecay);
    v += s.noiseLevel * noiseEnv * band.Next();
    float attack = std::min(1.0f, t / s.attack);
    // Exponentials never reach zero, so the last 10 ms (441 frames) are ramped down; otherwise a
    // crash would stop with a click.
    float tail = std::min(1.0f, static_cast<float>(frames - i) / (0.01f * kSampleRate));
    v *= attack * tail * velocity;
    bus.out.Add(at + i, v * gl, v * gr);
    if (bus.send) bus.send->Add(at + i, v * gl * bus.sendGain, v * gr * bus.sendGain);
    phase = std::fmod(phase + hz / kSampleRate, 1.0);
    phase2 = std::fmod(phase2 + 1.5 * hz / kSampleRate, 1.0);
  }
}

}  // namespace synth
