// Videos played on the test clock: frames in the surface at their times, in the
// display's formats, drawn with the colour key; the end and a stalled decoder stopping
// a video once; and the sound in step with the pictures.
#include <sys/resource.h>

#include <cmath>

#include "VideoTesting.h"
#include "core/internal/RootAccess.h"
#include "graphics/CRenderSurface.h"
#include "platform/MediaStream.h"

namespace vorn_test {
namespace {

using namespace Vorn2DEngine;

// A kind of file: its container and codecs.
struct FileKind {
  const char* name;
  const char* container;
  VideoCodec video;
  AudioCodec audio;
};

VideoClip ClipOf(const FileKind& kind) {
  VideoClip s;
  s.container = kind.container;
  s.video = kind.video;
  s.audio = kind.audio;
  return s;
}

struct Format {
  FileKind file;
  int tolerance;  // per colour channel, for lossy codecs
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.file.name; }

class FramesInOrder : public VideoTest, public ::testing::WithParamInterface<Format> {};

// Each frame appears while its time lasts, in order, at the frame size of the file.
TEST_P(FramesInOrder, AtTheirTimes) {
  const Format& f = GetParam();
  VideoClip s = ClipOf(f.file);
  s.width = 80;
  s.height = 60;
  s.frames = 8;
  ASSERT_TRUE(videos->LoadVideo(0, Write(std::string("clip.") + f.file.name, s).c_str()));
  ASSERT_NE(videos->videos[0]->surface, nullptr);
  EXPECT_EQ(videos->videos[0]->surface->Width(), 80);
  EXPECT_EQ(videos->videos[0]->surface->Height(), 60);
  EXPECT_TRUE(videos->PlayVideo(0));
  // Sampled in the middle of every frame's 40 ms (a file may start its pictures a
  // little after its sound).
  Step(20);
  for (int frame = 0; frame < 8; ++frame) {
    EXPECT_EQ(FrameShown(0, 8, f.tolerance), frame) << "at " << clockMs << " ms";
    // The bars above stay where they are.
    EXPECT_TRUE(Near(FramePixel(0, 5, 2), 0xC0C0C0, f.tolerance));
    Step(40);
  }
}

INSTANTIATE_TEST_SUITE_P(Containers, FramesInOrder,
                         ::testing::Values(Format{{"mkv", "matroska", VideoCodec::Mpeg4, AudioCodec::Mp2}, 40},
                                           Format{{"avi", "avi", VideoCodec::Mjpeg, AudioCodec::Pcm16}, 40},
                                           Format{{"mp4", "mp4", VideoCodec::Mpeg4, AudioCodec::None}, 40},
                                           Format{{"ffv1", "matroska", VideoCodec::Ffv1, AudioCodec::None}, 0}),
                         [](const auto& info) { return std::string(info.param.file.name); });

struct FirstFrameCase {
  FileKind file;
  bool realClock;
};

void PrintTo(const FirstFrameCase& c, std::ostream* os) { *os << c.file.name << (c.realClock ? " real" : " test"); }

class FirstFrame : public VideoTest, public ::testing::WithParamInterface<FirstFrameCase> {};

// The first picture drawn after PlayVideo, in the same game frame, is the file's first
// frame (a colour of its own), also when the decoder has not had it ready yet (played
// at once after loading, on the real clock) and when the file's pictures start a little
// after its sound; the next game frame shows it too.
TEST_P(FirstFrame, IsDrawnRightAfterPlay) {
  const FirstFrameCase& c = GetParam();
  if (c.realClock) RestartOnTheRealClock();
  VideoClip s = ClipOf(c.file);
  s.frames = 8;
  const std::string path = Write(std::string("first.") + c.file.name, s);
  ASSERT_TRUE(videos->LoadVideo(0, path.c_str()));
  ASSERT_TRUE(videos->PlayVideo(0));
  EXPECT_EQ(FrameShown(0, 8), 0);
  if (c.realClock) return;  // how long the next game frame comes after is the machine's
  Step(16);
  EXPECT_EQ(FrameShown(0, 8), 0);
}

const FileKind kFirstFrameFiles[] = {
    {"mkv", "matroska", VideoCodec::Mpeg4, AudioCodec::Mp2},
    {"avi", "avi", VideoCodec::Mjpeg, AudioCodec::Pcm16},
    {"mpg", "mpeg", VideoCodec::Mpeg2, AudioCodec::Mp2},
    {"mp4", "mp4", VideoCodec::Mpeg4, AudioCodec::None},
};

std::vector<FirstFrameCase> FirstFrameCases() {
  std::vector<FirstFrameCase> all;
  for (bool real : {false, true}) {
    for (const FileKind& f : kFirstFrameFiles) all.push_back({f, real});
  }
  return all;
}

INSTANTIATE_TEST_SUITE_P(Files, FirstFrame, ::testing::ValuesIn(FirstFrameCases()), [](const auto& info) {
  return std::string(info.param.file.name) + (info.param.realClock ? "RealClock" : "TestClock");
});

// Lossless frames come out exact in either format; magenta pixels are the colour key
// and stay transparent when drawn, stretched to any rectangle.
class Formats : public VideoTest, public ::testing::WithParamInterface<int> {
  void SetUp() override { Start(GetParam()); }
};

TEST_P(Formats, ExactPixelsWithTheColourKeyStretched) {
  VideoClip s;
  s.container = "matroska";
  s.video = VideoCodec::Ffv1;
  s.audio = AudioCodec::None;
  s.width = 16;
  s.height = 8;
  s.frames = 2;
  s.pixel = [](int, int x, int y, int, int) -> uint32_t { return x < 8 ? 0xFF00FF : (y < 4 ? 0x3070F0 : 0x102030); };
  ASSERT_TRUE(videos->LoadVideo(5, Write("key.mkv", s).c_str()));
  ASSERT_TRUE(videos->PlayVideo(5));
  const bool wide = GetParam() == 32;
  const uint32_t background = wide ? 0x00445566 : 0x1234;
  gs->Clear(background, -1);
  // Twice the size at (10, 20): 32 x 16 pixels.
  ASSERT_TRUE(gs->DrawVideo(5, 10, 20, 32, 16, -1));
  const platform::Surface* back = gs->backBuffer;
  const uint32_t blue = platform::ColourToPixel(0xF07030, gs->directDraw->Format());
  const uint32_t dark = platform::ColourToPixel(0x302010, gs->directDraw->Format());
  const uint32_t magenta = wide ? background : platform::ColourToPixel(0xFF00FF, platform::PixelFormat::RGB565);
  EXPECT_EQ(back->PixelAt(10, 20), magenta);
  EXPECT_EQ(back->PixelAt(25, 35), magenta);
  EXPECT_EQ(back->PixelAt(26, 20), blue);
  EXPECT_EQ(back->PixelAt(41, 27), blue);
  EXPECT_EQ(back->PixelAt(41, 28), dark);
  EXPECT_EQ(back->PixelAt(42, 28), background);  // outside the rectangle
  EXPECT_EQ(back->PixelAt(41, 36), background);
  EXPECT_EQ(back->PixelAt(9, 20), background);
}

// In 16 bits the key is the raw value 0x00FF, which a picture gives only by chance:
// magenta is an ordinary colour there, as for every other surface.
INSTANTIATE_TEST_SUITE_P(Depths, Formats, ::testing::Values(32, 16),
                         [](const auto& info) { return std::to_string(info.param) + "bit"; });

TEST_F(VideoTest, DrawnIntoARenderSurfaceAtItsViewOffset) {
  VideoClip s;
  s.video = VideoCodec::Ffv1;
  s.audio = AudioCodec::None;
  s.width = 8;
  s.height = 8;
  s.frames = 1;
  s.pixel = [](int, int, int, int, int) -> uint32_t { return 0x00AA00; };
  ASSERT_TRUE(videos->LoadVideo(0, Write("green.mkv", s).c_str()));
  videos->PlayVideo(0);
  ASSERT_TRUE(gs->CreateRenderSurface(2));
  ASSERT_TRUE(gs->renderSurfaces[2]->Create(64, 64));
  gs->renderSurfaces[2]->SetViewOffset(100, 50);
  gs->Clear(0, 2);
  ASSERT_TRUE(gs->DrawVideo(0, 110, 60, 8, 8, 2));
  EXPECT_EQ(gs->renderSurfaces[2]->surface->PixelAt(10, 10), 0x00AA00u);
  EXPECT_EQ(gs->renderSurfaces[2]->surface->PixelAt(9, 10), 0u);
}

TEST_F(VideoTest, ALostSurfaceTakesTheNextFrame) {
  ASSERT_TRUE(videos->LoadVideo(0, Write("clip.mkv", VideoClip{}).c_str()));
  videos->PlayVideo(0);
  Step(20);
  gs->directDraw->LoseSurfaces();
  gs->Clear(0, -1);  // restores the back buffer
  EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 64, 48, -1));
  Step(40);
  EXPECT_EQ(FrameShown(0, 8), 1);
}

// Played on the real clock through the engine's own frame loop and sound device: the
// video shows its frames and stops about when its time is up.
TEST_F(VideoTest, PlaysInRealTimeThroughTheFrameLoop) {
  RestartOnTheRealClock();
  VideoClip s;
  s.frames = 10;  // 400 ms
  ASSERT_TRUE(videos->LoadVideo(0, Write("clip.mkv", s).c_str()));
  static std::vector<Event>* events;
  static std::vector<int>* shown;
  static VideoTest* test;
  std::vector<Event> raised;
  std::vector<int> frames;
  events = &raised;
  shown = &frames;
  test = this;
  root->eventCallback = [](int type, int a, int b) {
    events->push_back({type, a, b});
    if (type == VideoStopped) GetRoot()->Quit();
  };
  root->frameCallback = [] {
    const int f = test->FrameShown(0, 8);
    if (shown->empty() || shown->back() != f) shown->push_back(f);
  };
  const uint32_t start = platform::Clock::Ticks();
  videos->PlayVideo(0);
  root->Run();
  const uint32_t took = platform::Clock::Ticks() - start;
  EXPECT_EQ(raised, (std::vector<Event>{{VideoStarted, 0, 0}, {VideoStopped, 0, 0}}));
  EXPECT_GE(took, 390u);
  EXPECT_LE(took, 5000u);
  // Frames in order, from the first to the last (a slow machine may skip some, never
  // go back): colours repeat after eight frames, so the index is counted on.
  if (!frames.empty() && frames.front() < 0) frames.erase(frames.begin());
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.front(), 0);
  int index = 0;
  for (size_t i = 1; i < frames.size(); ++i) {
    ASSERT_GE(frames[i], 0);
    index += (frames[i] - frames[i - 1] + 8) % 8;
  }
  EXPECT_EQ(index, 9);
}

// The end of the file stops a video once, however fast the game runs, and nothing more
// follows.
class EndOfFile : public VideoTest, public ::testing::WithParamInterface<int> {};

TEST_P(EndOfFile, StopsOnceAfterTheLastFrame) {
  VideoClip s;
  s.frames = 8;  // 320 ms
  ASSERT_TRUE(videos->LoadVideo(7, Write("clip.mkv", s).c_str()));
  ASSERT_TRUE(videos->PlayVideo(7));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 7, 0}}));
  const std::vector<TimedEvent> events = Run(GetParam(), 2.0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 7, 0}));
  EXPECT_GE(events[0].ms, 320);
  EXPECT_LE(events[0].ms, 320 + 40 + 1000 / GetParam());
  EXPECT_EQ(videos->videos[7]->playing, 0);
  // The last frame stays in the surface.
  EXPECT_EQ(FrameShown(7, 8), 7);
  // Played again, from the start.
  EXPECT_TRUE(videos->PlayVideo(7));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 7, 0}}));
  Step(20);
  EXPECT_EQ(FrameShown(7, 8), 0);
}

INSTANTIATE_TEST_SUITE_P(GameRates, EndOfFile, ::testing::Values(60, 1000),
                         [](const auto& info) { return std::to_string(info.param) + "Fps"; });

TEST_F(VideoTest, TwoVideosStopEachAtItsOwnEnd) {
  VideoClip shortClip, longClip;
  shortClip.frames = 5;   // 200 ms
  longClip.frames = 20;   // 800 ms
  longClip.container = "avi";
  longClip.video = VideoCodec::Mjpeg;
  longClip.audio = AudioCodec::Pcm16;
  ASSERT_TRUE(videos->LoadVideo(1, Write("short.mkv", shortClip).c_str()));
  ASSERT_TRUE(videos->LoadVideo(2, Write("long.avi", longClip).c_str()));
  videos->PlayVideo(2);
  videos->PlayVideo(1);
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 2, 0}, {VideoStarted, 1, 0}}));
  const std::vector<TimedEvent> events = Run(1000, 1.5);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 1, 0}));
  EXPECT_GE(events[0].ms, 200);
  EXPECT_LE(events[0].ms, 260);
  EXPECT_EQ(events[1].event, (Event{VideoStopped, 2, 0}));
  EXPECT_GE(events[1].ms, 800);
  EXPECT_LE(events[1].ms, 860);
}

TEST_F(VideoTest, AStalledDecoderStopsTheVideo) {
  VideoClip s;
  s.frames = 100;
  ASSERT_TRUE(videos->LoadVideo(0, Write("clip.mkv", s).c_str()));
  // A few frames come, then the decoder stalls for good.
  Run(60, 0.05);
  platform::ArmFault("MediaStream.Decode");
  ASSERT_TRUE(videos->PlayVideo(0));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 0, 0}}));
  const std::vector<TimedEvent> events = Run(1000, 4.0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 0, 0}));
  // Two seconds after the last decoded frame should have been followed. How far the
  // worker had decoded when the fault was armed depends on the machine's speed: up to its
  // whole queue (32 frames of 40 ms while the sound is short of a second).
  EXPECT_GE(events[0].ms, 2000);
  EXPECT_LE(events[0].ms, 2000 + 32 * 40 + 200);
  EXPECT_EQ(videos->videos[0]->playing, 0);
  // Once the decoder is back, it plays on from where it was.
  platform::DisarmAllFaults();
  EXPECT_TRUE(videos->PlayVideo(0));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 0, 0}}));
  Step(20);
  EXPECT_GE(FrameShown(0, 8), 0);
  EXPECT_TRUE(Run(60, 0.5).empty());
}

// A game that plays a stalled video again from its VideoStopped handler (once the
// decoder is back) finds it playing: the stall stopped the stream before it said so.
TEST_F(VideoTest, PlayedAgainFromItsStallEvent) {
  VideoClip s;
  s.frames = 100;
  ASSERT_TRUE(videos->LoadVideo(3, Write("clip.mkv", s).c_str()));
  platform::ArmFault("MediaStream.Decode");
  ASSERT_TRUE(videos->PlayVideo(3));
  static int stops;
  stops = 0;
  root->eventCallback = [](int type, int a, int b) {
    RecordEvent(type, a, b);
    if (type != VideoStopped || ++stops > 1) return;
    platform::DisarmAllFaults();
    GetRoot()->GetVideoSystem()->PlayVideo(a);
  };
  TakeEvents();
  const std::vector<TimedEvent> events = Run(60, 3.0);
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 3, 0}));
  EXPECT_EQ(events[1].event, (Event{VideoStarted, 3, 0}));
  EXPECT_EQ(events.size(), 2u);
  EXPECT_EQ(videos->videos[3]->playing, 1);
  platform::MediaStream::State state;
  ASSERT_TRUE(videos->videos[3]->multiMediaStream->GetState(&state));
  EXPECT_EQ(state, platform::MediaStream::State::Running);
}

// A game that shuts the engine down from its handler of a video's event (an intro that
// ends the program) leaves the stream and the video system alone while they raise it.
class ShutDownFromItsEvent : public VideoTest, public ::testing::WithParamInterface<int> {};

TEST_P(ShutDownFromItsEvent, ReachesNothingDeleted) {
  VideoClip s;
  s.frames = 4;
  ASSERT_TRUE(videos->LoadVideo(0, Write("a.mkv", s).c_str()));
  ASSERT_TRUE(videos->LoadVideo(1, Write("b.mkv", s).c_str()));
  static int on;
  on = GetParam();
  root->eventCallback = [](int type, int a, int b) {
    RecordEvent(type, a, b);
    if (type == on) GetRoot()->Shutdown();
  };
  videos->PlayVideo(0);
  if (root->GetVideoSystem()) videos->PlayVideo(1);
  for (int i = 0; i < 100 && root->GetVideoSystem(); ++i) Step(16);
  EXPECT_EQ(root->GetVideoSystem(), nullptr);
  EXPECT_EQ(RecordedEvents().back(), (Event{on, 0, 0}));
}

INSTANTIATE_TEST_SUITE_P(Events, ShutDownFromItsEvent, ::testing::Values(VideoStarted, VideoStopped),
                         [](const auto& info) { return info.param == VideoStarted ? "VideoStarted" : "VideoStopped"; });

// A game that stops updating for a while (a level loading in one long frame) finds its
// video further on when it comes back, still playing: only a decoder that stops giving
// frames counts as stalled. Meanwhile the worker decoded nothing (it had filled its
// queue), so the long frame finds only frames already late.
TEST_F(VideoTest, ALongGameFrameIsNoStall) {
  VideoClip s;
  s.frames = 200;  // 8 s
  ASSERT_TRUE(videos->LoadVideo(0, Write("long.mkv", s).c_str()));
  ASSERT_TRUE(videos->PlayVideo(0));
  TakeEvents();
  Run(60, 0.5);
  platform::ArmFault("MediaStream.Decode");
  Step(3000);
  platform::DisarmAllFaults();
  const std::vector<TimedEvent> events = Run(60, 1.0);
  EXPECT_TRUE(events.empty()) << events.size() << " events, the first of type " << events[0].event.type;
  EXPECT_EQ(videos->videos[0]->playing, 1);
  // 4.5 s into the clip: the frame of then is shown.
  EXPECT_EQ(FrameShown(0, 8), clockMs / 40 % 8);
}

// A file whose sound goes on after its last picture plays its sound to the end, the last
// picture staying; then it stops once.
TEST_F(VideoTest, SoundLongerThanThePicturesPlaysToItsEnd) {
  VideoClip s;
  s.frames = 10;        // 400 ms of pictures
  s.soundFrames = 100;  // 4 s of sound
  ASSERT_TRUE(videos->LoadVideo(0, Write("talk.mkv", s).c_str()));
  ASSERT_TRUE(videos->PlayVideo(0));
  TakeEvents();
  const std::vector<TimedEvent> events = Run(60, 5.0);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 0, 0}));
  EXPECT_GE(events[0].ms, 4000);
  EXPECT_LE(events[0].ms, 4100);
  EXPECT_EQ(FrameShown(0, 8), 9 % 8);
}

// The first output frame (stereo) from which the sound is louder than silence.
long SoundOnset(const std::vector<int16_t>& heard) {
  for (size_t i = 0; i + 1 < heard.size(); i += 2) {
    if (std::abs(heard[i]) > 2000) return static_cast<long>(i / 2);
  }
  return -1;
}

struct SyncCase {
  FileKind file;
  int gameFps;
  double soundScale;  // how fast the sound card plays against the tick
};

void PrintTo(const SyncCase& c, std::ostream* os) { *os << c.file.name; }

class SoundInStep : public VideoTest, public ::testing::WithParamInterface<SyncCase> {};

// The tone starts with the white frame: the sound heard and the picture shown agree
// within the tolerance (and a game frame, the picture's own granularity), also when the
// sound card's clock runs 5 % apart from the tick.
TEST_P(SoundInStep, TheToneStartsWithItsFrame) {
  const SyncCase& c = GetParam();
  VideoClip s = ClipOf(c.file);
  s.fps = 25;
  s.frames = 60;  // 2.4 s
  s.toneFrom = 40;  // at 1.6 s
  s.pixel = [](int frame, int, int, int, int) -> uint32_t { return frame >= 40 ? 0xFFFFFF : 0x000000; };
  ASSERT_TRUE(videos->LoadVideo(0, Write(std::string("sync.") + c.file.name, s).c_str()));
  ASSERT_TRUE(videos->PlayVideo(0));
  int whiteAt = -1;
  const int start = clockMs;
  for (int i = 1; i <= c.gameFps * 2 && whiteAt < 0; ++i) {
    Step(static_cast<int>(i * 1000LL / c.gameFps - (i - 1) * 1000LL / c.gameFps), c.soundScale);
    if (Near(FramePixel(0, 30, 30), 0xFFFFFF, 40)) whiteAt = clockMs - start;
  }
  Run(c.gameFps, 0.3);
  ASSERT_GE(whiteAt, 1600);
  const long onset = SoundOnset(heard);
  ASSERT_GE(onset, 0);
  // What the device played at the moment the frame appeared, in ms of its clock.
  const double heardMs = onset * 1000.0 / kRate / c.soundScale;
  const double tolerance = platform::kAudioTolerance / 10000.0 + 1000.0 / c.gameFps + 5;
  EXPECT_NEAR(heardMs, whiteAt, tolerance) << "picture at " << whiteAt << " ms";
  EXPECT_NEAR(whiteAt, 1600, 1000.0 / c.gameFps + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundInStep,
                         ::testing::Values(SyncCase{{"mkv", "matroska", VideoCodec::Mpeg4, AudioCodec::Mp2}, 60, 1.0},
                                           SyncCase{{"avi", "avi", VideoCodec::Mjpeg, AudioCodec::Pcm16}, 60, 1.0},
                                           SyncCase{{"fast", "avi", VideoCodec::Mjpeg, AudioCodec::Pcm16}, 60, 1.05},
                                           SyncCase{{"slow", "avi", VideoCodec::Mjpeg, AudioCodec::Pcm16}, 1000, 0.95}),
                         [](const auto& info) { return std::string(info.param.file.name); });

// The peak memory of this process so far, in MB.
long PeakMegabytes() {
  struct rusage usage {};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// A damaged file of a few kilobytes whose sound claims a rate of 1 Hz (each packet of
// 1,024 samples lasting 17 minutes) plays its pictures without the engine taking
// gigabytes for the sound it would make at the device's rate.
TEST_F(VideoTest, SoundAtARateOfOneHertzTakesNoGigabytes) {
  VideoClip s;
  s.audio = AudioCodec::Pcm16;
  s.sampleRate = 1;
  s.fps = 1;
  s.frames = 4;
  s.soundFrames = 4000;  // 4,000 samples
  ASSERT_TRUE(videos->LoadVideo(0, Write("one-hertz.mkv", s).c_str()));
  const long before = PeakMegabytes();
  ASSERT_TRUE(videos->PlayVideo(0));
  TakeEvents();
  const std::vector<TimedEvent> events = Run(60, 5.0);
  EXPECT_LT(PeakMegabytes() - before, 200);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].event, (Event{VideoStopped, 0, 0}));
  EXPECT_GE(events[0].ms, 4000);
}

TEST_F(VideoTest, APausedVideoIsSilentAndKeepsItsFrame) {
  VideoClip s;
  s.frames = 50;
  s.toneFrom = 0;
  ASSERT_TRUE(videos->LoadVideo(0, Write("tone.mkv", s).c_str()));
  videos->PlayVideo(0);
  Run(60, 0.5);
  EXPECT_GE(SoundOnset(heard), 0);
  const int shown = FrameShown(0, 8);
  videos->StopVideo(0);
  heard.clear();
  Run(60, 1.0);
  EXPECT_EQ(SoundOnset(heard), -1);
  EXPECT_EQ(FrameShown(0, 8), shown);
}

}  // namespace
}  // namespace vorn_test
