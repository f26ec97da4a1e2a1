// Video files of any bytes opened, decoded and played to their end (or for at most two
// seconds of the test clock) through the media stream, with their sound mixed.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/CRoot.h"
#include "graphics/CGraphicSystem.h"
#include "platform/AudioDevice.h"
#include "platform/Clock.h"
#include "platform/Display.h"
#include "platform/MediaStream.h"
#include "sound/CSoundSystem.h"

using namespace Vorn2DEngine;

namespace {
CRoot* g_root = nullptr;
}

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
  platform::Display* display = g_root->GetGraphicSystem()->directDraw;
  platform::AudioDevice* device = g_root->GetSoundSystem()->directSound;
  platform::MediaStream* stream = platform::MediaStream::Create();
  platform::Surface* surface = nullptr;
  if (stream && stream->Initialize() && stream->AddVideo(display) && stream->AddAudio(device) &&
      stream->OpenMemory(data, size)) {
    platform::VideoStream* video = stream->GetVideoStream();
    int w = 0, h = 0;
    // Sizes a real display could not hold are left out; the engine refuses them too.
    if (video && video->GetFormat(&w, &h) && static_cast<int64_t>(w) * h <= (1 << 20)) {
      surface = display->CreateSurface(w, h, 0x00FF00FF);
      platform::VideoSample* sample = surface ? video->CreateSample(surface, platform::Rect{0, 0, w, h}) : nullptr;
      if (sample && stream->SetState(platform::MediaStream::State::Running)) {
        std::vector<int16_t> out(2 * 4800);
        platform::MediaStream::State state = platform::MediaStream::State::Running;
        for (int i = 0; i < 20 && state == platform::MediaStream::State::Running; ++i) {
          platform::Clock::AdvanceTestTicks(100);
          device->Render(out.data(), 4800);
          sample->Update();
          stream->GetState(&state);
        }
      }
    }
  }
  platform::MediaStream::Release(stream);
  delete surface;
  return 0;
}
