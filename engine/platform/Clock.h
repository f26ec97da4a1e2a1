#pragma once
#include <cstdint>

namespace Vorn2DEngine::platform {

// The engine's millisecond tick: an unsigned 32-bit count that wraps after 49.7 days.
// It is SDL's tick (milliseconds since the SDL timer started), which is also the clock
// of the input records' timestamps. A test can take the clock over.
class Clock {
 public:
  static uint32_t Ticks();

  // Test clock: while set, Ticks() returns the given value.
  static void SetTestTicks(uint32_t ticks);
  static void AdvanceTestTicks(uint32_t milliseconds);
  static void UseRealTicks();
  static bool IsTestClock();
};

}  // namespace Vorn2DEngine::platform
