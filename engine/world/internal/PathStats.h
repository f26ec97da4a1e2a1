#pragma once
// Time spent in route searches, for the benchmarks; off unless switched on.
#include <cstdint>

namespace Vorn2DEngine::internal {

struct PathStats {
  bool timing = false;   // when set, every FindPath adds its time and count
  int64_t searches = 0;
  int64_t nanoseconds = 0;
};

PathStats& PathSearchStats();

}  // namespace Vorn2DEngine::internal
