// Ogg Vorbis music of any bytes, chained links of any format included, streamed into
// its buffer and played through the mixer as LoadMusic and the frame updates do.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "FuzzAudioDevice.h"
#include "FuzzInput.h"
#include "mixer/AudioDevice.h"
#include "sound/CMusicStream.h"

using namespace Vorn2DEngine;
using vorn_fuzz::Check;
using vorn_fuzz::Device;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "fuzz-" + std::to_string(getpid()) + ".ogg";
  if (!vorn_fuzz::WriteInput(path.c_str(), data, size)) return 0;
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return 0;

  CMusicStream stream;
  if (!stream.Load(Device(), in)) return 0;  // the stream owns the file either way
  Check(stream.Play(false));
  // Enough frames for several refills of either half, in frames of the game.
  static std::vector<int16_t> heard(2 * 4096);
  for (int frame = 0; frame < 64 && !stream.ended; ++frame) {
    Device()->Render(heard.data(), 4096);
    stream.Update();
  }
  return 0;
}
