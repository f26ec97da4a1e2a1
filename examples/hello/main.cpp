// A first game on Vorn2DEngine: loads the library, opens the engine's window at
// 800 x 600 x 32 and runs until Escape is pressed, the window is closed or the time
// limit passes (--seconds N, 60 by default; 0 runs without limit).
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../engine/core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {

CRoot* g_root = nullptr;
unsigned g_frames = 0;
unsigned g_startTicks = 0;
double g_limitSeconds = 60.0;
double g_elapsed = 0.0;

constexpr int kKeyEscape = 1;  // the engine's key code of Escape

void OnEvent(int type, int a, int b) {
  if (type == KeyDown && a == kKeyEscape) g_root->Quit();
}

void OnFrame() {
  ++g_frames;
  g_elapsed += g_root->frameTime;
  if (g_limitSeconds > 0 && g_elapsed >= g_limitSeconds) g_root->Quit();

  CGraphicSystem* gfx = g_root->GetGraphicSystem();
  gfx->Clear(0x00202040, -1);
  // A bar that sweeps across the screen once a second.
  int x = static_cast<int>(g_elapsed * 700.0) % 700;
  gfx->FillRect(50 + x, 280, 50, 40, 0x00E0A020, -1);
  gfx->DrawLine(50, 340, 750, 340, 3, 0x00FFFFFF, -1);
  gfx->DrawText("Vorn2DEngine - press Escape to quit", 400, 200, 0x00FFFFFF, true, -1);
  gfx->Flip();
}

std::string LibraryPath(const char* argv0) {
  // The library sits beside the executable unless VORN2D_LIBRARY names it.
  if (const char* env = std::getenv("VORN2D_LIBRARY")) return env;
  char exe[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  std::string dir = ".";
  if (n > 0) {
    exe[n] = '\0';
    dir = exe;
    dir = dir.substr(0, dir.find_last_of('/'));
  }
  (void)argv0;
  return dir + "/libVorn2DEngine.so";
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) g_limitSeconds = std::atof(argv[++i]);
  }

  std::string path = LibraryPath(argv[0]);
  void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s: %s\n", path.c_str(), dlerror());
    return 1;
  }
  // Vorn2DEngine::CreateRoot(), C++ linkage.
  auto createRoot = reinterpret_cast<CRoot* (*)()>(dlsym(lib, "_ZN12Vorn2DEngine10CreateRootEv"));
  if (!createRoot) {
    std::fprintf(stderr, "no CreateRoot in %s\n", path.c_str());
    return 1;
  }

  g_root = createRoot();
  g_root->eventCallback = OnEvent;
  g_root->frameCallback = OnFrame;
  if (!g_root->Init("hello.log", 800, 600, 32)) {
    std::fprintf(stderr, "the engine could not start; see hello.log\n");
    g_root->Shutdown();
    delete g_root;
    return 1;
  }
  bool ok = g_root->Run();
  g_root->Shutdown();
  delete g_root;
  std::printf("%u frames in %.2f s\n", g_frames, g_elapsed);
  (void)g_startTicks;
  return ok ? 0 : 1;
}
