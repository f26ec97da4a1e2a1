// Video files of any bytes opened, decoded and played to their end (or for at most two
// seconds of the test clock) through the media stream, with their sound mixed, on a
// display of 32 and then of 16 bits. The frames are rendered into a rectangle inside a
// larger surface: a pixel of its border that changes stops the run (a conversion that
// writes beyond its rows, which the sanitizers cannot see inside FFmpeg's own code).
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "core/CRoot.h"
#include "graphics/CGraphicSystem.h"
#include "mixer/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/MediaStream.h"
#include "render/Display.h"
#include "sound/CSoundSystem.h"

using namespace Vorn2DEngine;

namespace {

CRoot* g_root = nullptr;

// Around the sample's rectangle: wider than any block of pixels the converter writes.
constexpr int kBorder = 20;

// Whether every pixel of the surface outside `rect` is still `marker`.
bool BorderKept(const platform::Surface& surface, const platform::Rect& rect, uint32_t marker) {
  for (int y = 0; y < surface.Height(); ++y) {
    const bool insideRows = y >= rect.top && y < rect.bottom;
    for (int x = 0; x < surface.Width(); ++x) {
      if (insideRows && x == rect.left) x = rect.right;
      if (x < surface.Width() && surface.PixelAt(x, y) != marker) return false;
    }
  }
  return true;
}

void Play(const uint8_t* data, size_t size, int bitsPerPixel) {
  platform::Display* display = g_root->GetGraphicSystem()->directDraw;
  platform::AudioDevice* device = g_root->GetSoundSystem()->directSound;
  if (!display->SetMode(64, 48, bitsPerPixel)) return;
  platform::MediaStream* stream = platform::MediaStream::Create();
  platform::Surface* surface = nullptr;
  if (stream && stream->Initialize() && stream->AddVideo(display) && stream->AddAudio(device) &&
      stream->OpenMemory(data, size)) {
    platform::VideoStream* video = stream->GetVideoStream();
    int w = 0, h = 0;
    // Sizes a real display could not hold are left out; the engine refuses them too.
    if (video && video->GetFormat(&w, &h) && static_cast<int64_t>(w) * h <= (1 << 21)) {
      surface = display->CreateSurface(w + 2 * kBorder, h + 2, 0x00FF00FF);
      const uint32_t marker = bitsPerPixel == 32 ? 0x00123456 : 0x1234;
      const platform::Rect rect{kBorder, 1, kBorder + w, 1 + h};
      platform::VideoSample* sample =
          surface && surface->Fill(nullptr, marker) ? video->CreateSample(surface, rect) : nullptr;
      if (sample && stream->SetState(platform::MediaStream::State::Running)) {
        std::vector<int16_t> out(2 * 4800);
        platform::MediaStream::State state = platform::MediaStream::State::Running;
        for (int i = 0; i < 20 && state == platform::MediaStream::State::Running; ++i) {
          platform::Clock::AdvanceTestTicks(100);
          device->Render(out.data(), 4800);
          sample->Update();
          stream->GetState(&state);
          vorn_fuzz::Check(BorderKept(*surface, rect, marker));
        }
      }
    }
  }
  platform::MediaStream::Release(stream);
  delete surface;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  platform::AudioDevice::UseTestDevice(48000);
  platform::Clock::SetTestTicks(1000);
  g_root = CreateRoot();
  g_root->Init("fuzz_video.log", 64, 48, 32);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (int bits : {32, 16}) Play(data, size, bits);
  return 0;
}
