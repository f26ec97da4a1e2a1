// The engine's tick on SDL2: SDL's own millisecond count.
#include <SDL.h>

#include "../Clock.h"

namespace Vorn2DEngine::platform {

uint32_t Clock::Ticks() {
  uint32_t ticks;
  if (TestTicks(&ticks)) return ticks;
  return SDL_GetTicks();
}

}  // namespace Vorn2DEngine::platform
