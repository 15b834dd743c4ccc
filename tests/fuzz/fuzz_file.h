// A private file for one fuzz input: the loaders read paths, so each input is
// written to a file in memory-backed /dev/shm (or the temporary folder) first.
#pragma once
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "platform/testing.h"

// One such file, named after this process, removed when the fuzzer exits.
class FuzzFile {
 public:
  explicit FuzzFile(const char* name) {
    const char* shm = "/dev/shm";
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = access(shm, W_OK) == 0 ? shm : tmp ? tmp : "/tmp";
    path_ = folder + "/quillby-fuzz-" + std::to_string(getpid()) + "-" + name;
  }
  ~FuzzFile() { std::remove(path_.c_str()); }
  FuzzFile(const FuzzFile&) = delete;
  FuzzFile& operator=(const FuzzFile&) = delete;
  const std::string& path() const { return path_; }
  const char* c_str() const { return path_.c_str(); }

 private:
  std::string path_;
};

// Writes the input to path; false if the file could not be written whole.
inline bool WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && ok;
}

// The real platform, headless on SDL's dummy drivers, drawing to the back screen.
inline void StartHeadlessPlatform() {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform_testing::SetHeadless(true);
  if (DxLib_Init() != 0) std::abort();
  SetDrawScreen(kBackScreen);
}
