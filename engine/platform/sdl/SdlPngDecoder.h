#pragma once
// Backend-internal: PNG files decoded with libpng into 32-bit pixels.
#include <SDL.h>

#include "../ImageFiles.h"

namespace Vorn2DEngine::platform::sdl {

// Decodes the PNG that `rw` stands at the start of into 0xAARRGGBB pixels, 8 bits a
// channel, whatever the file's colour type, bit depth and interlacing: palettes and
// grey are expanded to their colours, a tRNS colour or palette entry becomes alpha
// (compared at the file's own depth), 16-bit samples keep their high byte. Gamma and
// colour-space chunks are not applied: the pixels are the file's samples. False, with
// libpng's message kept as the cause of "Image.Load", when the file is damaged.
bool DecodePng(SDL_RWops* rw, DecodedImage* image);

}  // namespace Vorn2DEngine::platform::sdl
