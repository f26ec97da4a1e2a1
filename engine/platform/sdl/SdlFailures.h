#pragma once
// Backend-internal: failed steps of the SDL backend keep SDL's own message as their
// cause (common/FailureCause.h).
#include <SDL.h>

#include "../../common/FailureCause.h"
#include "../../common/Faults.h"

namespace Vorn2DEngine::platform::sdl {

// The step's fault hook (common/Faults.h) as a failure of SDL: when a test armed the
// step, SDL's error says so and the step fails the way it fails when SDL does.
inline bool ShouldFail(const char* step) {
  if (!platform::ShouldFail(step)) return false;
  SDL_SetError("%s made to fail by the test hook", step);
  return true;
}

// Keeps SDL's error message (SDL_GetError) as the cause of the step's failure.
inline void KeepCause(const char* step) { KeepFailureCause(step, SDL_GetError()); }

}  // namespace Vorn2DEngine::platform::sdl
