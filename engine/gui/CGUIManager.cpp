#include "CGUIManager.h"

#include "CGUIWindow.h"
#include "../core/internal/SlotTable.h"

namespace Vorn2DEngine {

CGUIManager::CGUIManager() {
  for (CGUIWindow*& w : windows) w = nullptr;
}

// Deletes nothing: windows live until DeleteWindow or DeleteAllWindows.
CGUIManager::~CGUIManager() {}

bool CGUIManager::Init() { return true; }
bool CGUIManager::Deinit() { return true; }

bool CGUIManager::GetWindowCount(int* count) {
  *count = internal::CountOccupied(windows);
  return true;
}

void CGUIManager::HandleEvent(int type, int a, int b) {
  // A window may raise events that re-enter this dispatch; the table is re-read each step.
  for (int slot = 0; slot < kWindowSlots; ++slot) {
    if (windows[slot]) windows[slot]->HandleEvent(type, a, b);
  }
}

bool CGUIManager::DrawAll() { return false; }
bool CGUIManager::LoadWindows(const char*) { return false; }
bool CGUIManager::SaveWindows(const char*) { return false; }

bool CGUIManager::CreateWindow(int slot, int kind) {
  if (slot < 0 || slot >= kWindowSlots || windows[slot]) return false;
  CGUIWindow* w = new CGUIWindow();
  w->index = slot;
  w->kind = kind;
  windows[slot] = w;
  return true;
}

bool CGUIManager::DeleteWindow(int slot) {
  if (!IsWindowValid(slot)) return false;
  delete windows[slot];
  windows[slot] = nullptr;
  return true;
}

bool CGUIManager::DeleteAllWindows() {
  for (CGUIWindow*& w : windows) {
    delete w;
    w = nullptr;
  }
  return true;
}

bool CGUIManager::DrawWindow(int) { return false; }
bool CGUIManager::SetWindowText(int, const char*) { return false; }
bool CGUIManager::GetWindowText(int, char*) { return false; }
bool CGUIManager::SetWindowPosition(int, int, int) { return false; }
bool CGUIManager::SetWindowSize(int, int, int) { return false; }
bool CGUIManager::MoveWindow(int, int, int) { return false; }
bool CGUIManager::SetWindowTextures(int, int, int) { return false; }
bool CGUIManager::SetWindowVisible(int, bool) { return false; }

bool CGUIManager::IsWindowValid(int slot) {
  return internal::Occupied(windows, slot);
}

}  // namespace Vorn2DEngine
