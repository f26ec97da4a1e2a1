#pragma once
// The causes of failed platform steps, as the platform library gave them (for SDL,
// SDL_GetError). A backend keeps the cause under the step's name when the step fails;
// the engine takes it when it reports the failure, and writes it to standard error
// beside its fixed log line, so that the log file keeps exactly its lines.
#include <string>

namespace Vorn2DEngine::platform {

// Keeps `cause` as the cause of the latest failure of `step` (e.g. "Window.Create").
void KeepFailureCause(const char* step, const char* cause);

// The cause kept for `step`, forgotten once taken; empty when none was kept.
std::string TakeFailureCause(const char* step);

}  // namespace Vorn2DEngine::platform
