// The test clock: while a test has set it, every backend's Clock::Ticks() gives its value.
#include "../platform/Clock.h"

#include <atomic>

namespace Vorn2DEngine::platform {
namespace {
std::atomic<bool> g_testClock{false};
std::atomic<uint32_t> g_testTicks{0};
}  // namespace

void Clock::SetTestTicks(uint32_t ticks) {
  g_testTicks.store(ticks, std::memory_order_release);
  g_testClock.store(true, std::memory_order_release);
}

void Clock::AdvanceTestTicks(uint32_t milliseconds) {
  g_testTicks.fetch_add(milliseconds, std::memory_order_acq_rel);
  g_testClock.store(true, std::memory_order_release);
}

void Clock::UseRealTicks() { g_testClock.store(false, std::memory_order_release); }

bool Clock::IsTestClock() { return g_testClock.load(std::memory_order_acquire); }

bool Clock::TestTicks(uint32_t* ticks) {
  if (!g_testClock.load(std::memory_order_acquire)) return false;
  *ticks = g_testTicks.load(std::memory_order_acquire);
  return true;
}

}  // namespace Vorn2DEngine::platform
