#include "CGUIWindow.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "../core/CRoot.h"
#include "../core/internal/RootAccess.h"
#include "../input/CInputSystem.h"
#include "../inputqueue/KeyCodes.h"
#include "../core/internal/SlotEvents.h"
#include "CGUIManager.h"
#include "../core/internal/DeletionWatch.h"

namespace Vorn2DEngine {
namespace {

constexpr size_t kTextLimit = sizeof(CGUIWindow::text) - 1;  // characters before the terminator

CGUIManager* Manager() {
  CRoot* root = GetRoot();
  return root ? root->guiManager : nullptr;
}

CInputSystem* Input() {
  CRoot* root = GetRoot();
  return root ? root->inputSystem : nullptr;
}

// The event for every slot of the manager's table that holds the window (a = the slot);
// false when a handler deleted the window.
bool RaiseForEachSlot(CGUIWindow* window, int type, int b) {
  return internal::RaiseForEachSlotHolding<CGUIManager::kWindowSlots>(window, type, b, [] {
    CGUIManager* manager = Manager();
    return manager ? manager->windows : nullptr;
  });
}

// A typed key on a focused edit box: backspace takes the last character away; the text
// the key gives is appended, as much of it as the 259 characters leave room for. Only
// text really added raises WindowTextChanged. A digits-only box translates the number
// row alone (shifted too: the key decides, not the character).
void TypeKey(CGUIWindow* window, int key) {
  const unsigned int code = static_cast<unsigned int>(key);
  char* text = window->text;
  size_t length = strnlen(text, kTextLimit);
  if (code == keys::Backspace && length > 0) --length;
  text[length] = '\0';

  char typed[4] = "";
  CInputSystem* input = Input();
  const bool translated = !window->digitsOnly || (code >= keys::Digit1 && code <= keys::Digit0);
  if (translated && input) input->KeyToChar(code, typed);
  const size_t added = std::min(strnlen(typed, sizeof typed - 1), kTextLimit - length);
  if (added == 0) return;
  std::memcpy(text + length, typed, added);
  text[length + added] = '\0';
  RaiseForEachSlot(window, WindowTextChanged, 0);
}

}  // namespace

CGUIWindow::CGUIWindow()
    : index(0), x(0), y(0), width(0), height(0), kind(0), visible(1), mouseOver(0), pressed(0),
      focused(0), digitsOnly(0), normalTexture(-1), pressedTexture(-1) {
  text[0] = '\0';
}

// A dispatch still holding the window in one of its watches sees it gone.
CGUIWindow::~CGUIWindow() { internal::DeletionWatch::Deleted(this); }

void CGUIWindow::HandleEvent(int type, int a, int b) {
  (void)b;
  if (!visible) return;
  switch (type) {
    case MouseMoveX:
    case MouseMoveY: {
      CInputSystem* input = Input();
      int cx = 0, cy = 0;
      if (!input || !input->GetCursorPosition(&cx, &cy, -1)) return;  // no cursor to follow
      // In 64 bits, so that no rectangle reaching past the int range overflows.
      mouseOver = x <= cx && cx < int64_t{x} + width && y <= cy && cy < int64_t{y} + height;
      if (mouseOver && pressed) RaiseForEachSlot(this, type == MouseMoveX ? WindowDraggedX : WindowDraggedY, a);
      return;
    }
    case MouseDown:
      if (a == 0 && mouseOver) {
        focused = 1;
        pressed = 1;
      } else {
        focused = 0;
      }
      return;
    case MouseUp:
      // The click reaches the handlers while pressed is still set.
      if (a == 0 && mouseOver && pressed && !RaiseForEachSlot(this, WindowClicked, 0)) return;
      pressed = 0;
      return;
    case KeyDown:
      if (focused && kind == kEditBox) TypeKey(this, a);
      return;
    default:
      return;
  }
}

}  // namespace Vorn2DEngine
