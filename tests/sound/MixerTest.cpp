// The sound device and its mixer, on the test device: positions move exactly as far as
// the test renders.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "common/Faults.h"
#include "fixtures/WavWriter.h"
#include "mixer/AudioDevice.h"
#include "mixer/SoundBuffer.h"

using Vorn2DEngine::platform::AudioDevice;
using Vorn2DEngine::platform::ArmFault;
using Vorn2DEngine::platform::DisarmAllFaults;
using Vorn2DEngine::platform::SampleFormat;
using Vorn2DEngine::platform::SoundBuffer;
using State = SoundBuffer::State;

namespace {

// The frame size follows from the other two values: 16-bit stereo gives 4 bytes. The division is
// whole, so 4-bit mono gives 0, and a test that wants such a format sets blockAlign itself.
SampleFormat Format(unsigned channels, unsigned rate, unsigned bits) {
  SampleFormat f;
  f.channels = channels;
  f.rate = rate;
  f.bitsPerSample = bits;
  f.blockAlign = channels * bits / 8;
  return f;
}

// Each test gets a fresh test device at 48000 Hz. The fixture owns the device and the buffers; the
// pointers that Make and Counting return are borrowed and end with buffers.clear() or TearDown.
class MixerTest : public ::testing::Test {
 protected:
  // The kind of device and its rate are chosen before Create. A fatal failure here, reached
  // through SetUp, keeps gtest from running the test body, so tests use the device without
  // checking it.
  void Open(int rate) {
    AudioDevice::UseTestDevice(rate);
    device = AudioDevice::Create();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(device->Open(nullptr));
  }
  void SetUp() override { Open(48000); }
  // Faults are disarmed first, so one left armed by a test that stopped early cannot reach the
  // next test. The buffers go before the device that made them, and the real device is selected
  // again because that choice outlives the fixture.
  void TearDown() override {
    DisarmAllFaults();
    buffers.clear();
    AudioDevice::Release(device);
    AudioDevice::UseRealDevice();
  }

  // A buffer holding `bytes` exactly (written through a lock).
  SoundBuffer* Make(const SampleFormat& f, const std::string& bytes) {
    SoundBuffer* b = device->CreateBuffer(f, static_cast<uint32_t>(bytes.size()));
    EXPECT_NE(b, nullptr);
    if (!b) return nullptr;
    // From here the fixture owns the buffer; the caller's pointer is only borrowed.
    buffers.emplace_back(b);
    SoundBuffer::Region first, second;
    // The lock covers the whole buffer from offset 0, so nothing wraps and all the bytes lie in
    // the first region.
    EXPECT_TRUE(b->Lock(0, b->Size(), &first, &second));
    std::memcpy(first.data, bytes.data(), first.bytes);
    EXPECT_TRUE(b->Unlock(first, second));
    return b;
  }

  // 16-bit mono samples 1, 2, 3, ... at the device's rate: each output frame tells which
  // source frame was heard.
  SoundBuffer* Counting(uint32_t frames) {
    // Frame n holds n + 1, and each frame takes 2 bytes, so a cursor of 800 means frame 400, whose
    // sample is 401.
    std::vector<int16_t> s(frames);
    for (uint32_t i = 0; i < frames; ++i) s[i] = static_cast<int16_t>(i + 1);
    return Make(Format(1, static_cast<unsigned>(device->Rate()), 16), vorn_test::Pcm16(s));
  }

  // The output is interleaved stereo: frame n has its left sample at out[2 * n] and its right one
  // at out[2 * n + 1].
  std::vector<int16_t> Render(size_t frames) {
    std::vector<int16_t> out(2 * frames);
    device->Render(out.data(), frames);
    return out;
  }

  static State StateOf(SoundBuffer* b) {
    State s = State::Stopped;
    EXPECT_TRUE(b->GetStatus(&s));
    return s;
  }
  // The position is in bytes of the buffer's own format, not in output frames, so expected values
  // are source frames times the frame size.
  static uint32_t CursorOf(SoundBuffer* b) {
    uint32_t c = 0;
    EXPECT_TRUE(b->GetPosition(&c));
    return c;
  }

  AudioDevice* device = nullptr;
  std::vector<std::unique_ptr<SoundBuffer>> buffers;
};

TEST_F(MixerTest, OnceBufferPlaysToItsEndThenStopsAtTheStart) {
  SoundBuffer* b = Counting(1000);
  EXPECT_EQ(StateOf(b), State::Stopped);
  ASSERT_TRUE(b->Play(false));
  EXPECT_EQ(StateOf(b), State::Once);

  std::vector<int16_t> out = Render(400);
  EXPECT_EQ(CursorOf(b), 800u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 1);  // mono is heard on both sides
  EXPECT_EQ(out[2 * 399], 400);

  // 400 + 599 = 999 frames have been heard, which is byte 1998. One frame is left, so the buffer
  // must still count as playing.
  out = Render(599);
  EXPECT_EQ(StateOf(b), State::Once);
  EXPECT_EQ(CursorOf(b), 1998u);

  // Two frames are asked for with one left, so the end falls inside a single Render call.
  out = Render(2);
  EXPECT_EQ(out[0], 1000);  // the last frame
  EXPECT_EQ(out[2], 0);     // then silence
  EXPECT_EQ(StateOf(b), State::Stopped);
  EXPECT_EQ(CursorOf(b), 0u);

  // Played again, it plays whole from the start.
  ASSERT_TRUE(b->Play(false));
  out = Render(1);
  EXPECT_EQ(out[0], 1);
}

TEST_F(MixerTest, LoopingBufferWrapsAndKeepsPlaying) {
  SoundBuffer* b = Counting(1000);
  ASSERT_TRUE(b->Play(true));
  const std::vector<int16_t> out = Render(2500);
  EXPECT_EQ(StateOf(b), State::Looping);
  // 2500 frames are two whole rounds of 1000 and 500 more, at 2 bytes each.
  EXPECT_EQ(CursorOf(b), 1000u);  // frame 500
  EXPECT_EQ(out[2 * 999], 1000);
  EXPECT_EQ(out[2 * 1000], 1);
  EXPECT_EQ(out[2 * 2499], 500);

  // Playing once from the middle of a loop ends at the end of the memory.
  ASSERT_TRUE(b->Play(false));
  // Play(false) on the looping buffer changes the mode but not the position: from frame 500, these
  // 500 frames reach the end exactly.
  Render(500);
  EXPECT_EQ(StateOf(b), State::Stopped);
  EXPECT_EQ(CursorOf(b), 0u);
}

TEST_F(MixerTest, StopKeepsThePositionAndPlayResumesFromIt) {
  SoundBuffer* b = Counting(1000);
  ASSERT_TRUE(b->Play(false));
  Render(300);
  ASSERT_TRUE(b->Stop());
  EXPECT_EQ(StateOf(b), State::Stopped);
  // A stopped buffer adds nothing to the mix, and its position stays at frame 300, byte 600,
  // however much is rendered.
  const std::vector<int16_t> silent = Render(200);
  EXPECT_EQ(silent, std::vector<int16_t>(400, 0));
  EXPECT_EQ(CursorOf(b), 600u);

  ASSERT_TRUE(b->Play(false));
  const std::vector<int16_t> out = Render(1);
  EXPECT_EQ(out[0], 301);
}

TEST_F(MixerTest, LocksGiveTheCurrentSamplesAndWrapPastTheEnd) {
  SoundBuffer* b = Counting(500);  // 1000 bytes
  SoundBuffer::Region first, second;
  // Only 200 bytes lie between offset 800 and the end at 1000; the other 200 of the 400 come from
  // the start of the buffer.
  ASSERT_TRUE(b->Lock(800, 400, &first, &second));
  EXPECT_EQ(first.bytes, 200u);
  EXPECT_EQ(second.bytes, 200u);
  int16_t v;
  std::memcpy(&v, first.data, 2);
  EXPECT_EQ(v, 401);  // byte 800 is frame 400
  std::memcpy(&v, second.data, 2);
  EXPECT_EQ(v, 1);
  // Written samples are heard once unlocked: -7 at frames 400..499 and 0..99.
  for (uint32_t i = 0; i < first.bytes; i += 2) std::memcpy(first.data + i, "\xF9\xFF", 2);
  for (uint32_t i = 0; i < second.bytes; i += 2) std::memcpy(second.data + i, "\xF9\xFF", 2);
  ASSERT_TRUE(b->Unlock(first, second));

  ASSERT_TRUE(b->Play(false));
  const std::vector<int16_t> out = Render(500);
  EXPECT_EQ(out[0], -7);
  EXPECT_EQ(out[2 * 99], -7);
  // Frames 100 to 399 were outside the lock and keep their counting values, 101 to 400.
  EXPECT_EQ(out[2 * 100], 101);
  EXPECT_EQ(out[2 * 399], 400);
  EXPECT_EQ(out[2 * 400], -7);
  EXPECT_EQ(out[2 * 499], -7);

  // A range that ends exactly at the end does not wrap.
  ASSERT_TRUE(b->Lock(600, 400, &first, &second));
  EXPECT_EQ(first.bytes, 400u);
  EXPECT_EQ(second.bytes, 0u);
  EXPECT_EQ(second.data, nullptr);
  ASSERT_TRUE(b->Unlock(first, second));
}

TEST_F(MixerTest, LocksOutsideTheBufferOrTwiceAreRefused) {
  SoundBuffer* b = Counting(500);  // 1000 bytes
  SoundBuffer::Region first, second;
  struct Case {
    uint32_t offset, bytes;
  };
  // In turn: a start one past the last byte, an empty range, a length one byte too long, and a
  // start far outside. None of these refusals leaves the buffer locked, since the full lock below
  // succeeds.
  for (const Case& c : {Case{1000, 1}, Case{0, 0}, Case{0, 1001}, Case{5000, 10}}) {
    EXPECT_FALSE(b->Lock(c.offset, c.bytes, &first, &second)) << c.offset << "+" << c.bytes;
  }
  ASSERT_TRUE(b->Lock(0, 1000, &first, &second));
  SoundBuffer::Region a, bb;
  EXPECT_FALSE(b->Lock(0, 10, &a, &bb));
  // The start is right but the size is 10 instead of 1000. The refused Unlock leaves the lock
  // held, so the true regions are still accepted afterwards.
  SoundBuffer::Region wrong = first;
  wrong.bytes = 10;
  EXPECT_FALSE(b->Unlock(wrong, second));
  EXPECT_TRUE(b->Unlock(first, second));
  EXPECT_FALSE(b->Unlock(first, second));  // not locked any more

  // A wrapped lock (200 bytes at the end, 200 at the start) is handed back only in the
  // parts it was given: the same bytes split otherwise would land outside the buffer
  // or in the wrong place.
  struct Split {
    uint32_t firstBytes;
  };
  // Each split still adds up to 400 bytes, so checking the total would not catch it. With 400 the
  // first part runs 200 bytes past the end; with 100 the second part starts at byte 900 instead of
  // at the start of the buffer.
  for (const Split& s : {Split{400}, Split{100}, Split{300}, Split{0}}) {
    ASSERT_TRUE(b->Lock(800, 400, &first, &second));
    const SoundBuffer::Region otherFirst{first.data, s.firstBytes};
    const SoundBuffer::Region otherSecond =
        s.firstBytes < 400 ? SoundBuffer::Region{first.data + s.firstBytes, 400 - s.firstBytes} : SoundBuffer::Region{};
    EXPECT_FALSE(b->Unlock(otherFirst, otherSecond)) << s.firstBytes;
    EXPECT_TRUE(b->Unlock(first, second)) << s.firstBytes;
  }
}

TEST_F(MixerTest, EightBitMono11025IsResampledWithoutDrift) {
  // One second of a constant level, then the position after whole seconds is exact.
  const SampleFormat f = Format(1, 11025, 8);
  // 8-bit samples are unsigned around 128: 0xC0 is 192, so 64 above the middle, and 64 * 256 =
  // 16384 in 16 bits.
  SoundBuffer* level = Make(f, std::string(11025, static_cast<char>(0xC0)));  // +64 in 8 bits
  ASSERT_TRUE(level->Play(false));
  std::vector<int16_t> out = Render(24000);
  EXPECT_EQ(CursorOf(level), 5512u);  // floor(24000 * 11025 / 48000)
  EXPECT_EQ(out[0], 64 * 256);
  EXPECT_EQ(out[2 * 23999 + 1], 64 * 256);
  // After 47999 frames the source position is 47999 * 11025 / 48000, about 11024.77, still inside
  // the last frame. The next output frame brings it to 11025, the end. A step rounded down and
  // merely added up would fall short of that and leave the buffer playing.
  out = Render(23999);
  EXPECT_EQ(StateOf(level), State::Once);
  EXPECT_EQ(CursorOf(level), 11024u);
  out = Render(1);
  EXPECT_EQ(StateOf(level), State::Stopped);  // exactly one second long

  // A tone comes out as the same tone at the device's rate.
  SoundBuffer* tone = Make(f, vorn_test::SineTone(440.0, 11025, 11025, 1, 8, 20000.0));
  ASSERT_TRUE(tone->Play(false));
  out = Render(4800);
  double worst = 0;
  // The level buffer has stopped by now, so the tone is alone in the mix. Output frame i is
  // compared with the ideal sine at i / 48000 seconds.
  for (int i = 0; i < 4800; ++i) {
    const double expected = 20000.0 * std::sin(6.283185307179586 * 440.0 * i / 48000.0);
    worst = std::max(worst, std::fabs(out[2 * i] - expected));
  }
  EXPECT_LT(worst, 400.0);  // 8-bit steps (256) plus interpolation error
}

TEST(MixerResampling, SixteenBitStereo48000PlaysAt44100WithBothSidesApart) {
  // The fixture opens its device at 48000 Hz, so this test opens one at 44100 itself and has to do
  // its own cleanup at the end.
  AudioDevice::UseTestDevice(44100);
  AudioDevice* device = AudioDevice::Create();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open(nullptr));
  std::string bytes;
  const uint32_t frames = 48000;
  for (uint32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / 48000.0;
    // The sides differ in both pitch and loudness, so swapped or blended channels would miss the
    // expected curves. The cast through int16_t keeps the two's complement bits of negative
    // samples for Le16.
    bytes += vorn_test::Le16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(12000 * std::sin(6.283185307179586 * 1000 * t)))));
    bytes += vorn_test::Le16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(8000 * std::sin(6.283185307179586 * 300 * t)))));
  }
  std::unique_ptr<SoundBuffer> b(device->CreateBuffer(Format(2, 48000, 16), static_cast<uint32_t>(bytes.size())));
  ASSERT_NE(b, nullptr);
  SoundBuffer::Region first, second;
  ASSERT_TRUE(b->Lock(0, b->Size(), &first, &second));
  std::memcpy(first.data, bytes.data(), bytes.size());
  ASSERT_TRUE(b->Unlock(first, second));
  ASSERT_TRUE(b->Play(false));

  std::vector<int16_t> out(2 * 22050);
  device->Render(out.data(), 22050);
  uint32_t cursor = 0;
  ASSERT_TRUE(b->GetPosition(&cursor));
  // 22050 frames at 44100 Hz last half a second, which is 24000 source frames of 4 bytes.
  EXPECT_EQ(cursor, 24000u * 4);  // half a second in
  double worstLeft = 0, worstRight = 0;
  for (int i = 0; i < 22050; ++i) {
    const double t = i / 44100.0;
    worstLeft = std::max(worstLeft, std::fabs(out[2 * i] - 12000 * std::sin(6.283185307179586 * 1000 * t)));
    worstRight = std::max(worstRight, std::fabs(out[2 * i + 1] - 8000 * std::sin(6.283185307179586 * 300 * t)));
  }
  // A straight line between samples misses a sine by up to about amplitude * (2 pi f / rate)^2 /
  // 8: some 26 for the left tone and under 2 for the right, hence the different limits.
  EXPECT_LT(worstLeft, 60.0);
  EXPECT_LT(worstRight, 10.0);
  std::vector<int16_t> rest(2 * 22050);
  device->Render(rest.data(), 22050);
  SoundBuffer::State state;
  ASSERT_TRUE(b->GetStatus(&state));
  EXPECT_EQ(state, SoundBuffer::State::Stopped);  // one second at either rate
  b.reset();
  AudioDevice::Release(device);
  AudioDevice::UseRealDevice();
}

TEST_F(MixerTest, OverlappingLoudBuffersSaturate) {
  struct Case {
    int16_t a, b, expected;
  };
  for (const Case& c : {Case{30000, 30000, 32767}, Case{-30000, -30000, -32768}, Case{30000, -20000, 10000},
                        Case{32767, 1, 32767}}) {
    // Voices of the previous case are destroyed first, so that only the two new ones make up the
    // sum.
    buffers.clear();
    // 100 mono samples and 200 stereo samples are both 100 frames, so the two overlap throughout,
    // and out[199] is the right side of the last frame.
    SoundBuffer* x = Make(Format(1, 48000, 16), vorn_test::Pcm16(std::vector<int16_t>(100, c.a)));
    SoundBuffer* y = Make(Format(2, 48000, 16), vorn_test::Pcm16(std::vector<int16_t>(200, c.b)));
    x->Play(false);
    y->Play(false);
    const std::vector<int16_t> out = Render(100);
    EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b;
    EXPECT_EQ(out[199], c.expected) << c.a << " + " << c.b;
  }
}

TEST_F(MixerTest, FormatsTheMixerCannotPlayAreRefused) {
  struct Case {
    const char* what;
    SampleFormat format;
    uint32_t bytes;
    bool accepted;
  };
  // Format gives a block align of 0 for 4 bits, so it is set here; 1024 bytes are four whole
  // blocks of 256, which keeps the size from being the reason for refusal.
  SampleFormat adpcm = Format(1, 22050, 4);
  adpcm.encoding = 2;
  adpcm.blockAlign = 256;
  SampleFormat badAlign = Format(2, 22050, 16);
  badAlign.blockAlign = 2;
  // The accepted rows sit on the limits: rates 100 and 200000, each with exactly one frame of
  // data. The refused rates lie one step outside.
  const Case cases[] = {
      {"8-bit mono 100", Format(1, 100, 8), 1, true},
      {"16-bit stereo 200000", Format(2, 200000, 16), 4, true},
      {"ADPCM", adpcm, 1024, false},
      {"no channels", Format(0, 22050, 16), 100, false},
      {"three channels", Format(3, 22050, 16), 600, false},
      {"24 bits", Format(1, 22050, 24), 300, false},
      {"rate 99", Format(1, 99, 16), 100, false},
      {"rate 200001", Format(1, 200001, 16), 100, false},
      {"block align", badAlign, 100, false},
      {"less than a frame", Format(2, 22050, 16), 3, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<SoundBuffer> b(device->CreateBuffer(c.format, c.bytes));
    EXPECT_EQ(b != nullptr, c.accepted) << c.what;
  }
}

TEST_F(MixerTest, EveryStepCanBeMadeToFail) {
  SoundBuffer* b = Counting(100);
  SoundBuffer::Region first, second;
  SoundBuffer::State state;
  uint32_t cursor;
  // Each armed fault fails one call: the Lock and Unlock repeated below with the same arguments
  // succeed. The arguments are valid, so the fault alone explains each failure.
  ArmFault("SoundBuffer.Create", 1);
  EXPECT_EQ(device->CreateBuffer(Format(1, 48000, 16), 100), nullptr);
  ArmFault("SoundBuffer.Lock", 1);
  EXPECT_FALSE(b->Lock(0, 10, &first, &second));
  ASSERT_TRUE(b->Lock(0, 10, &first, &second));
  ArmFault("SoundBuffer.Unlock", 1);
  EXPECT_FALSE(b->Unlock(first, second));
  // The failed Unlock kept the lock, so the same regions can still be handed back.
  EXPECT_TRUE(b->Unlock(first, second));
  ArmFault("SoundBuffer.Play", 1);
  EXPECT_FALSE(b->Play(false));
  ArmFault("SoundBuffer.GetStatus", 1);
  EXPECT_FALSE(b->GetStatus(&state));
  ArmFault("SoundBuffer.GetPosition", 1);
  EXPECT_FALSE(b->GetPosition(&cursor));
  ASSERT_TRUE(b->Play(true));
  ArmFault("SoundBuffer.Stop", 1);
  EXPECT_FALSE(b->Stop());
  // The failed Stop must leave the buffer playing as it was.
  EXPECT_EQ(StateOf(b), State::Looping);
}

// The real output through SDL (the dummy driver in tests): the cursor follows the audio
// the output pulls. Bounds are generous: this runs on the real audio thread.
TEST(RealAudioDevice, CursorAdvancesWithTheOutput) {
  AudioDevice::UseRealDevice();
  AudioDevice* device = AudioDevice::Create();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->Open(nullptr));
  EXPECT_GT(device->Rate(), 0);
  // One second of stereo frames at 4 bytes each. Nothing is written into it, as only the position
  // matters, and looping keeps that moving while the test polls.
  std::unique_ptr<SoundBuffer> b(device->CreateBuffer(Format(2, 44100, 16), 44100 * 4));
  ASSERT_NE(b, nullptr);
  ASSERT_TRUE(b->Play(true));
  uint32_t cursor = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Polling ends at the first movement, so the five seconds are spent only when the output never
  // pulls any audio.
  while (cursor == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(b->GetPosition(&cursor));
  }
  EXPECT_GT(cursor, 0u);
  // The position falls on a whole 4-byte frame, even when read while the audio thread is running.
  EXPECT_EQ(cursor % 4, 0u);
  b.reset();
  EXPECT_TRUE(AudioDevice::Release(device));
}

}  // namespace
