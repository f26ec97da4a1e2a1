// Frames shown nowhere: the display's buffers hold every frame for whoever reads them
// back (a test, a server's screenshot), and presenting one drops it.
#include <new>

#include "../Presenter.h"

namespace Vorn2DEngine::platform {

struct Presenter {
  int width = 0, height = 0;
};

namespace present {

Presenter* Claim(Window*) { return new (std::nothrow) Presenter(); }

bool SetFrame(Presenter* p, int width, int height, PixelFormat) {
  p->width = width;
  p->height = height;
  return true;
}

bool Show(Presenter* p, const Window&, const uint8_t* pixels, int) { return pixels && p->width > 0; }

void Release(Presenter* p) { delete p; }

}  // namespace present
}  // namespace Vorn2DEngine::platform
