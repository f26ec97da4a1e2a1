// The clock of a playing video and its sound ring, without a decoder: the clock on the
// test tick, which frame is due, when the stream ends, when an update stops waiting for
// the decoder, and what the sound device hears of the queued sound.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "mixer/AudioDevice.h"
#include "platform/Clock.h"
#include "videoclock/SoundRing.h"
#include "videoclock/VideoClock.h"

using namespace Vorn2DEngine::platform;
using videoclock::DecoderProgress;
using videoclock::SoundQueue;
using videoclock::SoundRing;
using videoclock::VideoClock;

namespace {

constexpr StreamTime kMs = kStreamTimeUnitsPerMillisecond;

class VideoClockTest : public ::testing::Test {
 protected:
  void SetUp() override { Clock::SetTestTicks(1000); }
  void TearDown() override { Clock::UseRealTicks(); }
};

TEST_F(VideoClockTest, RunsOnTheTickAndStandsStillWhileStopped) {
  VideoClock clock;
  EXPECT_EQ(clock.State(), MediaStream::State::Stopped);
  Clock::AdvanceTestTicks(500);
  EXPECT_EQ(clock.Now(), 0);
  clock.Run();
  Clock::AdvanceTestTicks(40);
  EXPECT_EQ(clock.Now(), 40 * kMs);
  clock.Stop();
  Clock::AdvanceTestTicks(1000);
  EXPECT_EQ(clock.Now(), 40 * kMs);
  clock.Run();  // on from where it stood
  Clock::AdvanceTestTicks(10);
  EXPECT_EQ(clock.Now(), 50 * kMs);
  // The tick wraps after 49.7 days; the stream's time goes on.
  clock.Stop();
  Clock::SetTestTicks(0xFFFFFFF0u);
  clock.Run();
  Clock::SetTestTicks(0x10);
  EXPECT_EQ(clock.Now(), (50 + 32) * kMs);
}

TEST_F(VideoClockTest, TakesTheFirstFrameAtOnceAndLaterFramesWhenTheirTimeHasCome) {
  VideoClock clock;
  clock.Run();
  EXPECT_TRUE(clock.TakeFirstFrameWait());
  EXPECT_FALSE(clock.TakeFirstFrameWait());  // asked once per run
  // Nothing shown yet: the first frame is the picture even when it starts later...
  EXPECT_TRUE(clock.IsDue(30 * kMs, 0, false));
  // ...but only the first: a second frame in the same update waits for its time.
  EXPECT_FALSE(clock.IsDue(60 * kMs, 0, true));
  clock.Shown(30 * kMs, 40 * kMs);
  EXPECT_EQ(clock.ShownStart(), 30 * kMs);
  EXPECT_EQ(clock.ShownEnd(), 70 * kMs);
  EXPECT_FALSE(clock.IsDue(60 * kMs, 59 * kMs, false));
  EXPECT_TRUE(clock.IsDue(60 * kMs, 60 * kMs, false));
  // The next frame decoded ends the one shown (earlier than its own duration said).
  clock.NextDecoded(60 * kMs);
  EXPECT_EQ(clock.ShownEnd(), 60 * kMs);
  clock.NextDecoded(-1);  // none queued: unchanged
  EXPECT_EQ(clock.ShownEnd(), 60 * kMs);
  clock.NextDecoded(10 * kMs);  // before the frame shown: not its end
  EXPECT_EQ(clock.ShownEnd(), 60 * kMs);
  // A stream run on from where it was stopped shows its frame at once: no wait.
  clock.Stop();
  clock.Run();
  EXPECT_FALSE(clock.TakeFirstFrameWait());
}

TEST_F(VideoClockTest, StopsAtTheEndOnceTheLastFrameHasLastedAndTheSoundIsHeard) {
  VideoClock clock;
  clock.Run();
  clock.Shown(0, 100 * kMs);
  EXPECT_FALSE(clock.Settle(50 * kMs, true, true));  // the last frame still lasts
  EXPECT_FALSE(clock.Settle(150 * kMs, false, true));  // the decoder has more
  EXPECT_EQ(clock.ShownEnd(), 100 * kMs);
  // The sound goes on after the last picture, which stays shown as long.
  EXPECT_FALSE(clock.Settle(150 * kMs, true, false));
  EXPECT_EQ(clock.ShownEnd(), 150 * kMs);
  EXPECT_EQ(clock.State(), MediaStream::State::Running);
  Clock::AdvanceTestTicks(500);
  EXPECT_TRUE(clock.Settle(160 * kMs, true, true));
  EXPECT_EQ(clock.State(), MediaStream::State::Stopped);
  EXPECT_TRUE(clock.Ended());
  EXPECT_EQ(clock.Now(), 160 * kMs);  // stands where it ended
  // Run again: from the start, nothing shown, the first frame awaited.
  clock.Run();
  EXPECT_FALSE(clock.Ended());
  EXPECT_EQ(clock.Now(), 0);
  EXPECT_EQ(clock.ShownStart(), 0);
  EXPECT_EQ(clock.ShownEnd(), 0);
  EXPECT_TRUE(clock.TakeFirstFrameWait());
  EXPECT_TRUE(clock.IsDue(500 * kMs, 0, false));
}

TEST(VideoClockWait, StopsWaitingForTheDecoderOnlyWhenItHasWhatTheUpdateShows) {
  struct Case {
    const char* what;
    DecoderProgress d;
    bool testClock, awaitFirst, haveDue;
    bool over;
  };
  auto progress = [](bool rewinding, bool endOfFile, bool stalled, bool wantsMore, bool next, bool sound) {
    DecoderProgress d;
    d.rewinding = rewinding;
    d.endOfFile = endOfFile;
    d.stalled = stalled;
    d.wantsMore = wantsMore;
    d.nextFrameDecoded = next;
    d.soundReady = sound;
    return d;
  };
  const Case cases[] = {
      {"test clock: next frame and sound decoded", progress(false, false, false, true, true, true), true, false, true, true},
      {"test clock: next frame not decoded", progress(false, false, false, true, false, true), true, false, true, false},
      {"test clock: sound short", progress(false, false, false, true, true, false), true, false, true, false},
      {"test clock: end of file", progress(false, true, false, true, false, false), true, false, false, true},
      {"test clock: stalled", progress(false, false, true, true, false, false), true, false, false, true},
      {"test clock: queue full", progress(false, false, false, false, false, false), true, false, false, true},
      {"test clock: rewinding, end of the old run", progress(true, true, false, false, true, true), true, false, true, false},
      {"real clock: a later update never waits", progress(false, false, false, true, false, false), false, false, false, true},
      {"real clock: first update with its frame", progress(false, false, false, true, false, false), false, true, true, true},
      {"real clock: first update without a frame", progress(false, false, false, true, true, true), false, true, false, false},
      {"real clock: first update, end of file", progress(false, true, false, true, false, false), false, true, false, true},
      {"real clock: first update, stalled", progress(false, false, true, true, false, false), false, true, false, true},
      {"real clock: first update, rewinding", progress(true, true, false, true, false, false), false, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(VideoClock::WaitOver(c.d, c.testClock, c.awaitFirst, c.haveDue), c.over);
  }
}

TEST(VideoSoundFrames, RoundStreamTimesToTheNearestFrame) {
  struct Case {
    StreamTime t;
    int rate;
    int64_t frame;
  };
  const Case cases[] = {
      {0, 44100, 0},
      {kStreamTimeUnitsPerSecond, 44100, 44100},
      {113, 44100, 0},     // 0.498 of a frame
      {114, 44100, 1},     // 0.503 of a frame
      {-113, 44100, 0},    // towards zero below the half...
      {-114, 44100, -1},   // ...and away from it above
      {5000, 1000, 1},     // a half exactly: away from zero
      {-5000, 1000, -1},
      {-40 * kMs, 48000, -1920},
      // A time this far out times the rate passes 64 bits on its way.
      {INT64_C(100000000000000000), 200000, INT64_C(2000000000000000)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.t << " at " << c.rate);
    EXPECT_EQ(videoclock::FrameAt(c.t, c.rate), c.frame);
  }
}

// The ring on the test sound device at 4000 frames a second: one second of ring, the
// sound written a quarter second (1000 frames) ahead.
class VideoSoundRingTest : public ::testing::Test {
 protected:
  static constexpr int kRate = 4000;
  void SetUp() override {
    Clock::SetTestTicks(0);
    AudioDevice::UseTestDevice(kRate);
    device = AudioDevice::Create();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Open(nullptr));
    ASSERT_TRUE(ring.Create(device));
  }
  void TearDown() override {
    ring.Release();
    AudioDevice::Release(device);
    AudioDevice::UseRealDevice();
    Clock::UseRealTicks();
  }
  // Sound whose frame i (from `first` on) holds i + 1 on both channels: each frame heard
  // tells which stream frame it is.
  void Queue(int64_t first, int64_t frames) {
    std::vector<int16_t> s;
    for (int64_t i = first; i < first + frames; ++i) s.insert(s.end(), 2, static_cast<int16_t>(i + 1));
    if (!queue.started) {
      queue.started = true;
      queue.firstFrame = first;
    }
    queue.Append(s.data(), frames);
  }
  // The left channel of the next `frames` frames the device plays.
  std::vector<int> Hear(size_t frames) {
    std::vector<int16_t> out(frames * 2);
    device->Render(out.data(), frames);
    std::vector<int> left;
    for (size_t i = 0; i < frames; ++i) left.push_back(out[i * 2]);
    return left;
  }
  static std::vector<int> Counting(int from, int count) {
    std::vector<int> v;
    for (int i = 0; i < count; ++i) v.push_back(from + i);
    return v;
  }
  static std::vector<int> Silence(int count) { return std::vector<int>(static_cast<size_t>(count), 0); }

  AudioDevice* device = nullptr;
  SoundRing ring;
  SoundQueue queue;
  std::mutex lock;
};

TEST_F(VideoSoundRingTest, HearsTheStreamInStepWithTheClockAndSilenceBeyondWhatIsWritten) {
  EXPECT_EQ(ring.Rate(), kRate);
  EXPECT_EQ(ring.RingFrames(), kRate);
  EXPECT_EQ(ring.LeadFrames(), kRate / 4);
  Queue(0, 3000);
  ring.Unmap();
  ring.Pump(0, queue, lock);
  ring.Play();
  EXPECT_EQ(Hear(1000), Counting(1, 1000));
  ring.Pump(250 * kMs, queue, lock);  // the clock went on as far as the device played
  EXPECT_EQ(Hear(1000), Counting(1001, 1000));
  // A game frame longer than the lead: silence after what was written, never old sound.
  ring.Pump(500 * kMs, queue, lock);
  std::vector<int> heard = Hear(1500);
  std::vector<int> expected = Counting(2001, 1000);
  const std::vector<int> silence = Silence(500);
  expected.insert(expected.end(), silence.begin(), silence.end());
  EXPECT_EQ(heard, expected);
}

TEST_F(VideoSoundRingTest, PutsACursorThatDriftedBeyondTheToleranceBackInStep) {
  Queue(0, 4000);
  ring.Unmap();
  ring.Pump(0, queue, lock);
  ring.Play();
  EXPECT_EQ(Hear(800), Counting(1, 800));
  // The clock stands 30 ms (120 frames) behind the cursor: within the tolerance of
  // 40 ms, the cursor goes on where it is.
  ring.Pump(170 * kMs, queue, lock);
  EXPECT_EQ(Hear(100), Counting(801, 100));
  // The game stalled: the clock is 300 ms ahead of the cursor's 900 frames. The next
  // sound heard is the clock's.
  ring.Pump(525 * kMs, queue, lock);
  EXPECT_EQ(Hear(100), Counting(2101, 100));
}

TEST_F(VideoSoundRingTest, SilenceBeforeTheFilesFirstSoundAndTheEndOnceAllIsHeard) {
  Queue(400, 200);  // the file's sound starts at 100 ms and lasts 50 ms
  queue.ended = true;
  ring.Unmap();
  ring.Pump(0, queue, lock);
  ring.Play();
  std::vector<int> expected = Silence(400);
  const std::vector<int> sound = Counting(401, 200);
  expected.insert(expected.end(), sound.begin(), sound.end());
  const std::vector<int> after = Silence(400);
  expected.insert(expected.end(), after.begin(), after.end());
  EXPECT_EQ(Hear(1000), expected);
  EXPECT_TRUE(ring.Ready(queue, 0));  // all decoded
  EXPECT_FALSE(ring.Heard(queue, 149 * kMs));
  EXPECT_TRUE(ring.Heard(queue, 150 * kMs));
  // Sound the clock has passed by more than the tolerance is forgotten.
  ring.ForgetHeard(queue, 130 * kMs);  // keeps all from 90 ms on: the whole sound
  EXPECT_EQ(queue.firstFrame, 400);
  ring.ForgetHeard(queue, 160 * kMs);
  EXPECT_EQ(queue.firstFrame, 479);
  EXPECT_EQ(queue.EndFrame(), 600);
}

TEST_F(VideoSoundRingTest, IsReadyOnceTheSoundReachesAsFarAsAPumpWritesIt) {
  Queue(0, 1199);
  EXPECT_FALSE(ring.Ready(queue, 50 * kMs));  // 200 + 1000 frames wanted
  Queue(1199, 1);
  EXPECT_TRUE(ring.Ready(queue, 50 * kMs));
  SoundQueue none;
  EXPECT_FALSE(ring.Ready(none, 0));  // nothing decoded yet
  none.ended = true;
  EXPECT_TRUE(ring.Ready(none, 0));  // a file without sound
  EXPECT_TRUE(ring.Heard(none, 0));
}

}  // namespace
