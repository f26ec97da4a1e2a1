#pragma once
#include <cstdint>

namespace Vorn2DEngine::platform {

// The engine's millisecond tick: an unsigned 32-bit count that wraps after 49.7 days.
// It is SDL's tick (milliseconds since the SDL timer started; the null backend's counts
// from its first reading), which is also the clock of the input records' timestamps. A
// test can take the clock over. Ticks() is the platform backend's; the test clock is
// the engine's own (clock/TestClock.cpp).
class Clock {
 public:
  static uint32_t Ticks();

  // Test clock: while set, Ticks() returns the given value.
  static void SetTestTicks(uint32_t ticks);
  static void AdvanceTestTicks(uint32_t milliseconds);
  static void UseRealTicks();
  static bool IsTestClock();
  // For the backends' Ticks(): true, with the test clock's value, while a test has the
  // clock.
  static bool TestTicks(uint32_t* ticks);
};

}  // namespace Vorn2DEngine::platform
