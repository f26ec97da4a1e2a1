#pragma once
// Shared set-up of the video tests: an engine on the test clock whose sound system runs
// on the test device, with short videos written by the tests themselves, the events the
// engine raises recorded, and the frame loop stepped by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/Faults.h"
#include "core/CRoot.h"
#include "fixtures/VideoWriter.h"
#include "graphics/CGraphicSystem.h"
#include "mixer/AudioDevice.h"
#include "platform/Clock.h"
#include "render/Display.h"
#include "sound/CSoundSystem.h"
#include "support/Support.h"
#include "video/CVideoStream.h"
#include "video/CVideoSystem.h"

namespace vorn_test {

class VideoTest : public ::testing::Test {
 public:
  static constexpr int kRate = 48000;  // the test device's output rate

  void SetUp() override { Start(32); }
  void TearDown() override;

  void Start(int bitsPerPixel);
  // Shuts the engine down and starts it again on the real clock and the real (dummy)
  // sound device, in 32 bits.
  void RestartOnTheRealClock();
  // Writes the video into the scratch directory; returns its path.
  std::string Write(const std::string& name, const VideoClip& clip);
  // One frame of the game `ms` milliseconds after the previous one: the clock moves on,
  // the sound device plays that long (`soundScale` times as long, for a sound card
  // whose clock runs apart) and the videos update.
  void Step(int ms, double soundScale = 1.0);
  // Steps at `fps` frames per second for `seconds`; returns the events raised with the
  // test clock's time (milliseconds since the first step) when each was raised.
  struct TimedEvent {
    int ms;
    Event event;
  };
  std::vector<TimedEvent> Run(int fps, double seconds);
  std::vector<Event> TakeEvents();

  // The video's current frame drawn onto the back buffer at (0, 0) in its own size, and
  // the pixel read back there.
  uint32_t FramePixel(int slot, int x, int y);
  // True when the pixel is the colour 0x00RRGGBB within `tolerance` per channel.
  bool Near(uint32_t pixel, uint32_t colour, int tolerance) const;
  // The frame (0 .. frames - 1) whose colour the pixel shows, or -1.
  int FrameShown(int slot, int frames, int tolerance = 40);
  std::vector<std::string> LogLines() const;
  bool Logged(const std::string& line) const;

  Vorn2DEngine::CRoot* root = nullptr;
  Vorn2DEngine::CVideoSystem* videos = nullptr;
  Vorn2DEngine::CGraphicSystem* gs = nullptr;
  ScratchDir dir{"videos"};
  int clockMs = 0;             // test clock time since the engine started
  std::vector<int16_t> heard;  // everything the sound device played, stereo
  double soundDebt = 0;
};

}  // namespace vorn_test
