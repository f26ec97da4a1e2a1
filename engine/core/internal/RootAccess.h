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

// Writes the fixed line that reports a failed platform step to the root's log, as
// LogLine does, and, when the platform kept the cause of that step's failure
// (common/FailureCause.h), "Vorn2DEngine: <line>: <cause>" to standard error. The
// log file keeps exactly its lines.
void LogFailure(const char* text, const char* step);

namespace internal {
// Writes "Vorn2DEngine: <line>: <cause>" to standard error when the platform kept a
// cause for the step's failure (taking it); nothing otherwise.
void WriteFailureCause(const char* text, const char* step);

// Observes the root's lifecycle steps ("create graphicSystem", "init console",
// "deinit packManager", "delete logManager", ...), in the order it takes them.
typedef void (*LifecycleHook)(const char* step);
void SetLifecycleHook(LifecycleHook hook);

// Forgets the process-wide previous-frame time, as at process start (tests only).
void ResetFrameClock();
}  // namespace internal

}  // namespace Vorn2DEngine
