// Time and chance: the millisecond count, waiting with the window kept responsive,
// and the one random generator behind GetRand.
#include <SDL.h>

#include <algorithm>
#include <random>

#include "platform/internal.h"
#include "platform/platform.h"
#include "platform/testing.h"
#include "platform/video_internal.h"

namespace {

constexpr Uint64 kWaitStepMs = 2;  // events are pumped at least this often while waiting

std::mt19937 g_generator;
bool g_seededByTest = false;

}  // namespace

namespace platform_video {

void SeedRandOnce() {
  if (g_seededByTest) return;
  std::random_device device;
  std::seed_seq seed{device(), device(), unsigned(SDL_GetPerformanceCounter())};
  g_generator.seed(seed);
}

}  // namespace platform_video

int GetNowCount(int) { return static_cast<int>(static_cast<uint32_t>(SDL_GetTicks64())); }

int WaitTimer(int ms) {
  const platform_internal::BlockingWait blocking;
  const Uint64 start = SDL_GetTicks64();
  const Uint64 wait = Uint64(std::max(ms, 0));
  for (;;) {
    if (!platform_internal::PumpEvents()) return 0;  // closed: stop waiting
    const Uint64 waited = SDL_GetTicks64() - start;
    if (waited >= wait) return 0;
    SDL_Delay(Uint32(std::min(wait - waited, kWaitStepMs)));
  }
}

int GetRand(int max) {
  if (max <= 0) return 0;
  return std::uniform_int_distribution<int>(0, max)(g_generator);
}

namespace platform_testing {

void SeedRand(unsigned seed) {
  g_generator.seed(seed);
  g_seededByTest = true;
}

}  // namespace platform_testing
