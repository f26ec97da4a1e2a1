#pragma once
// The instruction sets the renderer's and the mixer's inner loops are written for, and
// the choice of one at run time: the widest the processor has, unless a test or a
// benchmark asks for a narrower one (the plain loops being the reference of the others).
#include <algorithm>

namespace Vorn2DEngine::internal {

enum class SimdPath { Plain, Sse2, Avx2, Avx512 };

// The widest path the processor (and the system, which must save the wider registers)
// has; AVX-512 needs its F and BW parts.
inline SimdPath WidestSimdPath() {
  __builtin_cpu_init();  // also when asked before the C library's constructors ran
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return SimdPath::Avx512;
  return __builtin_cpu_supports("avx2") ? SimdPath::Avx2 : SimdPath::Sse2;
}

// The path a set of loops uses.
class SimdChoice {
 public:
  SimdPath Current() const { return current_; }
  // The widest path up to `widest` there is; returns it.
  SimdPath Use(SimdPath widest) {
    current_ = std::min(widest, WidestSimdPath());
    return current_;
  }

 private:
  SimdPath current_ = WidestSimdPath();
};

}  // namespace Vorn2DEngine::internal
