// Compiled into every test program: points it at the source tree and the staged
// game folder, and keeps SDL on its dummy drivers, unless the caller set them.
#include <cstdlib>

namespace {
const bool kTestEnvironment = [] {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  setenv("QUILLBY_SOURCE_DIR", QUILLBY_TEST_SOURCE_DIR, 0);
  setenv("QUILLBY_STAGE_DIR", QUILLBY_TEST_STAGE_DIR, 0);
  return true;
}();
}  // namespace
