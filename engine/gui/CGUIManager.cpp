// The GUI: up to 512 windows (buttons, edit boxes, labels, pictures) drawn over the
// game. The manager hands every engine event to its windows in slot order; windows
// follow the cursor (the input system's, in screen coordinates), take focus and
// presses, append what KeyToChar gives for typed keys, and raise their clicked, text
// and drag events back into the root's dispatch, where the game and the scripts see
// them before the window's own handling goes on. Drawing goes to the back buffer through
// the graphic system's texture and text operations. Windows are saved to and loaded
// from the window file (WindowFile.cpp). Handlers may delete, create or change windows
// while an event is being handled: deletion watches (DeletionWatch.h) keep the window
// and the manager from touching what a handler deleted. Texts are cut at 259
// characters. Without a graphic system nothing is drawn; without an input system
// windows neither follow the cursor nor take text. Everything runs on the frame-loop
// thread.
#include "CGUIManager.h"

#include <cstring>
#include <new>

#include "../core/CRoot.h"
#include "../common/Numbers.h"
#include "../core/internal/RootAccess.h"
#include "../common/SlotTable.h"
#include "../common/Strings.h"
#include "../graphics/CGraphicSystem.h"
#include "CGUIWindow.h"
#include "../core/internal/DeletionWatch.h"
#include "internal/WindowEvents.h"
#include "internal/WindowFile.h"

namespace Vorn2DEngine {
namespace {

enum { kBackBuffer = -1 };
constexpr ColourRef kTextColour = 0;  // black
// The edit box's text with its caret: 255 characters and the terminator.
constexpr size_t kCaretCopyLength = 255;

CGraphicSystem* Graphics() {
  CRoot* root = GetRoot();
  return root ? root->graphicSystem : nullptr;
}

// a + b, stopping at the ends of the int range instead of overflowing.
int AddClamped(int a, int b) { return internal::ClampToInt(static_cast<long long>(a) + b); }

// The edit box's texture, then its text (with the caret "|" when focused) at 1/32 of
// its size inside its top-left corner, not centred. A focused text too long for the
// caret copy shows its last 254 characters, so that the end where typing goes stays in
// view next to the caret; an unfocused one is drawn whole.
void DrawEditBox(CGraphicSystem* gs, const CGUIWindow& w) {
  gs->DrawTexture(w.normalTexture, w.x, w.y, w.width, w.height, kBackBuffer);
  const int textX = AddClamped(w.x, w.width / 32), textY = AddClamped(w.y, w.height / 32);
  if (!w.focused) {
    gs->DrawText(w.text, textX, textY, kTextColour, false, kBackBuffer);
    return;
  }
  const size_t length = strnlen(w.text, sizeof w.text - 1);
  char withCaret[kCaretCopyLength + 1];
  const size_t kept = length < kCaretCopyLength ? length : kCaretCopyLength - 1;
  std::memcpy(withCaret, w.text + (length - kept), kept);
  withCaret[kept] = '|';
  withCaret[kept + 1] = '\0';
  gs->DrawText(withCaret, textX, textY, kTextColour, false, kBackBuffer);
}

// Applies `change` to the window in the slot; false when the slot holds none.
template <typename F>
bool ChangeWindow(CGUIWindow* (&windows)[CGUIManager::kWindowSlots], int slot, F change) {
  if (!internal::Occupied(windows, slot)) return false;
  change(*windows[slot]);
  return true;
}

}  // namespace

CGUIManager::CGUIManager() {
  for (CGUIWindow*& w : windows) w = nullptr;
}

// Deletes no window: they live until DeleteWindow or DeleteAllWindows. A dispatch
// still walking this manager's table stops.
CGUIManager::~CGUIManager() { internal::DeletionWatch::Deleted(this); }

bool CGUIManager::Init() { return true; }
bool CGUIManager::Deinit() { return true; }

bool CGUIManager::GetWindowCount(int* count) {
  *count = internal::CountOccupied(windows);
  return true;
}

// Each window that was in the table when the event came gets it, slot 0 first. The
// windows' own events are handled inside this pass, and their handlers may change the
// table: a window deleted meanwhile is never reached (nor is one that took its slot),
// one created meanwhile first sees the next event, and a pass whose manager was deleted
// stops at once.
void CGUIManager::HandleEvent(int type, int a, int b) {
  // Windows are the engine's own (only the manager makes them): a type none of them
  // reacts to needs no pass over the table at all.
  if (!internal::WindowsReactTo(type) || internal::TableIsEmpty(windows)) return;
  // The windows the event came to, in slot order: only the occupied slots are kept.
  void* reach[kWindowSlots];
  int slots[kWindowSlots];
  int count = 0;
  internal::ForEachOccupied(windows, [&](int slot, CGUIWindow* w) {
    reach[count] = w;
    slots[count++] = slot;
  });
  if (count == 0) return;
  void* self = this;
  internal::DeletionWatch windowsWatch(reach, count);
  internal::DeletionWatch managerWatch(&self, 1);
  for (int i = 0; i < count && self; ++i) {
    CGUIWindow* w = static_cast<CGUIWindow*>(reach[i]);
    if (w && windows[slots[i]] == w) w->HandleEvent(type, a, b);
  }
}

bool CGUIManager::DrawAll() {
  internal::ForEachOccupied(windows, [this](int slot, CGUIWindow*) { DrawWindow(slot); });
  return true;
}

bool CGUIManager::LoadWindows(const char* fileName) { return internal::window_file::Load(this, fileName); }
bool CGUIManager::SaveWindows(const char* fileName) { return internal::window_file::Save(this, fileName); }

bool CGUIManager::CreateWindow(int slot, int kind) {
  if (!internal::Vacant(windows, slot)) return false;
  CGUIWindow* w = new (std::nothrow) CGUIWindow();
  if (!w) return false;
  w->index = slot;
  w->kind = kind;
  windows[slot] = w;
  return true;
}

bool CGUIManager::DeleteWindow(int slot) { return internal::ReleaseSlot(windows, slot); }

bool CGUIManager::DeleteAllWindows() {
  internal::ReleaseAll(windows);
  return true;
}

// An invisible window draws nothing and still gives true; kinds other than the four
// draw nothing. A texture slot of -1 or an empty one draws nothing.
bool CGUIManager::DrawWindow(int slot) {
  if (!IsWindowValid(slot)) return false;
  const CGUIWindow& w = *windows[slot];
  CGraphicSystem* gs = Graphics();
  if (!w.visible || !gs) return true;
  switch (w.kind) {
    case CGUIWindow::kButton:
      gs->DrawTexture(w.pressed && w.mouseOver ? w.pressedTexture : w.normalTexture, w.x, w.y, w.width,
                      w.height, kBackBuffer);
      gs->DrawTextInBox(w.text, w.x, w.y, w.width, w.height, kTextColour, kBackBuffer);
      break;
    case CGUIWindow::kEditBox:
      DrawEditBox(gs, w);
      break;
    case CGUIWindow::kLabel:
      gs->DrawTextInBox(w.text, w.x, w.y, w.width, w.height, kTextColour, kBackBuffer);
      break;
    case CGUIWindow::kPicture:
      gs->DrawTexture(w.normalTexture, w.x, w.y, w.width, w.height, kBackBuffer);
      break;
    default:
      break;
  }
  return true;
}

bool CGUIManager::SetWindowText(int slot, const char* text) {
  // longer texts are cut at 259 characters
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { internal::CopyBounded(w.text, text); });
}

bool CGUIManager::GetWindowText(int slot, char* out) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { internal::CopyBounded(out, w.text); });
}

bool CGUIManager::SetWindowPosition(int slot, int x, int y) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { w.x = x, w.y = y; });
}

bool CGUIManager::SetWindowSize(int slot, int width, int height) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { w.width = width, w.height = height; });
}

// The corner stops at the ends of the int range.
bool CGUIManager::MoveWindow(int slot, int dx, int dy) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { w.x = AddClamped(w.x, dx), w.y = AddClamped(w.y, dy); });
}

bool CGUIManager::SetWindowTextures(int slot, int normalTexture, int pressedTexture) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) {
    w.normalTexture = normalTexture, w.pressedTexture = pressedTexture;
  });
}

bool CGUIManager::SetWindowVisible(int slot, bool visible) {
  return ChangeWindow(windows, slot, [&](CGUIWindow& w) { w.visible = visible ? 1 : 0; });
}

bool CGUIManager::IsWindowValid(int slot) { return internal::Occupied(windows, slot); }

}  // namespace Vorn2DEngine
