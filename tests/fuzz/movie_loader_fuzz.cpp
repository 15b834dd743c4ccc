// The movie player on arbitrary bytes, through the real platform headless: it
// must return, free what it took and never read or write out of bounds.
//
// The player waits on SDL's clock for each picture's time. Here that clock is
// this program's own and leaps ahead at every look, so an input plays as fast
// as it decodes and a long or lying movie meets its deadline in moments.
#include <SDL.h>

#include <cstdint>
#include <cstdlib>

#include "platform/platform.h"
#include "platform/testing.h"
#include "tests/fuzz/fuzz_file.h"

namespace {

constexpr Uint64 kLeapMs = 40;  // a picture's time at 25 per second
Uint64 gFakeMs = 0;

const FuzzFile& InputFile() {
  static const FuzzFile file("movie.wmv");
  return file;
}

}  // namespace

// The platform's calls resolve to these before SDL's own.
extern "C" Uint64 SDL_GetTicks64(void) { return gFakeMs += kLeapMs; }
extern "C" Uint32 SDL_GetTicks(void) { return Uint32(gFakeMs += kLeapMs); }
extern "C" void SDL_Delay(Uint32 ms) { gFakeMs += ms; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  StartHeadlessPlatform();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!WriteFuzzFile(InputFile().path(), data, size)) return 0;
  PlayMovie(InputFile().c_str(), 1, kPlayOnce);
  return 0;
}
