#include "CGUIWindow.h"

namespace Vorn2DEngine {

CGUIWindow::CGUIWindow()
    : index(0), x(0), y(0), width(0), height(0), kind(0), visible(1), mouseOver(0), pressed(0),
      focused(0), digitsOnly(0), normalTexture(-1), pressedTexture(-1) {
  text[0] = '\0';
}

CGUIWindow::~CGUIWindow() {}

void CGUIWindow::HandleEvent(int, int, int) {}

}  // namespace Vorn2DEngine
