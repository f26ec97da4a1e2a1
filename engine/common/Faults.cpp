/*
 * Keeps armed steps and their remaining failures in a mutex-guarded map; each change to its size
 * refreshes, under the same lock, the atomic count ShouldFail reads first.
 */
#include "Faults.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace Vorn2DEngine::platform {
namespace {

std::mutex& FaultMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, int>& Armed() {
  static std::map<std::string, int> armed;
  return armed;
}
// Lets the common case (nothing armed) skip the lock; steps may be checked from the
// audio and network threads too.
std::atomic<int> g_armedCount{0};

}  // namespace

bool ShouldFail(const char* step) {
  if (g_armedCount.load(std::memory_order_acquire) == 0) return false;
  std::lock_guard<std::mutex> lock(FaultMutex());
  auto it = Armed().find(step);
  if (it == Armed().end()) return false;
  // Armed with 2, a step goes to 1, then to 0 and is erased, both calls returning true; -1 never
  // counts down.
  if (it->second > 0 && --it->second == 0) {
    Armed().erase(it);
    g_armedCount.store(static_cast<int>(Armed().size()), std::memory_order_release);
  }
  return true;
}

void ArmFault(const char* step, int count) {
  std::lock_guard<std::mutex> lock(FaultMutex());
  // Zero or any negative count becomes -1, no limit; arming again replaces what was left.
  Armed()[step] = count > 0 ? count : -1;
  g_armedCount.store(static_cast<int>(Armed().size()), std::memory_order_release);
}

void DisarmFault(const char* step) {
  std::lock_guard<std::mutex> lock(FaultMutex());
  Armed().erase(step);
  g_armedCount.store(static_cast<int>(Armed().size()), std::memory_order_release);
}

void DisarmAllFaults() {
  std::lock_guard<std::mutex> lock(FaultMutex());
  Armed().clear();
  g_armedCount.store(0, std::memory_order_release);
}

}  // namespace Vorn2DEngine::platform
