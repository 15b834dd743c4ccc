// The data-tree generator: writes every picture, effect, track and movie of the
// game into the folder named on its command line.
#include <chrono>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tools/datagen/datagen.h"

namespace {

struct Part {
  const char* name;
  void (*generate)(const std::string&);
};

constexpr Part kParts[] = {
    {"images", GenerateImages},
    {"sounds", GenerateSounds},
    {"music", GenerateMusic},
    {"movies", GenerateMovies},
    {"icon", GenerateIcon},
};

// Runs one generator and reports how long it took; false when it failed.
bool RunPart(const Part& part, const std::string& datDir) {
  const auto start = std::chrono::steady_clock::now();
  try {
    part.generate(datDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "datagen: %s failed: %s\n", part.name, e.what());
    return false;
  }
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start).count();
  std::printf("datagen: %s done in %lld ms\n", part.name, static_cast<long long>(ms));
  return true;
}

// The parts share nothing, so they run side by side; each also spreads its own
// files over threads.
int GenerateAll(const std::string& datDir) {
  std::vector<char> ok(std::size(kParts), 0);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < std::size(kParts); ++i)
    threads.emplace_back([&, i] { ok[i] = RunPart(kParts[i], datDir); });
  for (auto& t : threads) t.join();
  for (char good : ok)
    if (!good) return 1;
  return 0;
}

int Usage(const char* program) {
  std::fprintf(stderr, "usage: %s OUTPUT_DAT_DIR\n       %s --compose OUTPUT_DIR DAT_DIR\n",
               program, program);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2) return GenerateAll(argv[1]);
  if (argc == 4 && std::string(argv[1]) == "--compose") {
    try {
      ComposeScreens(argv[3], argv[2]);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "datagen: compose failed: %s\n", e.what());
      return 1;
    }
    return 0;
  }
  return Usage(argv[0]);
}
