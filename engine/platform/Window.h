#pragma once
namespace Vorn2DEngine::platform {

// The engine's one window: titled, borderless, at (0, 0), covering the whole screen.
// The game's resolution (width x height) is shown scaled to the screen with its aspect
// ratio kept; the bars left over are black (letterboxing).
class Window {
 public:
  // Null when the window cannot be created (step "Window.Create").
  static Window* Create(const char* title, int width, int height);
  ~Window();

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Show();
  // Hides the mouse cursor over the window and holds off the screen saver.
  void HideCursor();

  // Takes every pending message of the engine without waiting and hands keyboard and
  // mouse messages to the listeners. True when the quit message was among them (a close
  // request of the window posts it).
  static bool PumpMessages();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // The window's own size in pixels, which may differ from the game's (the backend's).
  void OwnSize(int* w, int* h) const;
  // The part of the window the game's picture fills, in window pixels, and a window
  // pixel in the game's coordinates, clamped into the game's screen (the engine's
  // letterbox, render/Letterbox.cpp, on the window's own size).
  void PresentRect(int* x, int* y, int* w, int* h) const;
  void WindowToGame(int wx, int wy, int* gx, int* gy) const;

  // The backend's window object (SDL_Window*), for the backends only.
  void* Native() const { return native_; }

  // The window most recently created, for the backends that need it (cursor mapping).
  static Window* Current();

 private:
  Window() = default;
  void* native_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace Vorn2DEngine::platform
