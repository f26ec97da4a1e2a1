// The engine's tick without a platform library: milliseconds of the monotonic clock since
// the first reading, so that it starts near 0 as SDL's does.
#include <chrono>

#include "../Clock.h"

namespace Vorn2DEngine::platform {

uint32_t Clock::Ticks() {
  uint32_t ticks;
  if (TestTicks(&ticks)) return ticks;
  using std::chrono::steady_clock;
  static const steady_clock::time_point start = steady_clock::now();
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(steady_clock::now() - start);
  return static_cast<uint32_t>(elapsed.count());  // wraps as the tick does
}

}  // namespace Vorn2DEngine::platform
