// The test device's output as the build's audio output (VORN_AUDIO_BACKEND=test): a
// library that plays nothing, for machines without sound and for checking that the
// engine needs no other output.
#include "../AudioOutput.h"

namespace Vorn2DEngine::platform::audio_output {

const Output& Chosen() { return Test(); }

}  // namespace Vorn2DEngine::platform::audio_output
