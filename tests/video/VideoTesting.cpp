/*
 * Drives a video engine by hand: the clock, the sound device and the video update move only when a
 * step is taken, so a run repeats exactly. Each step adds to the sound heard and may raise events,
 * which land in a shared recorded list that is emptied as it is read. Picture checks draw a video
 * to the back buffer and compare one pixel with the known frame colours.
 */
#include "VideoTesting.h"

#include <cmath>

namespace vorn_test {

using namespace Vorn2DEngine;

// The test device and clock are in place before the engine is created, so Init already runs on
// them. A failed ASSERT leaves only this method; TearDown still frees the root.
void VideoTest::Start(int bitsPerPixel) {
  platform::AudioDevice::UseTestDevice(kRate);
  platform::Clock::SetTestTicks(5000);
  root = CreateRoot();
  ASSERT_TRUE(root->Init("video.log", 320, 240, bitsPerPixel));
  root->eventCallback = RecordEvent;
  RecordedEvents().clear();
  videos = root->GetVideoSystem();
  gs = root->GetGraphicSystem();
  ASSERT_NE(gs->directDraw, nullptr);
  ASSERT_NE(root->GetSoundSystem()->directSound, nullptr);
}

void VideoTest::RestartOnTheRealClock() {
  TearDown();
  platform::Clock::UseRealTicks();
  root = CreateRoot();
  ASSERT_TRUE(root->Init("video.log", 320, 240, 32));
  root->eventCallback = RecordEvent;
  RecordedEvents().clear();
  videos = root->GetVideoSystem();
  gs = root->GetGraphicSystem();
}

void VideoTest::TearDown() {
  // Faults go first, so that none fires during Shutdown.
  platform::DisarmAllFaults();
  if (root) {
    root->Shutdown();
    delete root;
    root = nullptr;
  }
  platform::AudioDevice::UseRealDevice();
  platform::Clock::UseRealTicks();
}

std::string VideoTest::Write(const std::string& name, const VideoClip& clip) {
  const std::string path = dir / name;
  EXPECT_TRUE(WriteVideo(path, clip)) << name;
  return path;
}

void VideoTest::Step(int ms, double soundScale) {
  platform::Clock::AdvanceTestTicks(static_cast<uint32_t>(ms));
  clockMs += ms;
  // The fraction of a frame is carried over: 16 ms at scale 1.001 is 768.768 frames, so 768 are
  // played now and 769 in the next such step.
  soundDebt += ms * soundScale * kRate / 1000.0;
  const size_t frames = static_cast<size_t>(soundDebt);
  soundDebt -= static_cast<double>(frames);
  std::vector<int16_t> out(frames * 2);
  root->GetSoundSystem()->directSound->Render(out.data(), frames);
  heard.insert(heard.end(), out.begin(), out.end());
  videos->UpdateVideos();
}

std::vector<VideoTest::TimedEvent> VideoTest::Run(int fps, double seconds) {
  std::vector<TimedEvent> events;
  const int start = clockMs;
  const int steps = static_cast<int>(std::lround(seconds * fps));
  for (int i = 1; i <= steps; ++i) {
    // Whole milliseconds that add up to the frame rate over a second.
    Step(static_cast<int>(i * 1000LL / fps - (i - 1) * 1000LL / fps));
    // Events still pending from before the run come out with the first step's time.
    for (const Event& e : TakeEvents()) events.push_back({clockMs - start, e});
  }
  return events;
}

std::vector<Event> VideoTest::TakeEvents() {
  std::vector<Event> e = RecordedEvents();
  RecordedEvents().clear();
  return e;
}

uint32_t VideoTest::FramePixel(int slot, int x, int y) {
  CVideoStream* v = videos->videos[slot];
  // Cleared first, so a failed draw cannot leave an earlier picture to be read.
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawVideo(slot, 0, 0, v->surface->Width(), v->surface->Height(), -1));
  return gs->backBuffer->PixelAt(x, y);
}

bool VideoTest::Near(uint32_t pixel, uint32_t colour, int tolerance) const {
  int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
  if (gs->directDraw->Format() == platform::PixelFormat::RGB565) {
    // Widened to 0..255, rounding down: 0x80 is stored as 16 and comes back as 131, which the
    // tolerance must absorb.
    r = ((pixel >> 11) & 0x1F) * 255 / 31;
    g = ((pixel >> 5) & 0x3F) * 255 / 63;
    b = (pixel & 0x1F) * 255 / 31;
  }
  return std::abs(r - static_cast<int>((colour >> 16) & 0xFF)) <= tolerance &&
         std::abs(g - static_cast<int>((colour >> 8) & 0xFF)) <= tolerance &&
         std::abs(b - static_cast<int>(colour & 0xFF)) <= tolerance;
}

int VideoTest::FrameShown(int slot, int frames, int tolerance) {
  CVideoStream* v = videos->videos[slot];
  const uint32_t p = FramePixel(slot, v->surface->Width() / 2, v->surface->Height() * 3 / 4);
  // Frame colours repeat after eight frames; the latest possible match is taken by the
  // caller's ordering check.
  for (int f = 0; f < frames && f < 8; ++f) {
    if (Near(p, FrameColour(f), tolerance)) return f;
  }
  return -1;
}

std::vector<std::string> VideoTest::LogLines() const { return ReadLines("video.log"); }

bool VideoTest::Logged(const std::string& line) const {
  for (const std::string& l : LogLines()) {
    if (l == line) return true;
  }
  return false;
}

}  // namespace vorn_test
