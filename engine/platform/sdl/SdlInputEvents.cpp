// Keyboard and mouse events on SDL2, as the window pump takes them, turned into the
// input devices' records.
#include <SDL.h>

#include <cstdint>

#include "../../inputqueue/InputDevice.h"
#include "../Clock.h"
#include "../InputEvents.h"
#include "../Window.h"
#include "SdlKeyTable.h"
#include "SdlMessages.h"

namespace Vorn2DEngine::platform {
namespace {

// A window pixel in the game's coordinates.
void ToGame(int wx, int wy, int* gx, int* gy) {
  if (Window* w = Window::Current()) {
    w->WindowToGame(wx, wy, gx, gy);
  } else {
    *gx = wx;
    *gy = wy;
  }
}

// The cursor as the last mouse event taken by the pump left it, in window pixels.
struct CursorTracker {
  bool listening = false;
  bool known = false;
  int x = 0, y = 0;
};
CursorTracker g_cursor;

void FollowCursor(const SDL_Event& e, void*) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      g_cursor.x = e.motion.x, g_cursor.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      g_cursor.x = e.button.x, g_cursor.y = e.button.y;
      break;
    default:
      return;
  }
  g_cursor.known = true;
}

uint32_t EventTimestamp(const SDL_Event& e) {
  // Under the test clock the records carry the test's time, as Feed does.
  return Clock::IsTestClock() ? Clock::Ticks() : e.common.timestamp;
}

// SDL's button numbers (1 left, 2 middle, 3 right, 4 and 5 the side buttons, then the
// further ones) to the engine's (0 left, 1 right, 2 middle, 3 to 7); -1 for none.
int EngineButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton >= SDL_BUTTON_X1 && sdlButton <= 8 ? sdlButton - 1 : -1;
  }
}

void FeedKeyboard(InputDevice& d, const SDL_Event& e) {
  if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
  if (e.key.repeat) return;  // the engine repeats keys itself
  const unsigned key = sdl::KeyCodeFromScancode(e.key.keysym.scancode);
  if (key == 0) return;
  d.Feed(key, e.type == SDL_KEYDOWN ? kPressed : 0, EventTimestamp(e));
}

void FeedMouse(InputDevice& d, const SDL_Event& e) {
  const uint32_t t = EventTimestamp(e);
  switch (e.type) {
    case SDL_MOUSEMOTION: {
      // Movement in the game's pixels, so that it keeps step with the cursor position.
      int x0, y0, x1, y1;
      ToGame(e.motion.x - e.motion.xrel, e.motion.y - e.motion.yrel, &x0, &y0);
      ToGame(e.motion.x, e.motion.y, &x1, &y1);
      if (x1 != x0) d.Feed(kMouseAxisX, static_cast<uint32_t>(x1 - x0), t);
      if (y1 != y0) d.Feed(kMouseAxisY, static_cast<uint32_t>(y1 - y0), t);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const int n = EngineButton(e.button.button);
      if (n >= 0) d.Feed(kMouseButton0 + n, e.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0, t);
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Positive away from the user; fine-grained wheels give fractions of a notch.
      float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      d.FeedWheel(notches, t);
      break;
    }
    default:
      break;
  }
}

void FeedDevice(const SDL_Event& e, void* context) {
  InputDevice& d = *static_cast<InputDevice*>(context);
  if (d.Kind() == InputDeviceKind::Keyboard) {
    FeedKeyboard(d, e);
  } else {
    FeedMouse(d, e);
  }
}

}  // namespace

namespace input_events {

void Listen(InputDevice* device) { sdl::AddMessageListener(FeedDevice, device); }

void StopListening(InputDevice* device) { sdl::RemoveMessageListener(FeedDevice, device); }

void TrackCursor() {
  if (g_cursor.listening) return;
  sdl::AddMessageListener(FollowCursor, nullptr);
  g_cursor.listening = true;
}

void CursorPosition(int* x, int* y) {
  TrackCursor();
  int wx = g_cursor.x, wy = g_cursor.y;
  if (!g_cursor.known && SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&wx, &wy);
  ToGame(wx, wy, x, y);
}

}  // namespace input_events
}  // namespace Vorn2DEngine::platform
