#pragma once
// Backend-internal: SDL's scancodes (the physical keys) to the engine's key codes.
#include <SDL.h>

namespace Vorn2DEngine::platform::sdl {

// The key code of a physical key of a US keyboard (and of the common extra keys);
// 0 for a key the engine has no code for.
unsigned int KeyCodeFromScancode(SDL_Scancode scancode);

}  // namespace Vorn2DEngine::platform::sdl
