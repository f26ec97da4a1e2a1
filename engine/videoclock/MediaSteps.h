#pragma once
// The order a media stream is made ready in, whatever decodes it: initialised once, then
// its video (given a display) and its audio, each once, before a file opens. Each step
// can be made to fail from a test ("MediaStream.Initialize", ".AddVideo", ".AddAudio").
#include "../common/Faults.h"

namespace Vorn2DEngine::platform {

struct MediaSteps {
  bool initialized = false;
  bool audioAdded = false;

  bool Initialize() {
    if (ShouldFail("MediaStream.Initialize") || initialized) return false;
    initialized = true;
    return true;
  }
  // Whether a video stream may be added now (the caller makes it).
  bool MayAddVideo(bool haveDisplay, bool haveVideo) const {
    return !ShouldFail("MediaStream.AddVideo") && initialized && haveDisplay && !haveVideo;
  }
  bool AddAudio() {
    if (ShouldFail("MediaStream.AddAudio") || !initialized || audioAdded) return false;
    audioAdded = true;
    return true;
  }
  // Both added: a file may open.
  bool Ready() const { return initialized && audioAdded; }
};

}  // namespace Vorn2DEngine::platform
