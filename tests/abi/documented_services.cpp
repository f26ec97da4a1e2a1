// A documented game of the engine's services: the pack manager and its open packs, the
// script host, and the GUI manager with its windows.
#include "DocumentedGame.h"

using namespace Vorn2DEngine;

namespace {

// Builds one pack member: the name's length with its terminator, the name, a zero byte, the data's
// length, the data. "Note.txt" with "hello pack" gives 4 + 9 + 4 + 10 = 27 bytes. Members follow
// each other directly with no header in front, so the first length is at offset 0 of the pack.
std::string Member(const std::string& name, const std::string& data) {
  return documented::Le32(static_cast<unsigned>(name.size() + 1)) + name + std::string(1, '\0') +
         documented::Le32(static_cast<unsigned>(data.size())) + data;
}

// Opens a pack, extracts from it, closes it and shuts the manager down. It ends with another Init,
// so the manager is left ready for use.
void Packs(documented::Game& g, CPackManager* pm) {
  g.Expect(pm->Init(), "CPackManager::Init");
  if (!g.Expect(documented::WriteFile("abi.qpk", Member("Note.txt", "hello pack") + Member("Other.dat", "x")),
                "writing abi.qpk"))
    return;
  g.Expect(pm->OpenPack(511, "abi.qpk"), "CPackManager::OpenPack(511)");
  g.Expect(pm->IsValidPack(511) && !pm->IsValidPack(510) && !pm->IsValidPack(512), "CPackManager::IsValidPack");
  CPackEntry* entry = pm->packs[511];
  if (!g.Expect(entry != nullptr, "CPackManager::packs[511] after OpenPack")) return;
  g.ExpectInt(entry->slot, 511, "CPackEntry::slot");
  // The entry's stream is the open pack: the game reads the first member's name length.
  unsigned char length[4] = {};
  // The first byte is 9 because "Note.txt" has 8 characters and the terminator is counted. Reading
  // moves the pack's own stream to offset 4, so the extraction below must not depend on where the
  // stream was left.
  g.Expect(entry->file && std::fseek(entry->file, 0, SEEK_SET) == 0 && std::fread(length, 1, 4, entry->file) == 4 &&
               length[0] == 9,
           "CPackEntry::file is the open pack");

  // The name differs in case from the packed "Note.txt", so the search must ignore case. The
  // buffer is also the output: the call replaces the name with the longer path of the extracted
  // file.
  char name[260] = "note.txt";
  g.Expect(pm->ExtractFile(name), "CPackManager::ExtractFile of a packed file");
  // Either path separator is accepted.
  g.Expect(std::strcmp(name, "temp/NOTE.TXT") == 0 || std::strcmp(name, "temp\\NOTE.TXT") == 0,
           std::string("CPackManager::ExtractFile path (seen \"") + name + "\")");
  g.Expect(documented::ReadFile("temp/NOTE.TXT") == "hello pack", "CPackManager::ExtractFile contents");
  char missing[260] = "missing.txt";
  g.Expect(!pm->ExtractFile(missing), "CPackManager::ExtractFile of a missing file");
  // A failed search still turns the name into upper case but puts no folder in front of it.
  g.ExpectText(missing, "MISSING.TXT", "CPackManager::ExtractFile buffer of a missing file");

  // A failed open must leave its slot empty.
  g.Expect(!pm->OpenPack(510, "no-such.qpk") && pm->packs[510] == nullptr, "CPackManager::OpenPack of a missing file");
  g.Expect(pm->ClosePack(511) && pm->packs[511] == nullptr && !pm->ClosePack(511), "CPackManager::ClosePack");
  g.Expect(pm->Shutdown(), "CPackManager::Shutdown");
  // An empty result stands for a file that is gone. The pack was closed before the shutdown, so
  // the removal cannot depend on an open pack.
  g.Expect(documented::ReadFile("temp/NOTE.TXT").empty(), "CPackManager::Shutdown removes the extracted files");
  g.Expect(pm->Init(), "CPackManager::Init after Shutdown");
}

// Errors in a script do not show in the return value: DoString and DoFile return true for bad
// input too, and the message appears on the console. The checks therefore read the console's
// lines, where index 7 is the newest.
void Script(documented::Game& g, CLUA* lua, CConsole* console, const std::string& logName) {
  g.Expect(lua->state != nullptr, "CLUA::state after Init");
  g.Expect(lua->Deinit(), "CLUA::Deinit");
  // Runs after Deinit without another Init in between. The global set here is read much later by
  // the event handler, so it must survive the failing calls that follow.
  g.Expect(lua->DoString("abiValue = 41"), "CLUA::DoString");
  g.Expect(lua->DoString("this is not a chunk"), "CLUA::DoString of bad text");
  g.Expect(std::strncmp(console->lines[7].text, "Error: ", 7) == 0 && console->lines[7].colour == 255,
           "CLUA::DoString error line on the console");
  g.Expect(lua->DoFile("no-such-script.lua"), "CLUA::DoFile of a missing file");
  g.Expect(std::strncmp(console->lines[7].text, "Error: ", 7) == 0 && std::strcmp(console->lines[6].text, console->lines[7].text) != 0,
           "CLUA::DoFile error line on the console");
  // The handler joins its three arguments and abiValue into one log line, so the log shows both
  // that it ran and that it shares its globals with the earlier chunk.
  if (!g.Expect(documented::WriteFile("abi.lua", "function EventReceiver(t, a, b) CLogManager.Log('event ' .. t .. ',' .. a .. ',' .. b .. ' ' .. abiValue) end\n"),
                "writing abi.lua"))
    return;
  g.Expect(lua->DoFile("abi.lua"), "CLUA::DoFile");
  lua->EventReceiver(77, 5, -6);
  // The log is read right after the call, so the line must already have reached the file. For 77,
  // 5 and -6 it ends in "event 77,5,-6 41".
  g.Expect(documented::ReadFile(logName).find("event 77,5,-6 41\n") != std::string::npos, "CLUA::EventReceiver runs the script's handler");
}

// Uses a single window in slot 511, an edit box of kind 1. The steps build on each other:
// position, size, textures and text set early on are what the saved file must give back at the
// end.
void Windows(documented::Game& g, CGUIManager* gui, CInputSystem* in) {
  g.Expect(gui->Init() && gui->Deinit(), "CGUIManager::Init/Deinit");
  g.Expect(gui->CreateWindow(511, 1), "CGUIManager::CreateWindow(511)");
  CGUIWindow* w = gui->windows[511];
  if (!g.Expect(w != nullptr, "CGUIManager::windows[511] after CreateWindow")) return;
  int count = -1;
  g.Expect(gui->GetWindowCount(&count) && count == 1, "CGUIManager::GetWindowCount");
  g.ExpectInt(w->index, 511, "CGUIWindow::index");
  g.ExpectInt(w->kind, 1, "CGUIWindow::kind");
  g.ExpectInt(w->visible, 1, "CGUIWindow::visible at creation");
  g.Expect(!w->mouseOver && !w->pressed && !w->focused && !w->digitsOnly, "CGUIWindow flags at creation");
  // A value of -1 means that no texture is set, since 0 is a usable texture slot.
  g.Expect(w->normalTexture == -1 && w->pressedTexture == -1, "CGUIWindow::normalTexture/pressedTexture at creation");

  g.Expect(gui->SetWindowText(511, "12") && std::strcmp(w->text, "12") == 0, "CGUIManager::SetWindowText / CGUIWindow::text");
  std::strcpy(w->text, "from game");
  char out[260] = {};
  // The text was written into the member directly, so the manager must read that buffer and keep
  // no copy of its own.
  g.Expect(gui->GetWindowText(511, out) && std::strcmp(out, "from game") == 0, "CGUIWindow::text as GetWindowText reads it");
  g.Expect(gui->SetWindowPosition(511, 10, 20) && w->x == 10 && w->y == 20, "CGUIManager::SetWindowPosition / CGUIWindow::x,y");
  g.Expect(gui->SetWindowSize(511, 100, 30) && w->width == 100 && w->height == 30, "CGUIManager::SetWindowSize / CGUIWindow::width,height");
  // The move is relative: 10 + 1 = 11 and 20 + 2 = 22. The mouse checks and the reload below use
  // this position.
  g.Expect(gui->MoveWindow(511, 1, 2) && w->x == 11 && w->y == 22, "CGUIManager::MoveWindow");
  g.Expect(gui->SetWindowTextures(511, 5, 6) && w->normalTexture == 5 && w->pressedTexture == 6,
           "CGUIManager::SetWindowTextures / CGUIWindow::normalTexture,pressedTexture");
  g.Expect(gui->SetWindowVisible(511, false) && w->visible == 0, "CGUIManager::SetWindowVisible(false)");
  g.Expect(gui->SetWindowVisible(511, true) && w->visible == 1, "CGUIManager::SetWindowVisible(true)");

  // Typing: the flags the game writes decide what the window takes.
  w->text[0] = '\0';
  w->focused = 1;
  w->digitsOnly = 1;
  g.TakeEvents();
  // Event 1 is a key press and 0x1E the letter a, which digitsOnly must turn away. Key 0x02 below
  // is the digit 1 and is taken.
  w->HandleEvent(1, 0x1E, 0);
  g.ExpectText(w->text, "", "CGUIWindow::digitsOnly as HandleEvent reads it");
  w->HandleEvent(1, 0x02, 0);
  g.ExpectText(w->text, "1", "CGUIWindow::HandleEvent typing into an edit box");
  g.Expect(g.Saw(g.TakeEvents(), 12, 511), "CGUIWindow::HandleEvent raises WindowTextChanged");
  w->digitsOnly = 0;
  w->visible = 0;
  // The window has the focus and digitsOnly is off, so being hidden is the one thing that keeps
  // the letter out.
  w->HandleEvent(1, 0x1E, 0);
  g.ExpectText(w->text, "1", "CGUIWindow::visible as HandleEvent reads it");
  w->visible = 1;
  // Sent through the manager this time, which must pass it on to the window. The text "1a" then
  // stays unchanged until it is saved.
  gui->HandleEvent(1, 0x1E, 0);
  g.ExpectText(w->text, "1a", "CGUIManager::HandleEvent reaches the window / CGUIWindow::focused");

  // The mouse: the cursor the input system reports against the window's rectangle.
  w->focused = 0;
  in->cursorX = 50;
  in->cursorY = 30;
  // The window covers x from 11 to 111 and y from 22 to 52, so the cursor at (50, 30) is over it.
  // The event carries a movement of 3; the position itself comes from the input system.
  gui->HandleEvent(6, 3, 0);
  g.ExpectInt(w->mouseOver, 1, "CGUIWindow::mouseOver after MouseMoveX");
  // The press counts for this window because the move before it set mouseOver, so the two events
  // must come in this order.
  gui->HandleEvent(3, 0, 0);
  g.Expect(w->pressed == 1 && w->focused == 1, "CGUIWindow::pressed/focused after MouseDown");
  g.TakeEvents();
  // A vertical move while the window is pressed is reported as a drag, with the distance -4 passed
  // on in the event.
  gui->HandleEvent(7, -4, 0);
  g.Expect(g.Saw(g.TakeEvents(), 14, 511, -4), "CGUIWindow raises WindowDraggedY");
  // The release comes while the cursor is still over the window, which makes it a click, event 11.
  gui->HandleEvent(5, 0, 0);
  g.Expect(g.Saw(g.TakeEvents(), 11, 511) && w->pressed == 0, "CGUIWindow raises WindowClicked and clears pressed");
  w->x = 200;
  // The left edge at 200 lies beyond the cursor's x of 50.
  gui->HandleEvent(6, 1, 0);
  g.ExpectInt(w->mouseOver, 0, "CGUIWindow::x as HandleEvent reads it");
  w->x = 11;
  w->height = 7;
  // With x back at 11 the height decides: the bottom edge is 22 + 7 = 29, just above the cursor's
  // y of 30.
  gui->HandleEvent(6, 1, 0);
  g.ExpectInt(w->mouseOver, 0, "CGUIWindow::height as HandleEvent reads it");
  // Restored because the geometry is saved below and must come back as 30.
  w->height = 30;

  g.Expect(gui->DrawWindow(511) && !gui->DrawWindow(510) && gui->DrawAll(), "CGUIManager::DrawWindow/DrawAll");

  // The window file carries every member; digitsOnly comes only from it.
  w->digitsOnly = 1;
  g.Expect(gui->SaveWindows("abi.gui"), "CGUIManager::SaveWindows");
  g.Expect(gui->DeleteAllWindows() && gui->windows[511] == nullptr, "CGUIManager::DeleteAllWindows");
  g.Expect(gui->LoadWindows("abi.gui"), "CGUIManager::LoadWindows");
  // The window was deleted and built anew from the file, so the old pointer is no longer good and
  // must be fetched again.
  w = gui->windows[511];
  if (!g.Expect(w != nullptr, "CGUIManager::windows[511] after LoadWindows")) return;
  g.Expect(w->index == 511 && w->x == 11 && w->y == 22 && w->width == 100 && w->height == 30, "CGUIWindow geometry after LoadWindows");
  g.ExpectText(w->text, "1a", "CGUIWindow::text after LoadWindows");
  // No operation of the manager used here sets digitsOnly, so the 1 written before saving must
  // have come back through the file.
  g.Expect(w->kind == 1 && w->visible == 1 && w->digitsOnly == 1, "CGUIWindow::kind/visible/digitsOnly after LoadWindows");
  g.Expect(w->normalTexture == 5 && w->pressedTexture == 6, "CGUIWindow textures after LoadWindows");
  g.Expect(gui->IsWindowValid(511) && !gui->IsWindowValid(512), "CGUIManager::IsWindowValid");
  g.Expect(gui->DeleteWindow(511) && gui->windows[511] == nullptr && !gui->DeleteWindow(511), "CGUIManager::DeleteWindow");
}

}  // namespace

int main(int argc, char** argv) {
  documented::Game g("documented_services", argc, argv);
  if (!g.Ready()) return g.Finish();
  g.Expect(g.root->GetPackManager() == g.root->packManager, "CRoot::GetPackManager");
  g.Expect(g.root->GetLUA() == g.root->scriptHost, "CRoot::GetLUA");
  g.Expect(g.root->GetGUIManager() == g.root->guiManager, "CRoot::GetGUIManager");
  Packs(g, g.root->packManager);
  // The log's name is the name given to Game with ".log" added, so the two must be changed
  // together.
  Script(g, g.root->scriptHost, g.root->console, "documented_services.log");
  Windows(g, g.root->guiManager, g.root->inputSystem);
  return g.Finish();
}
