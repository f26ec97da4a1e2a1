// The software renderer against SDL2's own blitter doing the same work on surfaces of
// the same format: a typical frame, a full-screen colour-keyed copy and single small
// copies. Each benchmark times the engine in its loop, then times both sides again
// over the same repetitions and reports sdl_us / engine_us as "speedup"; the
// full-screen copy also reports memcpy of the same bytes ("of_memcpy" = memcpy time
// over the engine's time, 1.0 being memory bandwidth).
#include <SDL.h>
#include <SDL_ttf.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/Vorn2DEngine.h"
#include "platform/Text.h"

using namespace Vorn2DEngine;

namespace {

constexpr int kW = 800, kH = 600;

// The best of five runs of `reps` calls, in microseconds per call.
double TimeOf(const std::function<void()>& work, int reps) {
  double best = 1e30;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) work();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / reps);
  }
  return best;
}

void Report(benchmark::State& state, const std::function<void()>& engine, const std::function<void()>& sdl,
            int reps) {
  const double e = TimeOf(engine, reps), s = TimeOf(sdl, reps);
  state.counters["engine_us"] = e;
  state.counters["sdl_us"] = s;
  state.counters["speedup"] = s / e;
}

// A picture of the size with key pixels where `keyed` says, written as a 24-bit BMP.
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
  void Load(int slot, SDL_Surface* picture, const char* file) {
    SDL_SaveBMP(picture, file);
    char name[260];
    std::snprintf(name, sizeof(name), "%s", file);
    gs->LoadTexture(slot, name, picture->w, picture->h);
  }
};

// The SDL side: a screen surface of the same format and a window to present it in.
struct Sdl {
  SDL_Surface* screen = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 32, SDL_PIXELFORMAT_RGB888);
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  void OpenWindow() {
    window = SDL_CreateWindow("reference", 0, 0, kW, kH, SDL_WINDOW_HIDDEN);
    renderer = SDL_CreateRenderer(window, -1, 0);
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, kW, kH);
  }
  void Present() {
    SDL_UpdateTexture(texture, nullptr, screen->pixels, screen->pitch);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
  }
  ~Sdl() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    SDL_FreeSurface(screen);
  }
};

SDL_Surface* Keyed(SDL_Surface* s) {
  SDL_SetColorKey(s, SDL_TRUE, 0x00FF00FF);
  return s;
}

}  // namespace

// Clear, 2,000 keyed 64 x 36 tiles, 200 sprites stretched from 32 x 32 to 48 x 64,
// 20 lines of text, flip.
static void BM_TypicalFrame(benchmark::State& state) {
  Engine engine;
  Sdl sdl;
  sdl.OpenWindow();
  SDL_Surface* tile = Keyed(Picture(64, 36, TileKey));
  SDL_Surface* sprite = Keyed(Picture(32, 32, SpriteKey));
  engine.Load(0, tile, "bench_tile.bmp");
  engine.Load(1, sprite, "bench_sprite.bmp");
  std::vector<std::string> lines;
  for (int i = 0; i < 20; ++i) lines.push_back("Line " + std::to_string(i) + ": the quick brown fox jumps");

  TTF_Init();
  std::unique_ptr<platform::Font> probe(platform::Font::Create("Hollowmark", 22, 400));
  TTF_Font* font = TTF_OpenFont(probe->FacePath(), 18);
  std::vector<SDL_Surface*> rendered;  // SDL's text, rendered once as a game would keep it
  for (const auto& l : lines) rendered.push_back(TTF_RenderText_Blended(font, l.c_str(), SDL_Color{255, 255, 255, 255}));

  auto tileAt = [](int i, int* x, int* y) {
    *x = (i % 50) * 17 - 20;
    *y = (i / 50) * 16 - 10;
  };
  auto spriteAt = [](int i, int* x, int* y) {
    *x = (i * 37) % 820 - 10;
    *y = (i * 53) % 620 - 10;
  };
  auto ours = [&] {
    CGraphicSystem* gs = engine.gs;
    gs->Clear(0x00102030, -1);
    int x, y;
    for (int i = 0; i < 2000; ++i) tileAt(i, &x, &y), gs->DrawTexture(0, x, y, 64, 36, -1);
    for (int i = 0; i < 200; ++i) spriteAt(i, &x, &y), gs->DrawTexture(1, x, y, 48, 64, -1);
    for (int i = 0; i < 20; ++i) gs->DrawText(lines[i].c_str(), 10, 10 + 28 * i, 0x00FFFFFF, false, -1);
    gs->Flip();
  };
  auto theirs = [&] {
    SDL_FillRect(sdl.screen, nullptr, 0x00102030);
    int x, y;
    for (int i = 0; i < 2000; ++i) {
      tileAt(i, &x, &y);
      SDL_Rect d{x, y, 64, 36};
      SDL_BlitScaled(tile, nullptr, sdl.screen, &d);
    }
    for (int i = 0; i < 200; ++i) {
      spriteAt(i, &x, &y);
      SDL_Rect d{x, y, 48, 64};
      SDL_BlitScaled(sprite, nullptr, sdl.screen, &d);
    }
    for (int i = 0; i < 20; ++i) {
      SDL_Rect d{10, 10 + 28 * i, 0, 0};
      SDL_BlitSurface(rendered[i], nullptr, sdl.screen, &d);
    }
    sdl.Present();
  };
  for (auto _ : state) ours();
  Report(state, ours, theirs, 20);
  for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
  TTF_CloseFont(font);
  TTF_Quit();
  SDL_FreeSurface(tile);
  SDL_FreeSurface(sprite);
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMicrosecond);

// A full-screen render surface, a tenth of it key pixels, composed onto the back buffer.
static void BM_FullScreenKeyedCopy(benchmark::State& state) {
  Engine engine;
  Sdl sdl;
  CGraphicSystem* gs = engine.gs;
  gs->CreateRenderSurface(0);
  gs->renderSurfaces[0]->Create(kW, kH);
  SDL_Surface* source = Keyed(Picture(kW, kH, [](int x, int y) { return (x / 8 + y) % 10 == 0; }));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      gs->DrawPixel(x, y, static_cast<uint32_t*>(source->pixels)[y * (source->pitch / 4) + x], 0);
  auto ours = [&] { gs->DrawRenderSurface(0); };
  auto theirs = [&] {
    SDL_Rect d{0, 0, kW, kH};
    SDL_BlitScaled(source, nullptr, sdl.screen, &d);
  };
  std::vector<uint8_t> from(kW * kH * 4, 1), to(kW * kH * 4);
  auto copy = [&] {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  };
  for (auto _ : state) ours();
  Report(state, ours, theirs, 200);
  const double m = TimeOf(copy, 200);
  state.counters["memcpy_us"] = m;
  state.counters["of_memcpy"] = m / state.counters["engine_us"];
  state.SetBytesProcessed(state.iterations() * kW * kH * 4);
  SDL_FreeSurface(source);
}
BENCHMARK(BM_FullScreenKeyedCopy)->Unit(benchmark::kMicrosecond);

// One small copy: a 16 x 16 texture at its size, and stretched to 24 x 24.
static void BM_SmallCopy(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Engine engine;
  Sdl sdl;
  SDL_Surface* small = Keyed(Picture(16, 16, SpriteKey));
  engine.Load(0, small, "bench_small.bmp");
  int i = 0;
  auto ours = [&] {
    engine.gs->DrawTexture(0, (i * 7) % 700, (i * 11) % 500, size, size, -1);
    ++i;
  };
  auto theirs = [&] {
    SDL_Rect d{(i * 7) % 700, (i * 11) % 500, size, size};
    SDL_BlitScaled(small, nullptr, sdl.screen, &d);
    ++i;
  };
  for (auto _ : state) ours();
  Report(state, ours, theirs, 20000);
  SDL_FreeSurface(small);
}
BENCHMARK(BM_SmallCopy)->Arg(16)->Arg(24)->Unit(benchmark::kNanosecond);
