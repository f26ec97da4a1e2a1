#pragma once
// Showing the engine's frame in the window: the one step of the display that needs the
// platform. The software renderer (engine/render) draws every pixel; a presenter takes a
// finished frame and shows it scaled into the window's picture rectangle
// (Window::PresentRect), black bars around it. Implemented by the platform backend.
#include <cstdint>

namespace Vorn2DEngine::platform {

class Window;

// The formats the renderer draws its frames in.
enum class PixelFormat { XRGB8888, RGB565 };

struct Presenter;  // the backend's own state

namespace present {

// Takes the window for showing frames. Null on failure (another presenter holding the
// window is the caller's check).
Presenter* Claim(Window* window);
// Gets ready for frames of this size and format. False on failure; the presenter keeps
// its earlier frame size then.
bool SetFrame(Presenter* presenter, int width, int height, PixelFormat format);
// Shows one frame of the size set, `pitch` bytes from one row to the next.
bool Show(Presenter* presenter, const Window& window, const uint8_t* pixels, int pitch);
// Gives the window back.
void Release(Presenter* presenter);

}  // namespace present
}  // namespace Vorn2DEngine::platform
