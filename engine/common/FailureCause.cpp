/*
 * Holds one cause per step in a mutex-guarded map; a repeated failure overwrites the earlier
 * cause.
 */
#include "FailureCause.h"

#include <map>
#include <mutex>

namespace Vorn2DEngine::platform {
namespace {

std::mutex& CauseMutex() {
  static std::mutex m;
  return m;
}
std::map<std::string, std::string>& Causes() {
  static std::map<std::string, std::string> causes;
  return causes;
}

}  // namespace

void KeepFailureCause(const char* step, const char* cause) {
  std::lock_guard<std::mutex> lock(CauseMutex());
  // Null or empty text becomes a placeholder, so an empty result from TakeFailureCause can only
  // mean that nothing was kept.
  Causes()[step] = cause && *cause ? cause : "no cause given";
}

std::string TakeFailureCause(const char* step) {
  std::lock_guard<std::mutex> lock(CauseMutex());
  auto it = Causes().find(step);
  if (it == Causes().end()) return std::string();
  std::string cause = std::move(it->second);
  Causes().erase(it);
  return cause;
}

}  // namespace Vorn2DEngine::platform
