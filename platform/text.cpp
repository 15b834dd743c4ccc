// Text: colours, the font size, and formatted strings drawn with SDL2_ttf on the
// back screen. The last few rendered strings are kept, as the same text repeats.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <string>

#include "platform/platform.h"
#include "platform/video_internal.h"

namespace {

// DrawFormatString expands the format, finds the font for the current size, takes a texture from
// the small cache or renders one, and copies it to the back screen. Fonts and textures are kept
// between draws and released together in TextClose. The textures belong to the back screen's
// renderer, so TextClose has to run while that renderer still exists.
constexpr int kDefaultFontSize = 16;
constexpr size_t kCachedTexts = 4;

struct RenderedText {
  std::string text;
  int size = 0;
  unsigned int color = 0;
  SDL_Texture* texture = nullptr;
  // The g_useClock value of the last hit or rendering. It is 0 in an unused slot, so empty slots
  // are filled before a used one is replaced.
  uint64_t lastUse = 0;
};

bool g_ttfOpen = false;
int g_fontSize = kDefaultFontSize;
std::map<int, TTF_Font*> g_fonts;  // by size; nullptr once that size failed to open
std::array<RenderedText, kCachedTexts> g_cache;
uint64_t g_useClock = 0;

// A failed open is stored too, so a missing font costs one attempt per size, not one per string
// drawn.
TTF_Font* FontOfSize(int size) {
  auto found = g_fonts.find(size);
  if (found != g_fonts.end()) return found->second;
  TTF_Font* font = g_ttfOpen ? TTF_OpenFont(QUILLBY_FONT_PATH, size) : nullptr;
  g_fonts[size] = font;
  return font;
}

std::string Format(const char* format, va_list args) {
  va_list measure;
  // vsnprintf uses up the list it reads, so the measuring pass gets a copy and args stays fresh
  // for the second pass.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length <= 0) return {};
  // One extra byte takes the terminator: "%d" with 120 measures 3, so 4 bytes are written and the
  // resize drops the last.
  std::string text(size_t(length) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(size_t(length));
  return text;
}

SDL_Texture* Render(TTF_Font* font, const std::string& text, unsigned int color) {
  // Opacity stays full here; the blend strength is applied at draw time, so one cached texture
  // serves every strength.
  const SDL_Color sdlColor{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color), 255};
  SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), sdlColor);
  if (!surface) return nullptr;
  SDL_Texture* texture = SDL_CreateTextureFromSurface(platform_video::BackRenderer(), surface);
  SDL_FreeSurface(surface);
  return texture;
}

// The texture of this text, from the cache or freshly rendered into its oldest slot.
SDL_Texture* TextTexture(TTF_Font* font, const std::string& text, unsigned int color) {
  ++g_useClock;
  for (RenderedText& entry : g_cache) {
    if (entry.texture && entry.size == g_fontSize && entry.color == color && entry.text == text) {
      entry.lastUse = g_useClock;
      return entry.texture;
    }
  }
  RenderedText& slot = *std::min_element(g_cache.begin(), g_cache.end(),
      [](const RenderedText& a, const RenderedText& b) { return a.lastUse < b.lastUse; });
  if (slot.texture) SDL_DestroyTexture(slot.texture);
  // After a failed render the slot holds a null texture, which the lookup skips, so the same text
  // is tried again next time.
  slot = {text, g_fontSize, color, Render(font, text, color), g_useClock};
  return slot.texture;
}

}  // namespace

namespace platform_video {

void TextOpen() { g_ttfOpen = TTF_Init() == 0; }

void TextClose() {
  for (RenderedText& entry : g_cache) {
    if (entry.texture) SDL_DestroyTexture(entry.texture);
    entry = {};
  }
  for (auto& [size, font] : g_fonts)
    if (font) TTF_CloseFont(font);
  g_fonts.clear();
  if (g_ttfOpen) TTF_Quit();
  g_ttfOpen = false;
  g_fontSize = kDefaultFontSize;
}

}  // namespace platform_video

unsigned int GetColor(int red, int green, int blue) {
  // Clamping stops a channel from spilling into its neighbours: (300, -5, 16) gives 0xFF0010.
  auto channel = [](int value) { return unsigned(std::clamp(value, 0, 255)); };
  return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
}

int SetFontSize(int size) {
  g_fontSize = size > 0 ? size : kDefaultFontSize;
  return 0;
}

int DrawFormatString(int x, int y, unsigned int color, const char* format, ...) {
  if (!platform_video::BackRenderer() || !format) return -1;
  TTF_Font* font = FontOfSize(g_fontSize);
  if (!font) return -1;  // no font: the game goes on without text
  va_list args;
  va_start(args, format);
  const std::string text = Format(format, args);
  va_end(args);
  if (text.empty()) return 0;
  // Masking the top byte lets colours that differ only there share a cache entry.
  SDL_Texture* texture = TextTexture(font, text, color & 0xFFFFFFu);
  if (!texture) return -1;
  const platform_video::Blend blend = platform_video::CurrentBlend();
  if (blend.on && blend.alpha == 0) return 0;
  int w = 0, h = 0;
  SDL_QueryTexture(texture, nullptr, nullptr, &w, &h);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureAlphaMod(texture, blend.alpha);
  const SDL_Rect dst{x, y, w, h};
  return SDL_RenderCopy(platform_video::BackRenderer(), texture, nullptr, &dst);
}
