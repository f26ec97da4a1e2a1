// The engine window on SDL2 and its message pump: one borderless window covering the
// screen, the game's picture letterboxed into it (the arithmetic is the renderer's,
// render/Letterbox.h; SDL says the window's size), and SDL's events handed to the
// listeners of the other SDL sources (input events). The window's cause of failure is
// SDL's own message (SDL_GetError). Without a display (SDL falling back to a driver that
// shows nothing) there is no window, unless such a driver was asked for.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <utility>
#include <vector>

#include "../../common/Faults.h"
#include "../Window.h"
#include "SdlFailures.h"
#include "SdlMessages.h"

namespace Vorn2DEngine::platform {
namespace {

std::vector<std::pair<sdl::MessageListener, void*>>& Listeners() {
  static std::vector<std::pair<sdl::MessageListener, void*>> listeners;
  return listeners;
}

Window* g_current = nullptr;

// SDL's video drivers that show nothing on a screen. SDL falls back to "offscreen" when
// it reaches no display (no X server, no Wayland compositor, no KMS device).
constexpr const char* kHeadlessDrivers[] = {"offscreen", "dummy", "evdev"};

// Whether the video driver SDL chose shows nothing although nobody asked for such a
// driver: SDL_VIDEODRIVER (or the program's hint of that name), a list separated by
// commas, does not name it.
bool FellBackToHeadlessDriver() {
  const char* current = SDL_GetCurrentVideoDriver();
  if (!current) return false;
  bool headless = false;
  for (const char* name : kHeadlessDrivers) headless = headless || SDL_strcasecmp(current, name) == 0;
  if (!headless) return false;
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  const size_t length = SDL_strlen(current);
  for (const char* p = asked; p && *p;) {
    const char* end = SDL_strchr(p, ',');
    const size_t n = end ? size_t(end - p) : SDL_strlen(p);
    if (n == length && SDL_strncasecmp(p, current, n) == 0) return false;
    p = end ? end + 1 : p + n;
  }
  return true;
}

}  // namespace

namespace sdl {
void AddMessageListener(MessageListener listener, void* context) {
  Listeners().emplace_back(listener, context);
}
void RemoveMessageListener(MessageListener listener, void* context) {
  auto& l = Listeners();
  l.erase(std::remove(l.begin(), l.end(), std::make_pair(listener, context)), l.end());
}
}  // namespace sdl

Window* Window::Create(const char* title, int width, int height) {
  constexpr const char* kStep = "Window.Create";
  if (sdl::ShouldFail(kStep)) {
    sdl::KeepCause(kStep);
    return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    sdl::KeepCause(kStep);
    return nullptr;
  }
  // Without a display the game would run on, unseen: that is a failure unless a driver
  // without a screen was asked for (as the tests and headless runs do).
  if (FellBackToHeadlessDriver()) {
    SDL_SetError("no display: SDL fell back to its \"%s\" video driver (SDL_VIDEODRIVER=%s asks for it)",
                 SDL_GetCurrentVideoDriver(), SDL_GetCurrentVideoDriver());
    sdl::KeepCause(kStep);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // Nearest-neighbour scaling keeps the game's pixels (and colour-key edges) sharp.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  // The close request itself posts the one quit message (see PumpMessages).
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The window is made the size of the screen itself, so that it covers the screen even
  // where no window manager carries out the full-screen request (a bare X server).
  int screenW = width, screenH = height;
  SDL_Rect bounds;
  if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
    screenW = bounds.w;
    screenH = bounds.h;
  }
  SDL_Window* w = SDL_CreateWindow(title, 0, 0, screenW, screenH,
                                   SDL_WINDOW_BORDERLESS | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_HIDDEN);
  if (!w) {
    sdl::KeepCause(kStep);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  Window* window = new Window();
  window->native_ = w;
  window->width_ = width;
  window->height_ = height;
  g_current = window;
  return window;
}

Window::~Window() {
  if (g_current == this) g_current = nullptr;
  if (native_) {
    SDL_DestroyWindow(static_cast<SDL_Window*>(native_));
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }
}

Window* Window::Current() { return g_current; }

void Window::Show() { SDL_ShowWindow(static_cast<SDL_Window*>(native_)); }

void Window::HideCursor() {
  SDL_ShowCursor(SDL_DISABLE);
  SDL_DisableScreenSaver();
}

bool Window::PumpMessages() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return false;
  bool quit = false;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (e.type == SDL_QUIT) {
      quit = true;
    } else if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE) {
      // A close request posts the quit message, which this same pump takes once the
      // queue is empty. (An event pushed now would only come out of the next pump.)
      quit = true;
    }
    // By index, so that a listener may unregister itself while it is called.
    auto& listeners = Listeners();
    for (std::size_t i = 0; i < listeners.size(); ++i) listeners[i].first(e, listeners[i].second);
  }
  return quit;
}

void Window::OwnSize(int* w, int* h) const {
  *w = width_;
  *h = height_;
  if (native_) SDL_GetWindowSize(static_cast<SDL_Window*>(native_), w, h);
}

}  // namespace Vorn2DEngine::platform
