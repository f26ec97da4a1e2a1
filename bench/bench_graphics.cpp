// The software renderer against SDL2's own blitter doing the same work on surfaces of
// the same format, SDL at its best: colour keys run-length encoded (SDL_RLEACCEL) where
// that is faster, the faster of the encoded and plain surface chosen for each kind of
// copy, text rendered once as a game would keep it. Presentation is left out of both
// sides (the engine's window covers the screen, not the game's size). Both sides are
// timed in alternating short batches; each comparison checks once that both drew the
// same pixels. Aim: the typical frame at least 5 times faster than SDL.
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Interleaved.h"
#include "core/Vorn2DEngine.h"
#include "render/Display.h"
#include "render/PixelOps.h"
#include "render/Text.h"

using namespace Vorn2DEngine;

namespace {

constexpr int kW = 800, kH = 600;

// A picture of the size with key pixels where `keyed` says.
SDL_Surface* Picture(int w, int h, const std::function<bool(int, int)>& keyed) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      static_cast<uint32_t*>(s->pixels)[y * (s->pitch / 4) + x] =
          keyed(x, y) ? 0x00FF00FF : static_cast<uint32_t>((x * 4) << 16 | (y * 4) << 8 | 0x40);
  return s;
}

// An isometric tile: the corners outside the diamond are the key.
bool TileKey(int x, int y) { return std::abs(x - 32) * 36 + std::abs(y - 18) * 64 > 32 * 36; }
bool SpriteKey(int x, int y) { return (x - 16) * (x - 16) + (y - 16) * (y - 16) > 15 * 15; }

// A copy of the picture with its colour key, run-length encoded or not.
SDL_Surface* Keyed(SDL_Surface* picture, bool rle) {
  SDL_Surface* s = SDL_DuplicateSurface(picture);
  SDL_SetColorKey(s, SDL_TRUE, 0x00FF00FF);
  SDL_SetSurfaceRLE(s, rle ? 1 : 0);
  return s;
}

struct Engine {
  CRoot* root = nullptr;
  CGraphicSystem* gs = nullptr;
  Engine() {
    root = CreateRoot();
    root->Init("bench_graphics.log", kW, kH, 32);
    gs = root->GetGraphicSystem();
  }
  ~Engine() {
    root->Shutdown();
    delete root;
  }
  bool Load(int slot, SDL_Surface* picture, const char* file) {
    SDL_SaveBMP(picture, file);
    char name[260];
    std::snprintf(name, sizeof(name), "%s", file);
    return gs->LoadTexture(slot, name, picture->w, picture->h);
  }
};

// Whether two pixels differ by at most `tolerance` in each channel.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8)
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

// The share of pixels the engine's back buffer and SDL's screen hold alike, within the
// tolerance in each channel.
double SamePixels(const platform::Surface* ours, const SDL_Surface* theirs, int tolerance) {
  long same = 0;
  for (int y = 0; y < kH; ++y) {
    const auto* b = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(theirs->pixels) + y * theirs->pitch);
    for (int x = 0; x < kW; ++x) same += Near(ours->PixelAt(x, y), b[x], tolerance);
  }
  return static_cast<double>(same) / (kW * kH);
}

// Both sides drew alike, and not the clear colour alone. Same-size copies are checked
// pixel for pixel (`exact`). Stretched copies sample their columns each in its own
// rounding (SDL steps in 16.16 fixed point, the engine exactly), and text is blended in
// each side's own rounding: those are checked within a small difference per channel,
// which the neighbouring pixels of the test pictures keep to, at nearly every pixel.
void CheckSamePixels(benchmark::State& state, const char* what, const platform::Surface* ours,
                     const SDL_Surface* theirs, bool exact, uint32_t clear) {
  const double same = SamePixels(ours, theirs, exact ? 0 : 8);
  long drawn = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) drawn += ours->PixelAt(x, y) != clear;
  state.counters["same_pixels"] = same;
  std::printf("%s: %.4f of the pixels alike%s, %ld drawn\n", what, same, exact ? "" : " (within 8)", drawn);
  if (same < (exact ? 1.0 : 0.97) || drawn == 0) state.SkipWithError("the two sides did not draw the same picture");
}

struct SdlFont {
  TTF_Font* font = nullptr;
  // The face the engine uses, at the largest size whose cell fits 22 pixels (as the engine opens it).
  SdlFont() {
    TTF_Init();
    std::unique_ptr<platform::Font> probe(platform::Font::Create("Hollowmark", 22, 400));
    font = TTF_OpenFont(probe->FacePath(), 22);
    for (int size = 22; size > 1 && TTF_FontHeight(font) > 22; --size) TTF_SetFontSize(font, size - 1);
  }
  ~SdlFont() {
    TTF_CloseFont(font);
    TTF_Quit();
  }
};

// The typical frame: clear, 2,000 keyed 64 x 36 tiles, 200 sprites stretched from
// 32 x 32 to 48 x 64, 20 lines of text.
struct Frame {
  static constexpr uint32_t kClear = 0x00102030;
  SDL_Surface* tile = Picture(64, 36, TileKey);
  SDL_Surface* sprite = Picture(32, 32, SpriteKey);
  std::vector<std::string> lines;
  std::vector<SDL_Surface*> rendered;  // SDL's text, rendered once

  explicit Frame(TTF_Font* font) {
    for (int i = 0; i < 20; ++i) lines.push_back("Line " + std::to_string(i) + ": the quick brown fox jumps");
    for (const auto& l : lines) rendered.push_back(TTF_RenderText_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255}));
  }
  ~Frame() {
    for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
    SDL_FreeSurface(tile);
    SDL_FreeSurface(sprite);
  }
  static SDL_Rect TileAt(int i) { return {(i % 50) * 17 - 20, (i / 50) * 16 - 10, 64, 36}; }
  static SDL_Rect SpriteAt(int i) { return {(i * 37) % 820 - 10, (i * 53) % 620 - 10, 48, 64}; }

  void DrawEngine(CGraphicSystem* gs) const {
    gs->Clear(kClear, -1);
    for (int i = 0; i < 2000; ++i) gs->DrawTexture(0, TileAt(i).x, TileAt(i).y, 64, 36, -1);
    for (int i = 0; i < 200; ++i) gs->DrawTexture(1, SpriteAt(i).x, SpriteAt(i).y, 48, 64, -1);
    for (int i = 0; i < 20; ++i) gs->DrawText(lines[i].c_str(), 10, 10 + 28 * i, 0x00FFFFFF, false, -1);
  }
  void DrawSdl(SDL_Surface* screen, SDL_Surface* keyedTile, SDL_Surface* keyedSprite) const {
    SDL_FillRect(screen, nullptr, kClear);
    for (int i = 0; i < 2000; ++i) {
      SDL_Rect d = TileAt(i);
      SDL_BlitSurface(keyedTile, nullptr, screen, &d);
    }
    for (int i = 0; i < 200; ++i) {
      SDL_Rect d = SpriteAt(i);
      SDL_BlitScaled(keyedSprite, nullptr, screen, &d);
    }
    for (int i = 0; i < 20; ++i) {
      SDL_Rect d{10, 10 + 28 * i, 0, 0};
      SDL_BlitSurface(rendered[i], nullptr, screen, &d);
    }
  }
};

// The keyed surfaces, encoded and plain, that SDL's side may use.
struct KeyedPair {
  SDL_Surface* rle;
  SDL_Surface* plain;
  explicit KeyedPair(SDL_Surface* picture) : rle(Keyed(picture, true)), plain(Keyed(picture, false)) {}
  ~KeyedPair() {
    SDL_FreeSurface(rle);
    SDL_FreeSurface(plain);
  }
  SDL_Surface* Pick(bool encoded) const { return encoded ? rle : plain; }
};

// The engine's frame on each path of the pixel loops the processor has, for the record
// (a processor without AVX-512 or AVX2 takes a narrower one).
void PrintEachPath(const std::function<void()>& ours, const std::function<void()>& theirs) {
  using platform::pixels::Path;
  const std::pair<Path, const char*> paths[] = {
      {Path::Plain, "plain loops"}, {Path::Sse2, "SSE2"}, {Path::Avx2, "AVX2"}, {Path::Avx512, "AVX-512"}};
  for (const auto& [path, name] : paths) {
    if (platform::pixels::UsePath(path) != path) continue;
    const vorn_bench::Interleaved t = vorn_bench::TimeInterleaved(ours, theirs, 2, 11);
    std::printf("typical frame on the %s: %.3f ms, %.2f times faster than SDL\n", name, t.engineNs / 1e6,
                t.referenceNs / t.engineNs);
  }
  platform::pixels::UsePath(Path::Avx512);
}

}  // namespace

static void BM_TypicalFrame(benchmark::State& state) {
  Engine engine;
  SdlFont font;
  Frame frame(font.font);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  if (!engine.Load(0, frame.tile, "bench_tile.bmp") || !engine.Load(1, frame.sprite, "bench_sprite.bmp")) {
    state.SkipWithError("the textures did not load");
    return;
  }
  const KeyedPair tiles(frame.tile), sprites(frame.sprite);
  std::vector<std::pair<std::string, std::function<void()>>> ways;
  for (int w = 0; w < 4; ++w)
    ways.emplace_back(std::string("tiles ") + (w & 1 ? "RLE" : "plain") + ", sprites " + (w & 2 ? "RLE" : "plain"),
                      [&, w] { frame.DrawSdl(screen, tiles.Pick(w & 1), sprites.Pick(w & 2)); });
  const size_t best = vorn_bench::Fastest(ways, 2, 7);
  std::printf("typical frame: SDL at its best with %s\n", ways[best].first.c_str());

  auto ours = [&] { frame.DrawEngine(engine.gs); };
  vorn_bench::Interleaved t{};
  for (auto _ : state) t = vorn_bench::TimeInterleaved(ours, ways[best].second, 3, 31);
  PrintEachPath(ours, ways[best].second);
  CheckSamePixels(state, "typical frame", engine.gs->backBuffer, screen, false, Frame::kClear);
  vorn_bench::ReportSpeedup(state, "typical frame vs SDL's blitter", t, 5.0);
  SDL_FreeSurface(screen);
}
BENCHMARK(BM_TypicalFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

// A full-screen render surface, a tenth of it key pixels, composed onto the back buffer;
// also against memcpy of the same bytes ("of_memcpy": memcpy's time over the engine's,
// 1.0 being memory bandwidth).
static void BM_FullScreenKeyedCopy(benchmark::State& state) {
  Engine engine;
  CGraphicSystem* gs = engine.gs;
  gs->CreateRenderSurface(0);
  gs->renderSurfaces[0]->Create(kW, kH);
  SDL_Surface* picture = Picture(kW, kH, [](int x, int y) { return (x / 8 + y) % 10 == 0; });
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      gs->DrawPixel(x, y, static_cast<uint32_t*>(picture->pixels)[y * (picture->pitch / 4) + x], 0);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  const KeyedPair source(picture);
  std::vector<std::pair<std::string, std::function<void()>>> ways;
  for (int w = 0; w < 2; ++w)
    ways.emplace_back(w ? "RLE" : "plain", [&, w] { SDL_BlitSurface(source.Pick(w), nullptr, screen, nullptr); });
  const size_t best = vorn_bench::Fastest(ways, 20, 7);

  auto ours = [&] { gs->DrawRenderSurface(0); };
  std::vector<uint8_t> from(kW * kH * 4, 1), to(kW * kH * 4);
  auto copy = [&] {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  };
  vorn_bench::Interleaved t{}, m{};
  for (auto _ : state) {
    t = vorn_bench::TimeInterleaved(ours, ways[best].second, 20, 31);
    m = vorn_bench::TimeInterleaved(ours, copy, 20, 31);
  }
  std::printf("full-screen keyed copy: SDL at its best %s\n", ways[best].first.c_str());
  CheckSamePixels(state, "full-screen keyed copy", gs->backBuffer, screen, true, 0);
  vorn_bench::ReportSpeedup(state, "full-screen keyed copy vs SDL's blitter", t, 0);
  state.counters["of_memcpy"] = m.referenceNs / m.engineNs;
  std::printf("full-screen keyed copy: %.2f of memcpy's speed\n", m.referenceNs / m.engineNs);
  SDL_FreeSurface(screen);
  SDL_FreeSurface(picture);
}
BENCHMARK(BM_FullScreenKeyedCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

// Small copies: a 16 x 16 texture at its size, and stretched to 24 x 24, at changing places.
static void BM_SmallCopy(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Engine engine;
  SDL_Surface* picture = Picture(16, 16, SpriteKey);
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  if (!engine.Load(0, picture, "bench_small.bmp")) {
    state.SkipWithError("the texture did not load");
    return;
  }
  const KeyedPair small(picture);
  int i = 0, j = 0;
  auto ours = [&] { engine.gs->DrawTexture(0, (i * 7) % 700, (i * 11) % 500, size, size, -1), ++i; };
  std::vector<std::pair<std::string, std::function<void()>>> ways;
  for (int w = 0; w < 2; ++w)
    ways.emplace_back(w ? "RLE" : "plain", [&, w] {
      SDL_Rect d{(j * 7) % 700, (j * 11) % 500, size, size};
      SDL_BlitScaled(small.Pick(w), nullptr, screen, &d);
      ++j;
    });
  const size_t best = vorn_bench::Fastest(ways, 2000, 7);
  vorn_bench::Interleaved t{};
  for (auto _ : state) t = vorn_bench::TimeInterleaved(ours, ways[best].second, 2000, 31);
  // Both sides drew the same copies at the same places: start both afresh and draw a few.
  engine.gs->Clear(0, -1);
  SDL_FillRect(screen, nullptr, 0);
  i = j = 0;
  for (int k = 0; k < 5000; ++k) ours(), ways[best].second();
  const std::string what = "small copy " + std::to_string(size) + " (SDL " + ways[best].first + ")";
  CheckSamePixels(state, what.c_str(), engine.gs->backBuffer, screen, size == 16, 0);
  vorn_bench::ReportSpeedup(state, (what + " vs SDL's blitter").c_str(), t, 0);
  SDL_FreeSurface(screen);
  SDL_FreeSurface(picture);
}
BENCHMARK(BM_SmallCopy)->Arg(16)->Arg(24)->Iterations(1)->Unit(benchmark::kMillisecond);
