// The sound device's output on SDL2: the default audio device, pulling from the mixer
// in SDL's audio callback.
#include <SDL.h>

#include "../../mixer/AudioDevice.h"
#include "../AudioOutput.h"
#include "SdlFailures.h"

namespace Vorn2DEngine::platform::audio_output {
namespace {

// 256 frames at 48 kHz are 5.3 ms: a sound starts playing within a period or two.
constexpr int kPreferredRate = 48000;
constexpr int kPeriodFrames = 256;

void SDLCALL Pull(void* userdata, Uint8* stream, int len) {
  static_cast<AudioDevice*>(userdata)->Render(reinterpret_cast<int16_t*>(stream),
                                              static_cast<size_t>(len) / (2 * sizeof(int16_t)));
}

bool StartService() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  sdl::KeepCause("AudioDevice.Create");
  return false;
}

void StopService() { SDL_QuitSubSystem(SDL_INIT_AUDIO); }

uint32_t Open(AudioDevice* device, int* rate) {
  SDL_AudioSpec want{};
  want.freq = kPreferredRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kPeriodFrames;
  want.callback = Pull;
  want.userdata = device;
  SDL_AudioSpec have{};
  // The mixer follows the output's rate; SDL converts anything else to what we mix.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    sdl::KeepCause("AudioDevice.Open");
    return 0;
  }
  *rate = have.freq;  // before the first pull
  SDL_PauseAudioDevice(id, 0);
  return id;
}

void Close(uint32_t id) {
  if (id != 0) SDL_CloseAudioDevice(id);
}

}  // namespace

const Output& Chosen() {
  static const Output sdl{StartService, StopService, Open, Close};
  return sdl;
}

}  // namespace Vorn2DEngine::platform::audio_output
