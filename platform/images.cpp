// Images: the handle table (one picture per file, one handle per cell), loading,
// blank images and screen capture, and drawing on the back screen with blending.
#include <SDL.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/decode_budget.h"
#include "platform/platform.h"
#include "platform/video_internal.h"

namespace {

using platform_video::DecodedPng;

constexpr GraphicHandle kFirstGraphHandle = 0x100000;  // far from small ints used by mistake
constexpr double kMaxDrawSide = 16384;                 // a larger scaled draw is refused
constexpr double kPi = 3.14159265358979323846;

enum class PictureState { kPending, kReady, kFailed };

// One decoded file or blank image; its cells share its texture.
struct Picture {
  PictureState state = PictureState::kPending;
  int width = 0;
  int height = 0;
  bool hasAlpha = true;              // false for blank images and captures
  std::future<DecodedPng> body;      // while pending
  SDL_Texture* texture = nullptr;
  // The picture with a blend strength worked into its alpha, for the last strength
  // and transparency asked for: SDL blends per-pixel alpha alone far faster than
  // per-pixel alpha times a strength.
  SDL_Texture* blended = nullptr;
  int blendedKey = -1;
  int version = 0;  // counts changes of the pixels (captures), so copies know they are stale
  // Where the pixels are not fully transparent, row by row, so a plain blend
  // reads only those: row y's runs are runs[runStarts[y]] up to runs[runStarts[y + 1]].
  std::vector<uint32_t> runStarts;
  std::vector<std::pair<uint16_t, uint16_t>> runs;  // [begin, end) columns
  int runsVersion = -1;                              // the version they were found for
  size_t budgeted = 0;  // what the decoded pixels and the blended copy take from the budget
  ~Picture() {
    if (blended) SDL_DestroyTexture(blended);
    if (texture) SDL_DestroyTexture(texture);
    platform_budget::ReleaseDecoded(budgeted);
  }
};

// What a rotated draw depends on: the cell's size on screen, the angle, and the
// texture (with its blend strength and pixels) it is made from.
struct Turn {
  int w = 0;
  int h = 0;
  double degrees = 0;
  const SDL_Texture* source = nullptr;
  int blendedKey = -1;
  int version = -1;
  bool operator==(const Turn&) const = default;
};

// SDL's software renderer turns (and scales) the picture anew at every rotated
// draw; a cell drawn the same way frame after frame keeps its turned pixels here
// and is blended straight from them.
struct TurnedCopy {
  Turn turn;
  SDL_Texture* texture = nullptr;  // side x side, transparent around the turned cell
  int side = 0;
};

struct TurnedCopyCloser {
  void operator()(TurnedCopy* copy) const {
    if (copy->texture) SDL_DestroyTexture(copy->texture);
    delete copy;
  }
};

struct Graph {
  Picture* picture;
  SDL_Rect cell;  // the part of the picture this handle draws
  Turn lastTurn;  // the last rotated draw's, whether or not a copy was made
  std::unique_ptr<TurnedCopy, TurnedCopyCloser> turned;
};

std::vector<std::unique_ptr<Picture>> g_pictures;
std::vector<Graph> g_graphs;
platform_video::Blend g_blend{false, 255};

// Textures are made streaming so their pixels can be read and rewritten later.
SDL_Texture* MakeTexture(uint32_t format, int w, int h) {
  SDL_Texture* texture = SDL_CreateTexture(platform_video::BackRenderer(), format,
                                           SDL_TEXTUREACCESS_STREAMING, w, h);
  if (texture) SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  return texture;
}

// The decoded body, or a failed one when the decode could not even run.
DecodedPng TakeBody(Picture& picture) {
  try {
    return picture.body.get();
  } catch (...) {
    return {};
  }
}

void FinishDecode(Picture& picture) {
  DecodedPng decoded = TakeBody(picture);
  if (decoded.ok) picture.texture = MakeTexture(SDL_PIXELFORMAT_ARGB8888, picture.width, picture.height);
  if (!picture.texture) {
    picture.state = PictureState::kFailed;
    platform_budget::ReleaseDecoded(picture.budgeted);
    picture.budgeted = 0;
    return;
  }
  SDL_UpdateTexture(picture.texture, nullptr, decoded.argb.data(), picture.width * 4);
  picture.state = PictureState::kReady;
}

// The handle's cell once its picture can be drawn (waiting for its decode), or nullptr.
Graph* ReadyGraph(GraphicHandle handle) {
  const int64_t index = int64_t(handle) - kFirstGraphHandle;
  if (index < 0 || index >= int64_t(g_graphs.size())) return nullptr;
  Graph& graph = g_graphs[size_t(index)];
  if (graph.picture->state == PictureState::kPending) FinishDecode(*graph.picture);
  return graph.picture->state == PictureState::kReady ? &graph : nullptr;
}

GraphicHandle AddGraph(Picture* picture, SDL_Rect cell) {
  g_graphs.push_back({picture, cell, {}, nullptr});
  return kFirstGraphHandle + GraphicHandle(g_graphs.size() - 1);
}

// A picture whose decode has started, with room made for count cells of it;
// nullptr, with nothing kept, if it cannot be loaded.
Picture* StartLoad(const char* path, int count) {
  if (!platform_video::BackRenderer()) return nullptr;
  try {
    g_graphs.reserve(g_graphs.size() + size_t(count));  // adding the cells cannot fail then
    g_pictures.reserve(g_pictures.size() + 1);
    auto picture = std::make_unique<Picture>();
    if (!platform_video::StartPngDecode(path, &picture->width, &picture->height, &picture->budgeted,
                                        &picture->body))
      return nullptr;
    g_pictures.push_back(std::move(picture));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return g_pictures.back().get();
}

// Whether count cells of across x down, cellW x cellH each, lie inside a w x h image.
bool GridFits(int count, int across, int down, int cellW, int cellH, int w, int h) {
  if (count < 1 || across < 1 || down < 1 || cellW < 1 || cellH < 1) return false;
  if (int64_t(count) > int64_t(across) * down) return false;
  return int64_t(across) * cellW <= w && int64_t(down) * cellH <= h;
}

// Each pixel's alpha becomes alpha x strength (transparent) or the strength alone.
void FillBlended(const Picture& picture, const uint8_t* from, int fromPitch, uint8_t* to, int toPitch,
                 uint8_t strength, bool transparent) {
  const bool ownAlpha = transparent && picture.hasAlpha;
  for (int y = 0; y < picture.height; ++y) {
    const auto* in = reinterpret_cast<const uint32_t*>(from + size_t(y) * fromPitch);
    auto* out = reinterpret_cast<uint32_t*>(to + size_t(y) * toPitch);
    for (int x = 0; x < picture.width; ++x) {
      const uint32_t alpha = ownAlpha ? ((in[x] >> 24) * strength + 127) / 255 : strength;
      out[x] = alpha << 24 | (in[x] & 0x00FFFFFFu);
    }
  }
}

// The blended copy's texture, made once; it counts in the budget as the
// picture's own pixels do, and without room for it the draw shows nothing.
SDL_Texture* MakeBlended(Picture& picture) {
  const size_t bytes = size_t(picture.width) * picture.height * 4;
  if (!platform_budget::ReserveDecoded(bytes)) return nullptr;
  picture.blended = MakeTexture(SDL_PIXELFORMAT_ARGB8888, picture.width, picture.height);
  if (picture.blended) picture.budgeted += bytes;
  else platform_budget::ReleaseDecoded(bytes);
  return picture.blended;
}

SDL_Texture* BlendedTexture(Picture& picture, uint8_t strength, bool transparent) {
  const int key = strength | (transparent ? 0x100 : 0);
  if (picture.blended && picture.blendedKey == key) return picture.blended;
  if (!picture.blended) MakeBlended(picture);
  void *from = nullptr, *to = nullptr;
  int fromPitch = 0, toPitch = 0;
  if (!picture.blended || SDL_LockTexture(picture.texture, nullptr, &from, &fromPitch) != 0) return nullptr;
  if (SDL_LockTexture(picture.blended, nullptr, &to, &toPitch) != 0) {
    SDL_UnlockTexture(picture.texture);
    return nullptr;
  }
  FillBlended(picture, static_cast<const uint8_t*>(from), fromPitch, static_cast<uint8_t*>(to), toPitch,
              strength, transparent);
  SDL_UnlockTexture(picture.blended);
  SDL_UnlockTexture(picture.texture);
  picture.blendedKey = key;
  return picture.blended;
}

// The texture and blend mode for one draw; nullptr when nothing would show.
SDL_Texture* PrepareTexture(Picture& picture, bool transparent) {
  if (g_blend.on && g_blend.alpha == 0) return nullptr;
  if (g_blend.on && g_blend.alpha < 255) {
    SDL_Texture* blended = BlendedTexture(picture, g_blend.alpha, transparent);
    if (blended) SDL_SetTextureBlendMode(blended, SDL_BLENDMODE_BLEND);
    return blended;
  }
  SDL_SetTextureBlendMode(picture.texture, transparent ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  return picture.texture;
}

// The pixels of a texture of the back renderer (streaming, so they can be read).
class TextureRead {
 public:
  TextureRead(SDL_Texture* texture, const SDL_Rect* rect) : texture_(texture) {
    if (SDL_LockTexture(texture, rect, &pixels_, &pitch_) != 0) pixels_ = nullptr;
  }
  ~TextureRead() {
    if (pixels_) SDL_UnlockTexture(texture_);
  }
  TextureRead(const TextureRead&) = delete;
  TextureRead& operator=(const TextureRead&) = delete;
  const void* pixels() const { return pixels_; }
  int pitch() const { return pitch_; }

 private:
  SDL_Texture* texture_;
  void* pixels_ = nullptr;
  int pitch_ = 0;
};

// Hands each row of the cell at (x, y), clipped to the screen, to row(from, to,
// count, column, line) with the back screen's pixels under it and the picture's
// column and line where it starts; false if the picture can't be read.
template <typename Row>
bool ForEachRowOnScreen(Graph& graph, int x, int y, Row row) {
  SDL_Surface* back = platform_video::BackSurface();  // draws everything queued first
  const SDL_Rect screen{0, 0, back->w, back->h}, at{x, y, graph.cell.w, graph.cell.h};
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&at, &screen, &clipped)) return true;
  SDL_Rect from{graph.cell.x + clipped.x - x, graph.cell.y + clipped.y - y, clipped.w, clipped.h};
  TextureRead source(graph.picture->texture, &from);
  if (!source.pixels()) return false;
  for (int r = 0; r < clipped.h; ++r)
    row(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(source.pixels()) + size_t(r) * source.pitch()),
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(back->pixels) + size_t(clipped.y + r) * back->pitch) +
            clipped.x,
        clipped.w, from.x, from.y + r);
  return true;
}

// An opaque picture of the back screen's own layout is copied row by row: SDL
// would convert every pixel although the alpha byte is simply not shown.
bool CopyOpaque(Graph& graph, int x, int y) {
  return ForEachRowOnScreen(graph, x, y, [](const uint32_t* from, uint32_t* to, int count, int, int) {
    std::memcpy(to, from, size_t(count) * 4);
  });
}

bool PlainCopyFits(const Graph& graph, const SDL_FRect& dst, double degrees, bool transparent) {
  Uint32 format = 0;
  SDL_QueryTexture(graph.picture->texture, &format, nullptr, nullptr, nullptr);
  return !transparent && !g_blend.on && degrees == 0.0 && dst.w == graph.cell.w && dst.h == graph.cell.h &&
         SDL_BITSPERPIXEL(format) == 32 && SDL_PIXELORDER(format) == SDL_PACKEDORDER_ARGB;
}

// How much of each source pixel covers the screen: its own alpha, or none of it
// (an opaque draw or a picture without alpha), times the blend strength.
struct Coverage {
  bool ownAlpha;
  uint32_t strength;  // 1 to 255
};

// Whether a draw blends straight from the picture's own pixels: unscaled and
// unturned, with the picture's alpha or a blend strength to say how much shows.
bool PlainBlendFits(const Graph& graph, const SDL_FRect& dst, double degrees, bool transparent, Coverage* coverage) {
  Uint32 format = 0;
  SDL_QueryTexture(graph.picture->texture, &format, nullptr, nullptr, nullptr);
  if (degrees != 0.0 || dst.w != graph.cell.w || dst.h != graph.cell.h) return false;
  if (format != SDL_PIXELFORMAT_ARGB8888 && format != SDL_PIXELFORMAT_RGB888) return false;
  const bool ownAlpha = transparent && graph.picture->hasAlpha && format == SDL_PIXELFORMAT_ARGB8888;
  const uint32_t strength = g_blend.on ? g_blend.alpha : 255;
  *coverage = {ownAlpha, strength};
  return strength < 255 || ownAlpha;
}

// Every channel of p times k / 256, rounded down; red with blue and alpha with
// green are worked in pairs, one multiply each.
uint32_t ScaleChannels(uint32_t p, uint32_t k) {
  const uint32_t redBlue = ((p & 0x00FF00FFu) * k >> 8) & 0x00FF00FFu;
  const uint32_t alphaGreen = ((p >> 8 & 0x00FF00FFu) * k) & 0xFF00FF00u;
  return redBlue | alphaGreen;
}

// The pixel's alpha times the strength, rounded to nearest (x / 255 exactly as
// (x + 1 + (x >> 8)) >> 8 for every x the product can take).
uint32_t CoveredAlpha(uint32_t pixel, Coverage coverage) {
  if (!coverage.ownAlpha) return coverage.strength;
  if (coverage.strength == 255) return pixel >> 24;
  const uint32_t x = (pixel >> 24) * coverage.strength + 127;
  return (x + 1 + (x >> 8)) >> 8;
}

#ifdef __SSE2__
// The same for four pixels, in the low byte of each 32-bit lane.
__m128i CoveredAlphaFour(__m128i s, Coverage coverage) {
  if (!coverage.ownAlpha) return _mm_set1_epi32(int(coverage.strength));
  const __m128i alpha = _mm_srli_epi32(s, 24);
  if (coverage.strength == 255) return alpha;
  const __m128i x = _mm_add_epi32(_mm_mullo_epi16(alpha, _mm_set1_epi32(int(coverage.strength))), _mm_set1_epi32(127));
  return _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)), 8);
}

// Four pixels at once: each channel becomes (s x a >> 8) + (d x (255 - a) >> 8),
// and a pixel of alpha 0 or 255 is left or copied as it is, as SDL does.
const uint32_t* BlendFour(const uint32_t* from, uint32_t* to, const uint32_t* end, Coverage coverage) {
  const __m128i zero = _mm_setzero_si128(), opaque = _mm_set1_epi32(255), max16 = _mm_set1_epi16(255);
  const __m128i alphaByte = _mm_set1_epi32(int(0xFF000000u));
  for (; from + 4 <= end; from += 4, to += 4) {
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i alpha = CoveredAlphaFour(s, coverage);
    const __m128i none = _mm_cmpeq_epi32(alpha, zero), whole = _mm_cmpeq_epi32(alpha, opaque);
    if (_mm_movemask_epi8(none) == 0xFFFF) continue;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(to));
    const __m128i sa = _mm_or_si128(s, alphaByte);  // the alpha byte mixes toward 255
    const __m128i pairs = _mm_or_si128(alpha, _mm_slli_epi32(alpha, 16));
    const __m128i aLo = _mm_unpacklo_epi32(pairs, pairs), aHi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i lo = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(sa, zero), aLo), 8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), _mm_sub_epi16(max16, aLo)), 8));
    const __m128i hi = _mm_add_epi16(
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(sa, zero), aHi), 8),
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), _mm_sub_epi16(max16, aHi)), 8));
    const __m128i kept = _mm_or_si128(_mm_and_si128(none, d), _mm_and_si128(whole, s));
    const __m128i out = _mm_or_si128(kept, _mm_andnot_si128(_mm_or_si128(none, whole), _mm_packus_epi16(lo, hi)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), out);
  }
  return from;
}
#endif

// One row, mixed to the same bytes as SDL's own blitter gives for the covered
// alpha, but faster, and skipping the fully transparent pixels that fill most of
// a scrolling band or a sprite's cell.
void BlendRow(const uint32_t* from, uint32_t* to, int count, Coverage coverage) {
  const uint32_t* end = from + count;
#ifdef __SSE2__
  const uint32_t* rest = BlendFour(from, to, end, coverage);
  to += rest - from;
  from = rest;
#endif
  for (; from < end; ++from, ++to) {
    const uint32_t s = *from, alpha = CoveredAlpha(s, coverage);
    if (alpha == 0) continue;
    *to = alpha == 255 ? s : ScaleChannels(s | 0xFF000000u, alpha) + ScaleChannels(*to, 255 - alpha);
  }
}

// Clear gaps shorter than this stay inside a run: blending through a few clear
// pixels costs less than starting another run.
constexpr int kRunGap = 16;

// The picture's runs of pixels that are not fully transparent, row by row.
void FindRuns(Picture& picture, const TextureRead& pixels) {
  picture.runStarts.assign(1, 0);
  picture.runs.clear();
  for (int y = 0; y < picture.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels.pixels()) +
                                                        size_t(y) * pixels.pitch());
    for (int x = 0; x < picture.width;) {
      while (x < picture.width && row[x] >> 24 == 0) ++x;
      if (x == picture.width) break;
      const int begin = x;
      int clear = 0;  // clear pixels just passed: the run ends before them
      for (; x < picture.width && clear < kRunGap; ++x) clear = row[x] >> 24 == 0 ? clear + 1 : 0;
      picture.runs.emplace_back(uint16_t(begin), uint16_t(x - clear));
    }
    picture.runStarts.push_back(uint32_t(picture.runs.size()));
  }
}

// Finds the picture's runs once per version of its pixels; nullptr when they
// can't be read or kept (every pixel is mixed then).
const Picture* RunsOf(Picture& picture) {
  if (picture.runsVersion == picture.version) return &picture;
  TextureRead pixels(picture.texture, nullptr);
  if (!pixels.pixels()) return nullptr;
  try {
    FindRuns(picture, pixels);
  } catch (const std::bad_alloc&) {
    picture.runsVersion = -1;
    return nullptr;
  }
  picture.runsVersion = picture.version;
  return &picture;
}

// SDL's software blend visits every pixel at several times this cost, and a
// strength would need a copy of the picture with it worked into the alpha; the
// heaviest scenes blend two full-screen bands each frame. With the picture's own
// alpha, only its runs are read at all.
bool BlendPlain(Graph& graph, Coverage coverage, int x, int y) {
  const Picture* runs = coverage.ownAlpha ? RunsOf(*graph.picture) : nullptr;
  return ForEachRowOnScreen(graph, x, y, [&](const uint32_t* from, uint32_t* to, int count, int column, int line) {
    if (!runs) return BlendRow(from, to, count, coverage);
    for (uint32_t i = runs->runStarts[size_t(line)]; i < runs->runStarts[size_t(line) + 1]; ++i) {
      const int begin = std::max<int>(runs->runs[i].first, column);
      const int end = std::min<int>(runs->runs[i].second, column + count);
      if (begin < end) BlendRow(from + (begin - column), to + (begin - column), end - begin, coverage);
    }
  });
}

// Where the turned cell sits in its copy: centred on a square that holds it at any angle.
SDL_FRect PlaceInCopy(const Turn& turn, int side) {
  return {float((side - turn.w) / 2), float((side - turn.h) / 2), float(turn.w), float(turn.h)};
}

// The source handed to the copy's own renderer: the cell alone when it is not
// scaled, else the whole picture, so SDL samples exactly what it samples on screen.
SDL_Texture* CopySource(SDL_Renderer* renderer, SDL_Texture* from, const Graph& graph, SDL_Rect* cell) {
  int w = 0, h = 0;
  SDL_QueryTexture(from, nullptr, nullptr, &w, &h);
  const bool scaled = graph.cell.w != graph.lastTurn.w || graph.cell.h != graph.lastTurn.h;
  SDL_Rect area = scaled ? SDL_Rect{0, 0, w, h} : graph.cell;
  *cell = scaled ? graph.cell : SDL_Rect{0, 0, graph.cell.w, graph.cell.h};
  TextureRead pixels(from, &area);
  if (!pixels.pixels()) return nullptr;
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, area.w, area.h);
  if (!texture) return nullptr;
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);  // copies colour and alpha as they come
  SDL_UpdateTexture(texture, nullptr, pixels.pixels(), pixels.pitch());
  return texture;
}

// Turns the cell with SDL's own software renderer onto a transparent square.
bool TurnInto(SDL_Surface* canvas, SDL_Texture* from, const Graph& graph, int side) {
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(canvas);
  if (!renderer) return false;
  SDL_Rect cell;
  SDL_Texture* source = CopySource(renderer, from, graph, &cell);
  const SDL_FRect dst = PlaceInCopy(graph.lastTurn, side);
  bool ok = source && SDL_RenderCopyExF(renderer, source, &cell, &dst, graph.lastTurn.degrees, nullptr,
                                        SDL_FLIP_NONE) == 0;
  SDL_RenderFlush(renderer);
  if (source) SDL_DestroyTexture(source);
  SDL_DestroyRenderer(renderer);
  return ok;
}

std::unique_ptr<TurnedCopy, TurnedCopyCloser> MakeTurnedCopy(const Graph& graph, SDL_Texture* from) {
  const int side = int(std::ceil(std::hypot(graph.lastTurn.w, graph.lastTurn.h))) + 2;
  SDL_Surface* canvas = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!canvas) return nullptr;
  SDL_FillRect(canvas, nullptr, 0);
  std::unique_ptr<TurnedCopy, TurnedCopyCloser> copy(new (std::nothrow) TurnedCopy{graph.lastTurn});
  if (!copy) {
    SDL_FreeSurface(canvas);
    return nullptr;
  }
  copy->side = side;
  if (TurnInto(canvas, from, graph, side)) copy->texture = MakeTexture(SDL_PIXELFORMAT_ARGB8888, side, side);
  if (copy->texture) SDL_UpdateTexture(copy->texture, nullptr, canvas->pixels, canvas->pitch);
  SDL_FreeSurface(canvas);
  if (!copy->texture) return nullptr;
  SDL_SetTextureBlendMode(copy->texture, SDL_BLENDMODE_BLEND);
  return copy;
}

// The turned copy for this draw, made at the second draw in a row with the same
// turn; nullptr where SDL's own draw must be used. Blending leaves pixels the
// copy keeps transparent as they were, so only blended draws use one; and a turn
// reaching past the top or left edge is left to SDL, whose placement there rounds
// towards zero.
TurnedCopy* TurnedFor(Graph& graph, SDL_Texture* texture, const SDL_FRect& dst, double degrees) {
  SDL_BlendMode mode = SDL_BLENDMODE_NONE;
  SDL_GetTextureBlendMode(texture, &mode);
  const Picture& picture = *graph.picture;
  const Turn turn{int(dst.w), int(dst.h), degrees, texture, texture == picture.blended ? picture.blendedKey : -1,
                  picture.version};
  const bool repeated = turn == graph.lastTurn;
  graph.lastTurn = turn;
  if (graph.turned && !(graph.turned->turn == turn)) graph.turned.reset();
  const double reach = std::ceil(std::hypot(dst.w, dst.h)) / 2 + 2;
  if (mode != SDL_BLENDMODE_BLEND || dst.x + dst.w / 2 < reach || dst.y + dst.h / 2 < reach) return nullptr;
  if (!graph.turned && repeated) graph.turned = MakeTurnedCopy(graph, texture);
  return graph.turned.get();
}

int DrawTurned(Graph& graph, SDL_Texture* texture, const SDL_FRect& dst, double degrees) {
  SDL_Renderer* renderer = platform_video::BackRenderer();
  TurnedCopy* copy = TurnedFor(graph, texture, dst, degrees);
  if (!copy) return SDL_RenderCopyExF(renderer, texture, &graph.cell, &dst, degrees, nullptr, SDL_FLIP_NONE);
  const SDL_FRect place = PlaceInCopy(copy->turn, copy->side);
  const SDL_Rect at{int(dst.x - place.x), int(dst.y - place.y), copy->side, copy->side};
  return SDL_RenderCopy(renderer, copy->texture, nullptr, &at);
}

int DrawCell(Graph& graph, const SDL_FRect& dst, double degrees, bool transparent) {
  if (PlainCopyFits(graph, dst, degrees, transparent)) return CopyOpaque(graph, int(dst.x), int(dst.y)) ? 0 : -1;
  if (g_blend.on && g_blend.alpha == 0) return 0;  // nothing would show
  Coverage coverage;
  if (PlainBlendFits(graph, dst, degrees, transparent, &coverage))
    return BlendPlain(graph, coverage, int(dst.x), int(dst.y)) ? 0 : -1;
  SDL_Texture* texture = PrepareTexture(*graph.picture, transparent);
  if (!texture) return 0;
  if (degrees == 0.0) return SDL_RenderCopyF(platform_video::BackRenderer(), texture, &graph.cell, &dst);
  return DrawTurned(graph, texture, dst, degrees);
}

// Copies the part of the back screen at (x, y) into the cell, clipped to both.
int CaptureInto(Graph& graph, int x, int y, int w, int h) {
  SDL_Rect from{x, y, std::min(w, graph.cell.w), std::min(h, graph.cell.h)};
  const SDL_Rect screen{0, 0, platform_video::kScreenWidth, platform_video::kScreenHeight};
  SDL_Rect clipped;
  if (!SDL_IntersectRect(&from, &screen, &clipped)) return 0;
  SDL_Rect to{graph.cell.x + clipped.x - x, graph.cell.y + clipped.y - y, clipped.w, clipped.h};
  const SDL_Surface* back = platform_video::BackSurface();
  Picture& picture = *graph.picture;
  void* pixels = nullptr;
  int pitch = 0;
  Uint32 format = 0;
  SDL_QueryTexture(picture.texture, &format, nullptr, nullptr, nullptr);
  if (SDL_LockTexture(picture.texture, &to, &pixels, &pitch) != 0) return -1;
  const auto* source = static_cast<const uint8_t*>(back->pixels) + clipped.y * back->pitch + clipped.x * 4;
  SDL_ConvertPixels(clipped.w, clipped.h, back->format->format, source, back->pitch, format, pixels, pitch);
  SDL_UnlockTexture(picture.texture);
  picture.blendedKey = -1;
  ++picture.version;
  return 0;
}

}  // namespace

namespace platform_video {

Blend CurrentBlend() { return g_blend; }

void ImagesClose() {
  StopPngDecoders();
  g_graphs.clear();
  g_pictures.clear();
  g_blend = {false, 255};
}

}  // namespace platform_video

// ---- Loading ----------------------------------------------------------------------------

GraphicHandle LoadGraph(const char* path, int) {
  Picture* picture = StartLoad(path, 1);
  if (!picture) return -1;
  return AddGraph(picture, {0, 0, picture->width, picture->height});
}

int LoadDivGraph(const char* path, int count, int across, int down, int cellW, int cellH,
                 GraphicHandle* handles, int) {
  if (!handles || !GridFits(count, across, down, cellW, cellH, platform_video::kMaxImageSide,
                            platform_video::kMaxImageSide))
    return -1;
  Picture* picture = StartLoad(path, count);
  if (!picture) return -1;
  if (!GridFits(count, across, down, cellW, cellH, picture->width, picture->height)) {
    g_pictures.pop_back();  // the grid does not lie inside this image: nothing loads
    return -1;
  }
  for (int k = 0; k < count; ++k)
    handles[k] = AddGraph(picture, {k % across * cellW, k / across * cellH, cellW, cellH});
  return 0;
}

GraphicHandle MakeGraph(int w, int h, int) {
  using platform_video::kMaxImageSide;
  if (!platform_video::BackRenderer() || w < 1 || h < 1 || w > kMaxImageSide || h > kMaxImageSide)
    return -1;
  try {
    g_graphs.reserve(g_graphs.size() + 1);
    g_pictures.reserve(g_pictures.size() + 1);
    auto picture = std::make_unique<Picture>();
    picture->width = w;
    picture->height = h;
    picture->texture = MakeTexture(SDL_PIXELFORMAT_RGB888, w, h);
    if (!picture->texture) return -1;
    std::vector<uint32_t> black(size_t(w) * h, 0);
    SDL_UpdateTexture(picture->texture, nullptr, black.data(), w * 4);
    picture->hasAlpha = false;
    picture->state = PictureState::kReady;
    g_pictures.push_back(std::move(picture));
  } catch (const std::bad_alloc&) {
    return -1;  // no memory for the image: it fails as a load does
  }
  return AddGraph(g_pictures.back().get(), {0, 0, w, h});
}

int GetGraphSize(GraphicHandle handle, int* w, int* hgt) {
  Graph* graph = ReadyGraph(handle);
  if (!graph) return -1;
  if (w) *w = graph->cell.w;
  if (hgt) *hgt = graph->cell.h;
  return 0;
}

int GetDrawScreenGraph(int x1, int y1, int x2, int y2, GraphicHandle handle, int) {
  Graph* graph = ReadyGraph(handle);
  if (!graph || x2 <= x1 || y2 <= y1) return -1;
  return CaptureInto(*graph, x1, y1, x2 - x1, y2 - y1);
}

// ---- Drawing ----------------------------------------------------------------------------

int DrawGraph(int x, int y, GraphicHandle handle, int transparent) {
  Graph* graph = ReadyGraph(handle);
  if (!graph) return -1;
  const SDL_FRect dst{float(x), float(y), float(graph->cell.w), float(graph->cell.h)};
  return DrawCell(*graph, dst, 0.0, transparent != 0);
}

int DrawRotaGraph(int x, int y, double scale, double angle, GraphicHandle handle, int transparent,
                  int) {
  Graph* graph = ReadyGraph(handle);
  if (!graph || !std::isfinite(scale) || !std::isfinite(angle)) return -1;
  const double w = std::round(graph->cell.w * scale), h = std::round(graph->cell.h * scale);
  if (w < 1 || h < 1) return 0;  // shrunk to nothing
  if (w > kMaxDrawSide || h > kMaxDrawSide) return -1;
  // Whole pixels, so a scaled picture keeps its centre where it was asked for.
  const SDL_FRect dst{float(std::floor(x - w / 2 + 0.5)), float(std::floor(y - h / 2 + 0.5)),
                      float(w), float(h)};
  return DrawCell(*graph, dst, angle * 180.0 / kPi, transparent != 0);
}

int SetDrawBlendMode(int mode, int alpha) {
  if (mode == 0) {
    g_blend = {false, 255};
    return 0;
  }
  if (mode != 1) return -1;  // only alpha blending is offered
  g_blend = {true, uint8_t(std::clamp(alpha, 0, 255))};
  return 0;
}
