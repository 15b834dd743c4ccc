// Preloaded into the staged game by the benchmark: notes the time of every picture
// put on the window, the rate readout the game held at that moment, and a coarse
// sample of the first pictures, and writes them out when the program ends.
#include <SDL.h>
#include <dlfcn.h>
#include <link.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr size_t kMaxPresents = 200000;   // an hour of passes
constexpr size_t kSampledPresents = 4000; // start-up and more: the pictures are sampled this far
constexpr int kGridW = 32;                // samples across and down the picture
constexpr int kGridH = 24;

struct Present {
  int64_t ns;          // CLOCK_MONOTONIC when the picture had reached the window
  double readout;      // the game's rate value, or -1 when not known
};

std::vector<Present> g_presents;
std::vector<int64_t> g_passStarts;  // the first event poll after each picture: a pass begins
bool g_presentedSincePoll = false;
std::vector<uint32_t> g_samples;  // kGridW * kGridH per sampled present
const double* g_readout = nullptr;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

int MainBase(dl_phdr_info* info, size_t, void* base) {
  *static_cast<uintptr_t*>(base) = info->dlpi_addr;
  return 1;  // the first object is the program itself
}

// The readout's address: its offset in the program (from nm) plus the load base.
void FindReadout() {
  const char* offset = std::getenv("QUILLBY_PROBE_READOUT_OFFSET");
  if (!offset || !*offset) return;
  uintptr_t base = 0;
  dl_iterate_phdr(MainBase, &base);
  g_readout = reinterpret_cast<const double*>(base + std::strtoull(offset, nullptr, 16));
}

void Sample(SDL_Surface* s) {
  if (!s || s->format->BytesPerPixel != 4 || g_presents.size() > kSampledPresents) return;
  for (int gy = 0; gy < kGridH; ++gy)
    for (int gx = 0; gx < kGridW; ++gx) {
      const int x = (2 * gx + 1) * s->w / (2 * kGridW), y = (2 * gy + 1) * s->h / (2 * kGridH);
      const auto* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
      g_samples.push_back(reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFFu);
    }
}

void Note(SDL_Surface* picture) {
  if (g_presents.size() >= kMaxPresents) return;
  g_presents.push_back({NowNs(), g_readout ? *g_readout : -1.0});
  g_presentedSincePoll = true;
  if (picture) Sample(picture);
}

// Lines "P index ns readout", "Q index ns" for the pass starts, then "S index"
// with the samples of each sampled picture.
void Write() {
  const char* path = std::getenv("QUILLBY_PROBE_OUT");
  if (!path) return;
  std::FILE* f = std::fopen(path, "w");
  if (!f) return;
  for (size_t i = 0; i < g_presents.size(); ++i)
    std::fprintf(f, "P %zu %lld %.3f\n", i, static_cast<long long>(g_presents[i].ns), g_presents[i].readout);
  for (size_t i = 0; i < g_passStarts.size(); ++i)
    std::fprintf(f, "Q %zu %lld\n", i, static_cast<long long>(g_passStarts[i]));
  const size_t grid = size_t(kGridW) * kGridH;
  for (size_t i = 0; i * grid < g_samples.size(); ++i) {
    std::fprintf(f, "S %zu", i);
    for (size_t k = 0; k < grid; ++k) std::fprintf(f, " %06x", g_samples[i * grid + k]);
    std::fputc('\n', f);
  }
  std::fclose(f);
}

struct Probe {
  Probe() {
    g_presents.reserve(kMaxPresents);
    g_passStarts.reserve(kMaxPresents);
    g_samples.reserve(kSampledPresents * kGridW * kGridH + kGridW * kGridH);
    FindReadout();
  }
  ~Probe() { Write(); }
} g_probe;

template <typename Fn>
Fn Real(const char* name) {
  return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
  static auto real = Real<int (*)(SDL_Window*)>("SDL_UpdateWindowSurface");
  const int result = real(window);
  Note(SDL_GetWindowSurface(window));
  return result;
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
  static auto real = Real<void (*)(SDL_Renderer*)>("SDL_RenderPresent");
  real(renderer);
  Note(nullptr);
}

extern "C" int SDL_PollEvent(SDL_Event* event) {
  static auto real = Real<int (*)(SDL_Event*)>("SDL_PollEvent");
  if (g_presentedSincePoll && g_passStarts.size() < kMaxPresents) g_passStarts.push_back(NowNs());
  g_presentedSincePoll = false;
  return real(event);
}
