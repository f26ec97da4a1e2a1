// Frames shown on SDL2: the window's SDL software renderer and one streaming texture of
// the frame's size, copied scaled into the window's picture rectangle.
#include <SDL.h>

#include <new>

#include "../Presenter.h"
#include "../Window.h"
#include "SdlFailures.h"

namespace Vorn2DEngine::platform {

struct Presenter {
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::XRGB8888;

  bool MakeTexture() {
    if (texture) SDL_DestroyTexture(texture);
    texture = SDL_CreateTexture(renderer,
                                format == PixelFormat::XRGB8888 ? SDL_PIXELFORMAT_RGB888 : SDL_PIXELFORMAT_RGB565,
                                SDL_TEXTUREACCESS_STREAMING, width, height);
    return texture != nullptr;
  }

  ~Presenter() {
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
  }
};

namespace present {

Presenter* Claim(Window* window) {
  // The frame is drawn by the engine; showing it is one scaled copy, done by SDL's
  // software renderer straight into the window's framebuffer, without a GPU driver.
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");  // a flip does not wait for the screen
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_Window* w = static_cast<SDL_Window*>(window->Native());
  Presenter* p = new (std::nothrow) Presenter();
  if (!p) return nullptr;
  p->renderer = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!p->renderer) {
    sdl::KeepCause("Display.SetCooperativeLevel");
    delete p;
    return nullptr;
  }
  return p;
}

bool SetFrame(Presenter* p, int width, int height, PixelFormat format) {
  const int oldW = p->width, oldH = p->height;
  const PixelFormat oldF = p->format;
  p->width = width;
  p->height = height;
  p->format = format;
  if (p->MakeTexture()) return true;
  sdl::KeepCause("Display.SetMode");
  p->width = oldW, p->height = oldH, p->format = oldF;
  return false;
}

bool Show(Presenter* p, const Window& window, const uint8_t* pixels, int pitch) {
  // A renderer that lost its textures (device reset) gets the texture made anew.
  if (!p->texture || SDL_UpdateTexture(p->texture, nullptr, pixels, pitch) != 0) {
    if (!p->MakeTexture() || SDL_UpdateTexture(p->texture, nullptr, pixels, pitch) != 0) return false;
  }
  int x, y, w, h;
  window.PresentRect(&x, &y, &w, &h);
  const SDL_Rect to{x, y, w, h};
  SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
  SDL_RenderClear(p->renderer);
  if (SDL_RenderCopy(p->renderer, p->texture, nullptr, &to) != 0) return false;
  SDL_RenderPresent(p->renderer);
  return true;
}

void Release(Presenter* p) { delete p; }

}  // namespace present
}  // namespace Vorn2DEngine::platform
