// Frames shown nowhere: the display's buffers hold every frame for whoever reads them
// back (a test, a server's screenshot), and presenting one drops it. With the
// environment variable VORN_FRAME_FILE naming a file, each shown frame is written there
// first, as a binary PPM (P6, 8 bits a channel), replacing the one before: how a game
// or test outside the library sees what it drew.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "../Presenter.h"

namespace Vorn2DEngine::platform {

struct Presenter {
  int width = 0, height = 0;
  PixelFormat format = PixelFormat::XRGB8888;
  std::string frameFile;  // empty: frames are only dropped
};

namespace {

// A pixel's red, green and blue at 8 bits, widened as the display widens 5 and 6 bits.
void Rgb(PixelFormat format, const uint8_t* pixel, uint8_t* out) {
  if (format == PixelFormat::XRGB8888) {
    out[0] = pixel[2], out[1] = pixel[1], out[2] = pixel[0];
    return;
  }
  const unsigned v = pixel[0] | pixel[1] << 8;
  const unsigned r = v >> 11, g = v >> 5 & 63, b = v & 31;
  out[0] = static_cast<uint8_t>(r << 3 | r >> 2), out[1] = static_cast<uint8_t>(g << 2 | g >> 4),
  out[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}

// Written beside the file and renamed over it, so that a reader never sees half a frame.
bool WriteFrame(const Presenter& p, const uint8_t* pixels, int pitch) {
  const int bytesPerPixel = p.format == PixelFormat::XRGB8888 ? 4 : 2;
  std::vector<uint8_t> row(static_cast<size_t>(p.width) * 3);
  const std::string part = p.frameFile + ".part";
  std::FILE* file = std::fopen(part.c_str(), "wb");
  if (!file) return false;
  bool ok = std::fprintf(file, "P6\n%d %d\n255\n", p.width, p.height) > 0;
  for (int y = 0; ok && y < p.height; ++y) {
    const uint8_t* source = pixels + static_cast<long>(y) * pitch;
    for (int x = 0; x < p.width; ++x) Rgb(p.format, source + x * bytesPerPixel, row.data() + x * 3);
    ok = std::fwrite(row.data(), 1, row.size(), file) == row.size();
  }
  ok = std::fclose(file) == 0 && ok;
  return ok && std::rename(part.c_str(), p.frameFile.c_str()) == 0;
}

}  // namespace

namespace present {

Presenter* Claim(Window*) {
  Presenter* p = new (std::nothrow) Presenter();
  const char* frameFile = std::getenv("VORN_FRAME_FILE");
  if (p && frameFile) p->frameFile = frameFile;
  return p;
}

bool SetFrame(Presenter* p, int width, int height, PixelFormat format) {
  p->width = width;
  p->height = height;
  p->format = format;
  return true;
}

bool Show(Presenter* p, const Window&, const uint8_t* pixels, int pitch) {
  if (!pixels || p->width <= 0) return false;
  return p->frameFile.empty() || WriteFrame(*p, pixels, pitch);
}

void Release(Presenter* p) { delete p; }

}  // namespace present
}  // namespace Vorn2DEngine::platform
