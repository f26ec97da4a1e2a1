#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A button (0), edit box (1), label (2) or picture (3).
class CGUIWindow {
 public:
  // The kinds a window is made as (CGUIManager::CreateWindow, the `kind` member).
  enum Kind { kButton = 0, kEditBox = 1, kLabel = 2, kPicture = 3 };

  CGUIWindow();
  virtual ~CGUIWindow();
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
