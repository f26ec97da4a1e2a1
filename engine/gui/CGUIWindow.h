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

  int index;
  int x, y;
  int width, height;
  char text[260];
  int kind;
  unsigned char visible;
  unsigned char mouseOver;
  unsigned char pressed;
  unsigned char focused;
  unsigned char digitsOnly;
  int normalTexture;
  int pressedTexture;
};

}  // namespace Vorn2DEngine
