// A small game built against an installed engine, with nothing of the source tree: it
// includes the installed header, finds the installed library with the installed loader
// and runs a few frames. Arguments: the library it must have found, and a pack written
// by the installed packtool holding "note.txt" with the text "packed by packtool".
#include <Vorn2DEngine/Loader.h>
#include <Vorn2DEngine/Vorn2DEngine.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace Vorn2DEngine;

namespace {
CRoot* g_root = nullptr;
int g_frames = 0;

void Frame() {
  CGraphicSystem* gfx = g_root->GetGraphicSystem();
  gfx->Clear(0x00102030, -1);
  gfx->DrawText("installed", 10, 10, 0x00FFFFFF, false, -1);
  gfx->Flip();
  if (++g_frames == 3) g_root->Quit();
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "installed_game: %s\n", what.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Fail("usage: installed_game <expected library> <pack>");
  EngineLibrary engine;
  if (!engine.Open()) return Fail(engine.Error());
  if (std::string(engine.Path()) != argv[1])
    return Fail(std::string("opened ") + engine.Path() + ", not " + argv[1]);

  g_root = engine.CreateRoot();
  g_root->frameCallback = Frame;
  if (!g_root->Init("installed_game.log", 320, 240, 32)) return Fail("Init failed");
  if (!g_root->GetPackManager()->OpenPack(0, argv[2])) return Fail("OpenPack failed");
  char name[260] = "note.txt";
  if (!g_root->GetPackManager()->ExtractFile(name)) return Fail("note.txt is not in the pack");
  std::ifstream in(name, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (text != "packed by packtool") return Fail("extracted note.txt holds \"" + text + "\"");
  g_root->GetConsole()->AddLine("installed", 255);
  if (std::strcmp(g_root->console->lines[7].text, "installed") != 0) return Fail("console line");
  const bool ran = g_root->Run();
  g_root->Shutdown();
  delete g_root;
  if (!ran || g_frames != 3) return Fail("the frame loop did not run three frames");
  std::printf("installed_game: %d frames with %s\n", g_frames, engine.Path());
  return 0;
}
