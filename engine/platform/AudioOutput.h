#pragma once
// The output backend of the sound device (engine/platform/sdl/SdlAudioOutput.cpp): the
// audio service and the default output device, which pulls its samples from
// AudioDevice::Render on the audio thread.
#include <cstdint>

namespace Vorn2DEngine::platform {

class AudioDevice;

namespace audio_output {

// Takes and gives back the audio service (counted: each Start needs one Stop).
bool StartService();
void StopService();

// Opens the default output device as 16-bit stereo with a short period and starts
// pulling from `device`. The id of the open output, 0 on failure; `rate` gets the
// output's rate.
uint32_t Open(AudioDevice* device, int* rate);
// Stops pulling and closes the output; when it returns, Render is no longer running.
void Close(uint32_t id);

}  // namespace audio_output
}  // namespace Vorn2DEngine::platform
