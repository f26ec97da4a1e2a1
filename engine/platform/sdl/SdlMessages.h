#pragma once
// Backend-internal: listeners of the messages the window pump takes from SDL's queue.
#include <SDL.h>

namespace Vorn2DEngine::platform::sdl {

// Called on the pumping thread for every SDL event the pump takes (keyboard, mouse,
// window). The listener must not pump messages itself.
typedef void (*MessageListener)(const SDL_Event& event, void* context);

void AddMessageListener(MessageListener listener, void* context);
void RemoveMessageListener(MessageListener listener, void* context);

}  // namespace Vorn2DEngine::platform::sdl
