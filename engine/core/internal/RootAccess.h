#pragma once
// Library-internal access to the process-wide root.
#include "../CRoot.h"

namespace Vorn2DEngine {

// The root set by the latest CreateRoot; null before the first.
CRoot* GetRoot();

// Raises an event through the root's dispatch; does nothing without a root.
void RaiseEvent(int type, int a, int b);

// Writes one line to the root's log; does nothing without a root or a log manager.
void LogLine(const char* text);

namespace internal {
// Observes the root's lifecycle steps ("create graphicSystem", "init console",
// "deinit packManager", "delete logManager", ...), in the order it takes them.
typedef void (*LifecycleHook)(const char* step);
void SetLifecycleHook(LifecycleHook hook);

// Forgets the process-wide previous-frame time, as at process start (tests only).
void ResetFrameClock();
}  // namespace internal

}  // namespace Vorn2DEngine
