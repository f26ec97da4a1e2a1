/*
 * Copies the root window through its own connection to the X server and unpacks the image into one
 * value per pixel, leaving the outputs untouched on failure.
 */
#include "ScreenCapture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace vorn_test {
namespace {
int IgnoreError(Display*, XErrorEvent*) { return 0; }
}  // namespace

bool CaptureScreen(std::vector<uint32_t>* pixels, int* width, int* height) {
  Display* x = XOpenDisplay(nullptr);
  if (!x) return false;
  // Xlib's default handler exits the process on a protocol error; with this one, a refused
  // XGetImage returns null and reaches the check below.
  XSetErrorHandler(IgnoreError);
  XSync(x, False);
  const int w = DisplayWidth(x, DefaultScreen(x)), h = DisplayHeight(x, DefaultScreen(x));
  XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) {
    XCloseDisplay(x);
    return false;
  }
  pixels->resize(static_cast<size_t>(w) * h);
  for (int py = 0; py < h; ++py)
    for (int px = 0; px < w; ++px)
      (*pixels)[static_cast<size_t>(py) * w + px] = static_cast<uint32_t>(XGetPixel(image, px, py) & 0xFFFFFF);
  XDestroyImage(image);
  XCloseDisplay(x);
  *width = w;
  *height = h;
  return true;
}

}  // namespace vorn_test
