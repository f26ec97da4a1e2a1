// The frame loop's own cost per frame (message pump, clock, the four updates and an
// empty frame callback) against the floor of any frame loop on SDL: a loop that empties
// SDL's event queue, reads the tick and calls the same callback. Both in alternating
// short batches; each side's frames are counted. No aim is set: the engine's updates do
// more than the floor (they read the input devices and look at the sound system).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include "Interleaved.h"
#include "core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {
constexpr long kFramesPerBatch = 100;
CRoot* g_root = nullptr;
long g_framesLeft = 0;
long g_frames = 0;
void EmptyFrame() {
  ++g_frames;
  if (--g_framesLeft <= 0) g_root->Quit();
}
}  // namespace

static void BM_FrameLoop(benchmark::State& state) {
  g_root = CreateRoot();
  if (!g_root->Init("bench_frame_loop.log", 320, 240, 32)) {
    state.SkipWithError("Init failed");
    return;
  }
  g_root->frameCallback = EmptyFrame;
  long engineFrames = 0, floorFrames = 0;
  auto engine = [&] {
    g_framesLeft = kFramesPerBatch;
    g_root->quitRequested = false;  // one root runs many times
    g_frames = 0;
    g_root->Run();
    engineFrames += g_frames;
  };
  auto floor = [&] {
    g_frames = 0;
    for (long i = 0; i < kFramesPerBatch; ++i) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) {
      }
      benchmark::DoNotOptimize(SDL_GetTicks());
      EmptyFrame();
    }
    floorFrames += g_frames;
  };
  vorn_bench::Interleaved t{};
  for (auto _ : state) t = vorn_bench::TimeInterleaved(engine, floor, 1, 101);
  if (engineFrames != floorFrames || engineFrames != 101 * kFramesPerBatch)
    state.SkipWithError("a side did not run its frames");
  t.engineNs /= kFramesPerBatch;
  t.referenceNs /= kFramesPerBatch;
  vorn_bench::ReportRatio(state, "frame loop per frame vs the floor of an SDL loop", t);
  g_root->Shutdown();
  delete g_root;
}
BENCHMARK(BM_FrameLoop)->Iterations(1)->Unit(benchmark::kMillisecond);
