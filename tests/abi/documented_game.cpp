// A game that knows the engine only from its documentation (DocumentedEngine.h): the
// root, the log manager and the console, driven through their documented virtual
// operations and members. The other documented games cover the subsystems.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DocumentedEngine.h"

using namespace Vorn2DEngine;

namespace {
// The engine's callbacks receive no context pointer, so Frame and Event reach the root and their
// records through these globals.
CRoot* g_root = nullptr;
int g_frames = 0;
std::string g_events;
void Frame() {
  // Asks to quit during the third frame. Run must finish that frame and start no other, so main
  // expects exactly 3.
  if (++g_frames == 3) g_root->Quit();
}
// Appends each event as "type,a,b;", so HandleEvent(1, 30, 0) adds "1,30,0;".
void Event(int type, int a, int b) { g_events += std::to_string(type) + "," + std::to_string(a) + "," + std::to_string(b) + ";"; }
// Returns 1 so that main can print the reason and set the exit status in one statement.
int Fail(const char* what) {
  std::fprintf(stderr, "documented_game: %s\n", what);
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return Fail("usage: documented_game <library>");
  // RTLD_NOW resolves the library's undefined functions here, so a missing one is reported at once
  // and not in the middle of the run.
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) return Fail(dlerror());
  // The mangled name encodes the namespace, the function and its empty parameter list, but not the
  // return type, so nothing checks the cast.
  auto create = reinterpret_cast<CRoot* (*)()>(dlsym(lib, "_ZN12Vorn2DEngine10CreateRootEv"));
  if (!create) return Fail("no CreateRoot");

  g_root = create();
  // Must come before the callbacks are set, since it expects them to be null.
  if (g_root->window || g_root->logManager || g_root->frameTime != 0.0f || g_root->quitRequested ||
      g_root->frameCallback || g_root->eventCallback)
    return Fail("a new root is not empty");
  g_root->frameCallback = Frame;
  g_root->eventCallback = Event;
  if (!g_root->Init("documented_game.log", 320, 240, 32)) return Fail("Init failed");

  // Every getter returns its member.
  if (g_root->GetLogManager() != g_root->logManager || !g_root->logManager) return Fail("log getter");
  // The getter is found through the vtable and the member by its offset, so agreement confirms
  // both layouts. The null test is needed because two null pointers would also compare equal.
  if (g_root->GetGraphicSystem() != g_root->graphicSystem || !g_root->graphicSystem) return Fail("graphics getter");
  if (g_root->GetSoundSystem() != g_root->soundSystem || !g_root->soundSystem) return Fail("sound getter");
  if (g_root->GetInputSystem() != g_root->inputSystem || !g_root->inputSystem) return Fail("input getter");
  if (g_root->GetNetworkManager() != g_root->networkManager || !g_root->networkManager) return Fail("network getter");
  if (g_root->GetGUIManager() != g_root->guiManager || !g_root->guiManager) return Fail("gui getter");
  if (g_root->GetWorldManager() != g_root->worldManager || !g_root->worldManager) return Fail("world getter");
  if (g_root->GetLUA() != g_root->scriptHost || !g_root->scriptHost) return Fail("script getter");
  if (g_root->GetVideoSystem() != g_root->videoSystem || !g_root->videoSystem) return Fail("video getter");
  if (g_root->GetConsole() != g_root->console || !g_root->console) return Fail("console getter");
  if (g_root->GetPackManager() != g_root->packManager || !g_root->packManager) return Fail("pack getter");
  if (!g_root->window) return Fail("no window");

  // The percent sign shows whether Log writes text as it is or treats it as a format string.
  g_root->logManager->Log("documented game 100%");
  // The log's stream is the open log file: a line the game writes there lands in it too.
  if (!g_root->logManager->file || std::fputs("written by the game\n", g_root->logManager->file) < 0)
    return Fail("CLogManager::file");
  if (!g_root->console->Init() || !g_root->console->Deinit()) return Fail("CConsole::Init/Deinit");
  g_root->console->AddLine("first", 1);
  g_root->GetConsole()->AddLine("second", 2);
  // Two added lines must fill the last two of the eight entries, the newer one at index 7.
  if (std::strcmp(g_root->console->lines[6].text, "first") != 0 || g_root->console->lines[7].colour != 2)
    return Fail("console lines");

  g_root->HandleEvent(1, 30, 0);
  if (!g_root->Run()) return Fail("Run failed");
  if (g_frames != 3) return Fail("frame count");
  // rfind with position 0 tests for a prefix, so no event may reach the callback before this one,
  // not even during Init.
  if (g_events.rfind("1,30,0;", 0) != 0) return Fail("event callback");
  // The negated comparison also rejects NaN, which a plain test for less than zero would let
  // through.
  if (!(g_root->frameTime >= 0.0f) || !g_root->quitRequested) return Fail("frame time or quit flag");
  // Close and Open, the first operations of the log manager, move the log to a new file.
  CLogManager* logManager = g_root->logManager;
  if (!logManager->Close() || logManager->file) return Fail("CLogManager::Close");
  if (!logManager->Open("documented_game_second.log") || !logManager->file) return Fail("CLogManager::Open");
  logManager->Log("second log");
  if (!g_root->Shutdown()) return Fail("Shutdown");
  if (g_root->logManager || g_root->console || g_root->packManager) return Fail("subsystems left after Shutdown");
  delete g_root;

  // Read back only after Close and Shutdown, because text may stay in a stdio buffer until its
  // stream is flushed or closed.
  FILE* log = std::fopen("documented_game.log", "r");
  if (!log) return Fail("no log file");
  char line[256] = {};
  bool found = false;
  while (std::fgets(line, sizeof(line), log)) found = found || std::strcmp(line, "documented game 100%\n") == 0;
  std::fclose(log);
  if (!found) return Fail("log line missing");
  std::string first;
  // The second pass joins all lines, so the game's own text is found even if it does not start a
  // line. If the file cannot be opened, first stays empty and the next check fails.
  if (FILE* again = std::fopen("documented_game.log", "r")) {
    while (std::fgets(line, sizeof(line), again)) first += line;
    std::fclose(again);
  }
  if (first.find("written by the game\n") == std::string::npos) return Fail("CLogManager::file is not the log file");
  FILE* second = std::fopen("documented_game_second.log", "r");
  // Only the first line counts: Open may write nothing ahead of it, while lines logged during
  // Shutdown do no harm.
  if (!second || !std::fgets(line, sizeof(line), second) || std::strcmp(line, "second log\n") != 0) return Fail("CLogManager::Open/Log");
  std::fclose(second);
  std::printf("documented_game: %d frames\n", g_frames);
  return 0;
}
