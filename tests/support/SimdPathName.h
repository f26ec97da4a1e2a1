#pragma once
// The name of an instruction-set path for the tests run once on each.
#include <string>

#include "common/SimdPath.h"

namespace vorn_test {

// "Plain", "Sse2", "Avx2" or "Avx512": a parameterised case's name.
inline std::string TestNameOf(Vorn2DEngine::internal::SimdPath path) {
  static const char* const kNames[] = {"Plain", "Sse2", "Avx2", "Avx512"};
  return kNames[static_cast<int>(path)];
}

}  // namespace vorn_test
