// The frame loop's own cost per frame: message pump, clock, the four updates and an
// empty frame callback.
#include <benchmark/benchmark.h>

#include "core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {
CRoot* g_root = nullptr;
long g_framesLeft = 0;
void EmptyFrame() {
  if (--g_framesLeft <= 0) g_root->Quit();
}
}  // namespace

static void BM_FrameLoop(benchmark::State& state) {
  g_root = CreateRoot();
  g_root->Init("bench_frame_loop.log", 320, 240, 32);
  g_root->frameCallback = EmptyFrame;
  const long framesPerRun = 1000;
  for (auto _ : state) {
    g_framesLeft = framesPerRun;
    g_root->quitRequested = false;  // the benchmark reuses one root for many runs
    g_root->Run();
  }
  state.SetItemsProcessed(state.iterations() * framesPerRun);
  g_root->Shutdown();
  delete g_root;
}
BENCHMARK(BM_FrameLoop)->Unit(benchmark::kMicrosecond);
