// The synthesiser's mixing desk: buffers, reverb and echo, levels, the loop
// point and the conversion to 16-bit samples.
#include <algorithm>
#include <array>
#include <cmath>

#include "tools/datagen/synth.h"

namespace synth {

// Holds the stereo buffers and the effects and finishing steps that work on them in place. Notes
// and hits arrive through Add, which wraps or drops frames outside the buffer. AddReverb and
// AddEcho read a send buffer and add their output to dst, which must be at least as long as the
// send. Peak scaling, end fade and loop rotation rewrite the samples, and ToPcm16 clips and
// converts them.
void Stereo::Add(long frame, float l, float r) {
  const long n = static_cast<long>(left.size());
  if (loop) {
    frame %= n;
    // The remainder keeps the sign of a negative frame: in a loop of 100, frame -3 becomes 97.
    if (frame < 0) frame += n;
  } else if (frame < 0 || frame >= n) {
    return;
  }
  left[frame] += l;
  right[frame] += r;
}

void MixInto(Stereo& dst, const Stereo& src, float gain) {
  // The shorter buffer sets the range; nothing wraps here, even for loops.
  const size_t n = std::min(dst.Frames(), src.Frames());
  for (size_t i = 0; i < n; ++i) {
    dst.left[i] += src.left[i] * gain;
    dst.right[i] += src.right[i] * gain;
  }
}

namespace {

// One feedback comb with a damped loop, as in the classic Schroeder room.
struct Comb {
  explicit Comb(size_t length) : buf(length) {}
  float Run(float in, float feedback, float damp) {
    float out = buf[pos];
    // A low-pass inside the feedback path: a higher damp makes the treble die away sooner than the
    // bass.
    store = out * (1.0f - damp) + store * damp;
    buf[pos] = in + store * feedback;
    pos = (pos + 1) % buf.size();
    return out;
  }
  std::vector<float> buf;
  size_t pos = 0;
  float store = 0;
};

struct Allpass {
  explicit Allpass(size_t length) : buf(length) {}
  float Run(float in) {
    float delayed = buf[pos];
    // A lone 1 comes out as -1, then 1, 0.5 and 0.25, each one buffer length apart.
    float out = delayed - in;
    buf[pos] = in + delayed * 0.5f;
    pos = (pos + 1) % buf.size();
    return out;
  }
  std::vector<float> buf;
  size_t pos = 0;
};

constexpr std::array<size_t, 8> kCombLengths = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr std::array<size_t, 4> kAllpassLengths = {556, 441, 341, 225};
constexpr size_t kStereoSpread = 23;

struct Room {
  explicit Room(size_t spread) {
    for (size_t l : kCombLengths) combs.emplace_back(l + spread);
    for (size_t l : kAllpassLengths) allpasses.emplace_back(l + spread);
  }
  float Run(float in, float feedback, float damp) {
    float out = 0;
    // The combs run side by side on the same input and are summed; the allpasses then run in
    // series to blur the separate repeats.
    for (Comb& c : combs) out += c.Run(in, feedback, damp);
    for (Allpass& a : allpasses) out = a.Run(out);
    return out;
  }
  std::vector<Comb> combs;
  std::vector<Allpass> allpasses;
};

// A loop is run twice through an effect so its tail from the end is already
// ringing at the start; a one-shot is run once.
size_t Passes(const Stereo& buf) { return buf.loop ? 2 : 1; }

}  // namespace

void AddReverb(Stereo& dst, const Stereo& send, float roomSize, float damping, float wet) {
  // The right room's delays are 23 samples longer, so the same mono input gives two differing
  // tails and a sense of width.
  Room left(0), right(kStereoSpread);
  // A room size of 1 gives 0.98. Feedback must stay below 1 or the combs grow without end.
  const float feedback = roomSize * 0.28f + 0.7f;
  const float damp = damping * 0.4f;
  const size_t n = send.Frames();
  const size_t passes = Passes(send);
  for (size_t k = 0; k < n * passes; ++k) {
    size_t i = k % n;
    float in = (send.left[i] + send.right[i]) * 0.015f;
    float l = left.Run(in, feedback, damp);
    float r = right.Run(in, feedback, damp);
    // Only the last pass is mixed. For a loop of 1000 frames, k 0 to 999 just fills the delay
    // lines and k 1000 to 1999 is heard.
    if (k / n + 1 < passes) continue;
    dst.left[i] += l * wet * 3.0f;
    dst.right[i] += r * wet * 3.0f;
  }
}

void AddEcho(Stereo& dst, const Stereo& send, long delayFrames, float feedback, float wet) {
  const size_t n = send.Frames();
  std::vector<float> lineL(delayFrames), lineR(delayFrames);
  const size_t passes = Passes(send);
  for (size_t k = 0; k < n * passes; ++k) {
    size_t i = k % n;
    // Indexed by k, not i, so the delay stays unbroken across the loop point even when it does not
    // divide the loop length.
    size_t d = k % delayFrames;
    // Ping-pong: each repeat crosses to the other side.
    float outL = lineR[d], outR = lineL[d];
    // With feedback 0.5, a click on the left returns as 1 on the right, 0.5 on the left, then 0.25
    // on the right.
    lineL[d] = send.left[i] + outL * feedback;
    lineR[d] = send.right[i] + outR * feedback;
    if (k / n + 1 < passes) continue;
    dst.left[i] += outL * wet;
    dst.right[i] += outR * wet;
  }
}

void NormalisePeak(Stereo& buf, float peakDb) {
  float peak = 0;
  for (size_t i = 0; i < buf.Frames(); ++i)
    peak = std::max({peak, std::fabs(buf.left[i]), std::fabs(buf.right[i])});
  // A silent buffer has no peak to scale and would divide by zero.
  if (peak <= 0) return;
  // One gain for both sides keeps the balance: -20 dB is 0.1, so a peak of 0.5 is scaled by 0.2.
  const float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
  for (size_t i = 0; i < buf.Frames(); ++i) {
    buf.left[i] *= gain;
    buf.right[i] *= gain;
  }
}

void FadeOutEnd(Stereo& buf, long frames) {
  const long n = static_cast<long>(buf.Frames());
  frames = std::min(frames, n);
  for (long i = 0; i < frames; ++i) {
    float x = static_cast<float>(i) / frames;  // 0 at the very end
    float g = x * x;
    buf.left[n - 1 - i] *= g;
    buf.right[n - 1 - i] *= g;
  }
}

void RotateToQuietStart(Stereo& buf, long searchFrames) {
  const long n = static_cast<long>(buf.Frames());
  auto loudness = [&](long i) {
    // The seam falls between a frame and the one before it, so both are weighed; for frame 0 the
    // previous one is the last.
    long prev = (i + n - 1) % n;
    return std::fabs(buf.left[i]) + std::fabs(buf.right[i]) + std::fabs(buf.left[prev]) +
           std::fabs(buf.right[prev]);
  };
  long best = 0;
  // Equal loudness does not replace the choice, so ties keep the frame nearest the old start.
  for (long back = 1; back <= std::min(searchFrames, n - 1); ++back)
    if (loudness(n - back) < loudness(best)) best = n - back;
  std::rotate(buf.left.begin(), buf.left.begin() + best, buf.left.end());
  std::rotate(buf.right.begin(), buf.right.begin() + best, buf.right.end());
}

static int16_t ToSample(float v) {
  // Clamped before the cast, since a value beyond the 16-bit range has no defined conversion; the
  // result spans -32767 to 32767.
  float s = std::round(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
  return static_cast<int16_t>(s);
}

std::vector<int16_t> ToPcm16(const Stereo& buf, int channels) {
  std::vector<int16_t> pcm;
  pcm.reserve(buf.Frames() * channels);
  for (size_t i = 0; i < buf.Frames(); ++i) {
    pcm.push_back(ToSample(buf.left[i]));
    if (channels == 2) pcm.push_back(ToSample(buf.right[i]));
  }
  return pcm;
}

}  // namespace synth
