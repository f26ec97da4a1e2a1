// The engine window without a display: an object of the game's size that nothing shows.
// Its pump takes no keyboard or mouse messages (a test feeds the input devices); the
// quit message comes from an interrupt or termination signal, as SDL posts one then.
#include <signal.h>

#include <atomic>
#include <new>

#include "../../common/FailureCause.h"
#include "../../common/Faults.h"
#include "../Window.h"

namespace Vorn2DEngine::platform {
namespace {

Window* g_current = nullptr;
std::atomic<bool> g_quitPosted{false};

void PostQuit(int) { g_quitPosted.store(true); }

// SIGINT and SIGTERM post the quit message, where the program left them at their
// default (a game's own handlers stay).
void CatchQuitSignals() {
  static std::atomic<bool> caught{false};
  if (caught.exchange(true)) return;
  for (int signal : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction post {};
    post.sa_handler = PostQuit;
    sigemptyset(&post.sa_mask);
    sigaction(signal, &post, nullptr);
  }
}

}  // namespace

Window* Window::Create(const char* /*title*/, int width, int height) {
  constexpr const char* kStep = "Window.Create";
  if (ShouldFail(kStep)) {
    KeepFailureCause(kStep, "Window.Create made to fail by the test hook");
    return nullptr;
  }
  if (width <= 0 || height <= 0) return nullptr;
  Window* window = new (std::nothrow) Window();
  if (!window) return nullptr;
  window->native_ = window;  // no system window: the object stands for itself
  window->width_ = width;
  window->height_ = height;
  g_current = window;
  CatchQuitSignals();
  return window;
}

Window::~Window() {
  if (g_current == this) g_current = nullptr;
}

Window* Window::Current() { return g_current; }

void Window::Show() {}
void Window::HideCursor() {}

bool Window::PumpMessages() { return g_quitPosted.exchange(false); }

// The window is the game's size: the picture fills it.
void Window::OwnSize(int* w, int* h) const {
  *w = width_;
  *h = height_;
}

}  // namespace Vorn2DEngine::platform
