// Music streaming, with Ogg Vorbis files the tests encode. The test device runs at the
// music's rate, so each output frame is one decoded frame and what is heard can be
// compared with the decoder's own output sample for sample.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>

#include "SoundTesting.h"
#include "fixtures/OggEncoder.h"
#include "fixtures/WavWriter.h"

using Vorn2DEngine::CMusicStream;
using Vorn2DEngine::platform::ArmFault;
using vorn_test::Event;

namespace {

constexpr size_t kHalfFrames = CMusicStream::kHalfBytes / 4;  // 16-bit stereo

// Writes `frames` frames of a stereo tone at 44,100 Hz as an Ogg Vorbis file.
void WriteOgg(const std::string& name, long frames, double frequency = 440.0, float amplitude = 0.5f,
              int channels = 2) {
  ASSERT_TRUE(vorn_test::WriteFile(
      name, vorn_test::EncodeOgg(vorn_test::SineSamples(frequency, 44100, frames, channels, amplitude), channels,
                                 44100)));
}

// What the decoder gives for the file: interleaved 16-bit samples.
std::vector<int16_t> Decode(const std::string& name) {
  OggVorbis_File vf;
  std::vector<int16_t> out;
  if (ov_fopen(name.c_str(), &vf) != 0) return out;
  char chunk[4096];
  int bitstream = 0;
  for (long got; (got = ov_read(&vf, chunk, sizeof chunk, 0, 2, 1, &bitstream)) != 0;) {
    if (got < 0) continue;
    const int16_t* s = reinterpret_cast<const int16_t*>(chunk);
    out.insert(out.end(), s, s + got / 2);
  }
  ov_clear(&vf);
  return out;
}

class Music : public vorn_test::SoundSystemTest {
 protected:
  // Runs the game for `frames` output frames of `step` frames each.
  std::vector<int16_t> Run(size_t frames, size_t step = 735) { return PlayFrames(frames, step, &timed); }
  bool Playing(int slot) {
    bool playing = false;
    EXPECT_TRUE(sound->IsMusicPlaying(slot, &playing));
    return playing;
  }
  uint32_t Cursor(int slot) {
    uint32_t c = 0;
    EXPECT_TRUE(sound->music[slot]->buffer->GetPosition(&c));
    return c;
  }

  std::vector<TimedEvent> timed;
};

TEST_F(Music, LoadingChecksTheSlotTheFileAndThePlatform) {
  WriteOgg("tone.ogg", 20000);
  WriteOgg("three.ogg", 20000, 440.0, 0.5f, 3);
  ASSERT_TRUE(vorn_test::WriteFile("sound.wav", vorn_test::WavFile(vorn_test::WavLayout{}, std::string(100, '\0'))));
  ASSERT_TRUE(sound->LoadMusic(0, Name("tone.ogg")));
  // A FIFO is not waited on, however good what it would give.
  vorn_test::FifoFile fifo("fifo.ogg", vorn_test::ReadFile("tone.ogg"));
  for (int slot : {-1, 512, 0}) EXPECT_FALSE(sound->LoadMusic(slot, Name("tone.ogg"))) << slot;
  struct Case {
    const char* file;
    const char* fault;
  };
  for (const Case& c : {Case{"missing.ogg", nullptr}, Case{"fifo.ogg", nullptr}, Case{"sound.wav", nullptr}, Case{"three.ogg", nullptr},
                        Case{"tone.ogg", "SoundBuffer.Create"}, Case{"tone.ogg", "SoundBuffer.Lock"},
                        Case{"tone.ogg", "SoundBuffer.Unlock"}}) {
    if (c.fault) ArmFault(c.fault, 1);
    EXPECT_FALSE(sound->LoadMusic(1, Name(c.file))) << c.file << " " << (c.fault ? c.fault : "");
    EXPECT_FALSE(sound->IsValidMusic(1)) << c.file;
  }
  int count = 0;
  EXPECT_TRUE(sound->CountMusic(&count));
  EXPECT_EQ(count, 1);
  EXPECT_FALSE(Playing(0));  // loaded, not playing
  EXPECT_TRUE(sound->DeleteMusic(0));
  EXPECT_FALSE(sound->IsValidMusic(0));
  EXPECT_FALSE(sound->DeleteMusic(0));
}

// Tracks of several lengths, each played to its end: every decoded sample is heard,
// then only silence; MusicStarted comes with the first update, MusicFinished once, in
// the first update after the last sample.
struct Track {
  long frames;
  bool loop;
};
void PrintTo(const Track& t, std::ostream* os) { *os << t.frames << " frames" << (t.loop ? ", looping" : ""); }
class MusicToTheEnd : public Music, public ::testing::WithParamInterface<Track> {};

TEST_P(MusicToTheEnd, IsHeardWholeThenFinishesOnce) {
  const Track track = GetParam();
  WriteOgg("track.ogg", track.frames);
  const std::vector<int16_t> decoded = Decode("track.ogg");
  ASSERT_EQ(decoded.size(), static_cast<size_t>(track.frames) * 2);

  ASSERT_TRUE(sound->LoadMusic(6, Name("track.ogg")));
  ASSERT_TRUE(sound->PlayMusic(6, track.loop));
  EXPECT_TRUE(TakeEvents().empty());  // MusicStarted follows from the update
  EXPECT_TRUE(Playing(6));
  const std::vector<int16_t> heard = Run(static_cast<size_t>(track.frames) + 3 * kHalfFrames);

  ASSERT_GE(heard.size(), decoded.size());
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), heard.begin())) << "the track as decoded";
  EXPECT_TRUE(std::all_of(heard.begin() + static_cast<long>(decoded.size()), heard.end(), [](int16_t s) { return s == 0; }))
      << "silence after the end";
  ASSERT_EQ(timed.size(), 2u);
  EXPECT_EQ(timed[0].event, (Event{31, 6, 0}));
  EXPECT_EQ(timed[0].at, 735u);
  EXPECT_EQ(timed[1].event, (Event{32, 6, 0}));
  EXPECT_GE(timed[1].at, static_cast<size_t>(track.frames));
  EXPECT_LT(timed[1].at, static_cast<size_t>(track.frames) + 735);
  EXPECT_FALSE(Playing(6));
  EXPECT_TRUE(sound->IsValidMusic(6));  // it stays loaded

  // A track heard to its end is not rewound: played again it stays silent.
  EXPECT_TRUE(sound->PlayMusic(6, true));
  EXPECT_FALSE(Playing(6));
  Run(5000);
  EXPECT_EQ(timed.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Lengths, MusicToTheEnd,
                         ::testing::Values(Track{500, false},                            // shorter than a frame of the game
                                           Track{30000, false},                          // shorter than one half
                                           Track{30000, true},                           // the loop flag changes nothing
                                           Track{long(kHalfFrames), false},              // exactly one half
                                           Track{long(2 * kHalfFrames), false},          // exactly the whole buffer
                                           Track{long(3 * kHalfFrames) + 12345, false}),  // several half switches
                         [](const ::testing::TestParamInfo<Track>& i) {
                           return std::to_string(i.param.frames) + (i.param.loop ? "_loop" : "");
                         });

// Zero crossings of the left channel in heard[from, to) frames, a measure of pitch.
int Crossings(const std::vector<int16_t>& heard, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to; ++i) n += (heard[2 * (i - 1)] < 0) != (heard[2 * i] < 0);
  return n;
}

// A chained file (links one after the other, as `cat a.ogg b.ogg` gives) is heard whole:
// every link from the first, a later link of another rate or channel count in the first
// link's format, each at its own pitch and for its own length. A first link shorter than
// about two seconds is where decoding used to begin in a later link.
TEST_F(Music, AChainedFileIsHeardWholeEachLinkAtItsPitch) {
  struct Link {
    int rate, channels;
    long frames;
  };
  const struct {
    const char* what;
    Link first, later;
  } cases[] = {
      {"mono 22,050 Hz for 3 s, then stereo 44,100 Hz for 5 s", {22050, 1, 66150}, {44100, 2, 220500}},
      {"stereo for 1 s, then mono at half the rate", {44100, 2, 44100}, {22050, 1, 20000}},
      {"mono for half a second, then stereo", {44100, 1, 22050}, {44100, 2, 20000}},
      {"stereo for 3 s, then stereo at 48 kHz", {44100, 2, 132300}, {48000, 2, 20000}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto encode = [](const Link& l, int serial) {
      return vorn_test::EncodeOgg(vorn_test::SineSamples(440.0, l.rate, l.frames, l.channels, 0.5f), l.channels,
                                  l.rate, serial);
    };
    ASSERT_TRUE(vorn_test::WriteFile("chained.ogg", encode(c.first, 1) + encode(c.later, 2)));
    timed.clear();
    ASSERT_TRUE(sound->LoadMusic(4, Name("chained.ogg")));
    ASSERT_TRUE(sound->PlayMusic(4, false));
    // Output frames at the device's 44,100 Hz.
    auto heardFrames = [](const Link& l) { return static_cast<size_t>(l.frames) * 44100 / static_cast<size_t>(l.rate); };
    const size_t firstHeard = heardFrames(c.first), total = firstHeard + heardFrames(c.later);
    const std::vector<int16_t> heard = Run(total + 2 * kHalfFrames);
    ASSERT_EQ(timed.size(), 2u);
    EXPECT_EQ(timed[1].event, (Event{32, 4, 0}));
    const size_t end = timed[1].at - (timed[0].at - 735);  // MusicStarted comes with the first update
    EXPECT_GE(end + 16, total);
    EXPECT_LT(end, total + 735 + 16);
    // The tone is heard to the end, then silence.
    EXPECT_GT(Crossings(heard, total - 600, total - 100), 4);
    EXPECT_EQ(Crossings(heard, total + 735 + 16, total + 2 * kHalfFrames), 0);
    // 440 Hz: two crossings per period, in each link.
    for (const auto& [from, to] : {std::pair{size_t{1000}, firstHeard - 1000}, std::pair{firstHeard + 1000, total - 1000}}) {
      const double expected = 2 * 440.0 * static_cast<double>(to - from) / 44100;
      EXPECT_NEAR(Crossings(heard, from, to), expected, expected * 0.02) << "frames " << from << " to " << to;
    }
    EXPECT_TRUE(sound->DeleteMusic(4));
  }
}

TEST_F(Music, EachHalfSwitchRefillsTheHalfJustLeft) {
  WriteOgg("long.ogg", 5 * kHalfFrames);
  const std::vector<int16_t> decoded = Decode("long.ogg");
  ASSERT_TRUE(sound->LoadMusic(0, Name("long.ogg")));
  CMusicStream* stream = sound->music[0];
  ASSERT_TRUE(sound->PlayMusic(0, false));

  // Nothing is decoded in frames without a switch.
  Run(kHalfFrames - 100, 1000);
  EXPECT_EQ(stream->lastHalf, 0);
  Run(1000, 1000);  // into the second half
  EXPECT_EQ(stream->lastHalf, 1);
  Vorn2DEngine::platform::SoundBuffer::Region first, second;
  ASSERT_TRUE(stream->buffer->Lock(0, CMusicStream::kHalfBytes, &first, &second));
  const int16_t* half0 = reinterpret_cast<const int16_t*>(first.data);
  // The first half now holds the third half of the track.
  EXPECT_TRUE(std::equal(half0, half0 + 2 * kHalfFrames, decoded.begin() + 2 * 2 * kHalfFrames));
  ASSERT_TRUE(stream->buffer->Unlock(first, second));
}

TEST_F(Music, TwoStreamsKeepTheirOwnState) {
  WriteOgg("short.ogg", 30000, 440.0, 0.3f);
  WriteOgg("long.ogg", 2 * kHalfFrames + 5000, 660.0, 0.3f);
  const std::vector<int16_t> a = Decode("short.ogg");
  const std::vector<int16_t> b = Decode("long.ogg");
  ASSERT_TRUE(sound->LoadMusic(2, Name("short.ogg")));
  ASSERT_TRUE(sound->LoadMusic(5, Name("long.ogg")));
  ASSERT_TRUE(sound->PlayMusic(2, false));
  ASSERT_TRUE(sound->PlayMusic(5, false));

  const std::vector<int16_t> heard = Run(b.size() / 2 + 2000);
  for (size_t i = 0; i < b.size(); ++i) {
    const int mixed = b[i] + (i < a.size() ? a[i] : 0);
    ASSERT_EQ(heard[i], std::clamp(mixed, -32768, 32767)) << "sample " << i;
  }
  ASSERT_EQ(timed.size(), 4u);
  EXPECT_EQ(timed[0].event, (Event{31, 2, 0}));
  EXPECT_EQ(timed[1].event, (Event{31, 5, 0}));
  EXPECT_EQ(timed[2].event, (Event{32, 2, 0}));
  EXPECT_LT(timed[2].at, 30000u + 735);
  EXPECT_EQ(timed[3].event, (Event{32, 5, 0}));
  EXPECT_GE(timed[3].at, b.size() / 2);
}

TEST_F(Music, StopPausesWithoutEventsAndPlayResumes) {
  WriteOgg("track.ogg", kHalfFrames + 20000);
  const std::vector<int16_t> decoded = Decode("track.ogg");
  ASSERT_TRUE(sound->LoadMusic(3, Name("track.ogg")));
  ASSERT_TRUE(sound->PlayMusic(3, false));
  std::vector<int16_t> heard = Run(50000, 1000);
  ASSERT_TRUE(sound->StopMusic(3));
  EXPECT_FALSE(Playing(3));
  const uint32_t cursor = Cursor(3);
  const std::vector<int16_t> paused = Run(100000, 1000);
  EXPECT_TRUE(std::all_of(paused.begin(), paused.end(), [](int16_t s) { return s == 0; }));
  EXPECT_EQ(Cursor(3), cursor);
  ASSERT_EQ(timed.size(), 1u);  // MusicStarted only

  ASSERT_TRUE(sound->PlayMusic(3, false));
  const std::vector<int16_t> rest = Run(decoded.size() / 2, 1000);
  heard.insert(heard.end(), rest.begin(), rest.end());
  EXPECT_TRUE(std::equal(decoded.begin(), decoded.end(), heard.begin()));
  ASSERT_EQ(timed.size(), 3u);
  EXPECT_EQ(timed[1].event, (Event{31, 3, 0}));  // playing again is a start
  EXPECT_EQ(timed[1].at, 151000u);
  EXPECT_EQ(timed[2].event, (Event{32, 3, 0}));
}

TEST_F(Music, TheUpdateAfterTheEndRaisesOnlyWhatTheGameDidNotStop) {
  WriteOgg("a.ogg", 30000);
  WriteOgg("b.ogg", 30000);
  ASSERT_TRUE(sound->LoadMusic(1, Name("a.ogg")));
  ASSERT_TRUE(sound->LoadMusic(2, Name("b.ogg")));
  ASSERT_TRUE(sound->PlayMusic(1, false));
  ASSERT_TRUE(sound->PlayMusic(2, false));
  Run(29800, 1000);
  ASSERT_EQ(timed.size(), 2u);  // both started
  timed.clear();

  // 1 is stopped and resumed with less than a frame of it left: the next update, which
  // finds it at its end, raises its start and its end. 2 plays past its end and the game
  // stops it before the update: nothing is raised for it.
  ASSERT_TRUE(sound->StopMusic(1));
  ASSERT_TRUE(sound->PlayMusic(1, false));
  Render(500);
  ASSERT_TRUE(sound->StopMusic(2));
  sound->Update();
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{31, 1, 0}, {32, 1, 0}}));
  EXPECT_FALSE(Playing(1));
  Run(5000);
  EXPECT_TRUE(timed.empty());
}

TEST_F(Music, ADecodingErrorEndsTheFillWithSilence) {
  WriteOgg("good.ogg", 4 * kHalfFrames);
  std::string bytes = vorn_test::ReadFile("good.ogg");
  // Damage a page of the first half's audio: its checksum fails, the page is dropped and
  // the decoder reports a hole there.
  size_t page = bytes.find("OggS", bytes.size() / 3);
  ASSERT_NE(page, std::string::npos);
  bytes[page + 100] = static_cast<char>(bytes[page + 100] ^ 0x55);
  ASSERT_TRUE(vorn_test::WriteFile("damaged.ogg", bytes));

  ASSERT_TRUE(sound->LoadMusic(0, Name("damaged.ogg")));
  ASSERT_TRUE(sound->PlayMusic(0, false));
  const std::vector<int16_t> heard = Run(4 * kHalfFrames + 40000);
  // The first fill ended at the hole: silence up to the end of the buffer.
  const size_t bufferSamples = 4 * kHalfFrames;
  size_t lastSound = 0;
  for (size_t i = 0; i < bufferSamples; ++i) {
    if (heard[i] != 0) lastSound = i;
  }
  EXPECT_GT(lastSound, 0u);
  EXPECT_LT(lastSound, bufferSamples / 2) << "silence after the hole";
  // The next fill goes on decoding after the hole.
  EXPECT_TRUE(std::any_of(heard.begin() + static_cast<long>(bufferSamples), heard.begin() + static_cast<long>(bufferSamples) + 2 * kHalfFrames,
                          [](int16_t s) { return s != 0; }));
  ASSERT_FALSE(timed.empty());
  EXPECT_EQ(timed.back().event, (Event{32, 0, 0}));
}

}  // namespace
