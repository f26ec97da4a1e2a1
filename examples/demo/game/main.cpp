// The demo game's program: finds and opens the engine's library the way any game does
// (dlopen, then CreateRoot), starts the engine at 800 x 600 x 32 and runs the demo.
//   demo [--frames N] [--input FILE] [--report FILE] [--data DIR] [--fps N]
//        [--port N] [--host NAME]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../../../sdk/Loader.h"
#include "Demo.h"

using namespace Vorn2DEngine;

namespace {

demo::Demo g_demo;

void OnFrame() { g_demo.Frame(); }
void OnEvent(int type, int a, int b) { g_demo.Event(type, a, b); }

}  // namespace

int main(int argc, char** argv) {
  demo::Options options;
  std::string error;
  if (!demo::ParseOptions(argc, argv, &options, &error)) {
    std::fprintf(stderr, "demo: %s\nusage: demo [--frames N] [--input FILE] [--report FILE] [--data DIR] [--fps N] "
                         "[--port N] [--host NAME]\n", error.c_str());
    return 2;
  }
  EngineLibrary engine;
  if (!engine.Open()) {
    std::fprintf(stderr, "demo: cannot load the engine:\n%s\n", engine.Error());
    return 1;
  }
  CRoot* root = engine.CreateRoot();
  if (!root) return 1;
  root->frameCallback = OnFrame;
  root->eventCallback = OnEvent;
  bool ok = root->Init("demo.log", demo::kScreenWidth, demo::kScreenHeight, 32);
  if (!ok) std::fprintf(stderr, "demo: the engine could not start; see demo.log\n");
  ok = ok && g_demo.Start(root, options);
  ok = ok && root->Run();
  g_demo.Finish();
  root->Shutdown();
  delete root;
  return ok ? 0 : 1;
}
