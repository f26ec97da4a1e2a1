#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A button (0), edit box (1), label (2) or picture (3).
class CGUIWindow {
 public:
  // The kinds a window is made as (CGUIManager::CreateWindow, the `kind` member).
  enum Kind { kButton = 0, kEditBox = 1, kLabel = 2, kPicture = 3 };

  /// Makes a visible window of kind 0 at (0, 0), size 0 x 0, empty text, textures -1.
  CGUIWindow();
  /// Releases nothing; a handler still holding the window sees it gone.
  virtual ~CGUIWindow();
  /// Reacts to `KeyDown`, `MouseDown`, `MouseUp`, `MouseMoveX` and `MouseMoveY` while
  /// visible: tracks the cursor (`mouseOver`), presses and focuses on button 0, raises
  /// `WindowClicked` when button 0 is released over the window it was pressed on,
  /// `WindowDraggedX`/`Y` when the cursor moves over it pressed, and in a focused edit box
  /// appends the typed key's text (backspace removes a character; a digits-only box takes the
  /// number row only) and raises `WindowTextChanged`. Each event goes out once for every slot
  /// holding the window, a = the slot. Other types are ignored.
  virtual void HandleEvent(int type, int a, int b);

  /// The window's slot in the GUI manager's table.
  int index;
  /// The top-left corner on the back buffer, in screen pixels.
  int x, y;
  /// The size in pixels.
  int width, height;
  /// The text shown (a button's, a label's, an edit box's), at most 259 characters.
  char text[260];
  /// `kButton`, `kEditBox`, `kLabel` or `kPicture`.
  int kind;
  /// Not 0: drawn and reacting to events.
  unsigned char visible;
  /// 1 while the cursor is over the window.
  unsigned char mouseOver;
  /// 1 while mouse button 0, pressed on the window, is held.
  unsigned char pressed;
  /// 1 for the edit box that takes typed keys.
  unsigned char focused;
  /// Not 0: an edit box takes the number row's digits only.
  unsigned char digitsOnly;
  /// The texture slot drawn normally; -1 draws nothing.
  int normalTexture;
  /// The texture slot of a button drawn while pressed with the cursor over it; -1 draws
  /// nothing.
  int pressedTexture;
};

}  // namespace Vorn2DEngine
