// What hostile or extreme inputs cost: a 68-byte bitmap that declares 2^26 pixels and a
// PNG chunk that claims 1.7 GB past the end of its file (both refused before decoding),
// a line of a mebibyte drawn as one line, and long lines that all differ, with the
// bytes the text caches keep afterwards ("cached_MiB") and the whole heap ("heap_MiB").
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "core/Vorn2DEngine.h"
#include "fixtures/WavWriter.h"
#include "render/ImageLoader.h"
#include "render/Text.h"
#include "support/Support.h"

using namespace Vorn2DEngine;

namespace {

using vorn_test::Le32;

void Write(const char* path, const std::string& bytes) {
  if (!vorn_test::WriteFile(path, bytes)) std::fprintf(stderr, "bench_hostile: cannot write %s\n", path);
}

void LoadEach(benchmark::State& state, const char* path) {
  for (auto _ : state) {
    std::unique_ptr<platform::Bitmap> bitmap(platform::ImageLoader::Load(path, 0, 0));
    benchmark::DoNotOptimize(bitmap.get());
  }
}

void BM_TinyRunLengthBitmapOf2p26Pixels(benchmark::State& state) {
  Write("hostile.bmp", "BM" + Le32(68) + Le32(0) + Le32(62) + Le32(40) + Le32(8192) + Le32(8192) +
                           std::string("\x01\x00\x08\x00", 4) + Le32(1) + Le32(6) + Le32(2835) + Le32(2835) +
                           Le32(2) + Le32(0) + Le32(0x00336699) + Le32(0x00FFFFFF) +
                           std::string("\x04\x00\x00\x00\x00\x01", 6));
  LoadEach(state, "hostile.bmp");
}
BENCHMARK(BM_TinyRunLengthBitmapOf2p26Pixels)->Unit(benchmark::kMicrosecond);

void BM_PngChunkPastItsEnd(benchmark::State& state) {
  // Signature, IHDR of 3 x 2 (CRC right), then a chunk claiming 0x6a6a6a6a bytes.
  Write("hostile.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x03\0\0\0\x02\x08\x06\0\0\0\x9d\x74\x66\x1a", 33) +
                           std::string(64, 'j'));
  LoadEach(state, "hostile.png");
}
BENCHMARK(BM_PngChunkPastItsEnd)->Unit(benchmark::kMicrosecond);

class Text : public benchmark::Fixture {
 public:
  void SetUp(const benchmark::State&) override {
    root = CreateRoot();
    root->Init("bench_hostile.log", 800, 600, 32);
    gs = root->GetGraphicSystem();
  }
  void TearDown(const benchmark::State&) override {
    root->Shutdown();
    delete root;
  }
  void ReportCache(benchmark::State& state) {
    state.counters["cached_MiB"] = gs->font ? static_cast<double>(gs->font->CachedBytes()) / (1 << 20) : 0.0;
    const struct mallinfo2 m = mallinfo2();
    state.counters["heap_MiB"] = static_cast<double>(m.uordblks + m.hblkhd) / (1 << 20);
  }
  CRoot* root = nullptr;
  CGraphicSystem* gs = nullptr;
};

BENCHMARK_DEFINE_F(Text, MebibyteLine)(benchmark::State& state) {
  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Hollow mark text ";
  for (auto _ : state) gs->DrawTextInBox(huge.c_str(), 400, 300, 0, 0, 0x00FFFFFF, -1);
  ReportCache(state);
}
BENCHMARK_REGISTER_F(Text, MebibyteLine)->Unit(benchmark::kMillisecond);

// 1,100 lines of 2,000 characters that differ where they can be seen, each drawn once
// per iteration: the cache of rendered lines is emptied whenever it reaches 8 MiB.
BENCHMARK_DEFINE_F(Text, ThousandLongLines)(benchmark::State& state) {
  std::string line(2000, 'x');
  for (auto _ : state) {
    for (int i = 0; i < 1100; ++i) {
      std::snprintf(line.data() + 996, 8, "%07d", i);  // in the middle, where it can be seen
      line[1003] = ' ';
      gs->DrawTextInBox(line.c_str(), 400, 300, 0, 0, 0x00FFFFFF, -1);
    }
  }
  ReportCache(state);
}
BENCHMARK_REGISTER_F(Text, ThousandLongLines)->Unit(benchmark::kMillisecond);

}  // namespace
