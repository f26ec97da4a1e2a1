// A small game for the X11 input test: it opens the engine's window on the X display,
// has xdotool press keys and click into it, and prints every event that reaches its
// event callback ("event type a b"), then the cursor ("cursor x y"). It ends when
// Escape is released, or with status 2 when that never comes.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "core/CRoot.h"
#include "input/CInputSystem.h"

extern char** environ;

namespace {

Vorn2DEngine::CRoot* g_root = nullptr;
int g_frames = 0;
Uint32 g_sentAt = 0;
bool g_timedOut = false;

bool RunXdotool() {
  const char* argv[] = {"xdotool", "mousemove", "200", "150", "sleep", "0.2",
                        "key", "a", "shift+b",
                        "click", "--repeat", "2", "1", "click", "3", "click", "4",
                        "mousemove", "260", "170", "sleep", "0.2", "key", "Escape", nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "xdotool", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void OnFrame() {
  if (++g_frames == 2) {
    if (!RunXdotool()) {
      std::printf("xdotool failed\n");
      g_root->Quit();
    }
    g_sentAt = SDL_GetTicks();
  } else if (g_sentAt && SDL_GetTicks() - g_sentAt > 10000) {
    g_timedOut = true;  // a guard against hanging, not a measurement
    g_root->Quit();
  }
}

void OnEvent(int type, int a, int b) {
  std::printf("event %d %d %d\n", type, a, b);
  if (type == 2 && a == 0x01) g_root->Quit();
}

}  // namespace

int main() {
  g_root = Vorn2DEngine::CreateRoot();
  if (!g_root->Init("probe.log", 512, 384, 32)) return 1;
  g_root->frameCallback = OnFrame;
  g_root->eventCallback = OnEvent;
  const bool ran = g_root->Run();
  int x = 0, y = 0;
  g_root->inputSystem->GetCursorPosition(&x, &y, -1);
  std::printf("cursor %d %d\n", x, y);
  g_root->Shutdown();
  delete g_root;
  if (g_timedOut) return 2;
  return ran ? 0 : 1;
}
