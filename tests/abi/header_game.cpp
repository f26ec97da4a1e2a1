// A game compiled against the engine's public header only, loading the library at run
// time: it must build with no include path and run a few frames.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "../../engine/core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {
CRoot* g_root = nullptr;
int g_frames = 0;
int g_events = 0;
void Frame() {
  // Quit lets the current frame finish, so g_frames is 5 when Run returns, as main checks.
  if (++g_frames == 5) g_root->Quit();
}
void Event(int type, int a, int b) {
  if (type == 77 && a == -1 && b == 2) ++g_events;
}
int Fail(const char* what) {
  std::fprintf(stderr, "header_game: %s\n", what);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: header_game <library>");
  // RTLD_NOW resolves undefined functions at load time, so a missing one fails here and not in the
  // middle of a frame.
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) return Fail(dlerror());
  // dlsym knows nothing of C++ names, so it gets the mangled form of Vorn2DEngine::CreateRoot();
  // the cast supplies a signature that nothing checks.
  auto create = reinterpret_cast<CRoot* (*)()>(dlsym(lib, "_ZN12Vorn2DEngine10CreateRootEv"));
  if (!create) return Fail("no CreateRoot");
  g_root = create();
  g_root->frameCallback = Frame;
  g_root->eventCallback = Event;
  if (!g_root->Init("header_game.log", 320, 240, 32)) return Fail("Init failed");
  if (!g_root->GetLogManager() || !g_root->GetConsole() || !g_root->GetGraphicSystem())
    return Fail("missing subsystems");
  g_root->GetConsole()->AddLine("hello", 255);
  // Lines scroll up, so the newest is in entry 7, the last of eight.
  if (std::strcmp(g_root->console->lines[7].text, "hello") != 0) return Fail("console line");
  g_root->HandleEvent(77, -1, 2);
  if (!g_root->Run()) return Fail("Run failed");
  if (g_frames != 5 || g_events != 1) return Fail("frames or events");
  g_root->Shutdown();
  delete g_root;
  std::printf("header_game: %d frames\n", g_frames);
  return 0;
}
