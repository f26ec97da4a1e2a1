// The test audio device's output: no service and no output device; nothing pulls from
// the mixer but the test that calls AudioDevice::Render. Positions therefore move
// exactly as far as a test renders, whatever the machine and its sound hardware.
#include "../AudioOutput.h"

namespace Vorn2DEngine::platform::audio_output {
namespace {

bool StartService() { return true; }
void StopService() {}
uint32_t Open(AudioDevice*, int*) { return 1; }  // the rate stays the one asked for
void Close(uint32_t) {}

}  // namespace

const Output& Test() {
  static const Output test{StartService, StopService, Open, Close};
  return test;
}

}  // namespace Vorn2DEngine::platform::audio_output
