// Bitmap files of any bytes through the texture loader's decoder and scaler.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "render/ImageLoader.h"

using Vorn2DEngine::platform::Bitmap;
using Vorn2DEngine::platform::ImageLoader;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "fuzz-" + std::to_string(getpid()) + ".img";
  if (!vorn_fuzz::WriteInput(path.c_str(), data, size)) return 0;
  // At its own size, and scaled both ways.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{37, 5}, std::pair{3, 64}}) {
    std::unique_ptr<Bitmap> bitmap(ImageLoader::Load(path.c_str(), w, h));
    if (bitmap && bitmap->Width() > 0 && bitmap->Height() > 0) {
      volatile uint32_t sink = bitmap->Row(bitmap->Height() - 1)[bitmap->Width() - 1];
      (void)sink;
    }
  }
  return 0;
}
