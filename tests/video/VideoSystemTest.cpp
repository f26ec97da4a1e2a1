// The video system's slots, loading steps and their log lines, events, DrawVideo and
// the Lua functions.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

#include "VideoTesting.h"
#include "script/CLUA.h"

namespace vorn_test {
namespace {

using namespace Vorn2DEngine;

VideoClip Clip(int frames = 8) {
  VideoClip s;
  s.frames = frames;
  return s;
}

TEST_F(VideoTest, SlotsOutsideTheTableOrOccupiedAreRefused) {
  const std::string path = Write("clip.mkv", Clip());
  EXPECT_FALSE(videos->LoadVideo(512, path.c_str()));
  EXPECT_FALSE(videos->LoadVideo(-1, path.c_str()));
  EXPECT_TRUE(videos->LoadVideo(511, path.c_str()));
  EXPECT_FALSE(videos->LoadVideo(511, path.c_str()));
  int count = -1;
  EXPECT_TRUE(videos->GetVideoCount(&count));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(videos->VideoReserved(7));
  EXPECT_TRUE(videos->VideoReserved2(1, 2));
  EXPECT_TRUE(videos->GetVideoCount(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(VideoTest, AMissingFileLeavesTheSlotOccupied) {
  EXPECT_FALSE(videos->LoadVideo(4, (dir / "none.mkv").c_str()));
  EXPECT_TRUE(videos->IsVideoValid(4));
  int count = 0;
  videos->GetVideoCount(&count);
  EXPECT_EQ(count, 1);
  // Its operations reach nothing; Play and Stop still answer true, drawing fails.
  EXPECT_TRUE(videos->PlayVideo(4));
  EXPECT_TRUE(videos->StopVideo(4));
  EXPECT_FALSE(videos->videos[4]->Update());
  EXPECT_FALSE(gs->DrawVideo(4, 0, 0, 10, 10, -1));
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_FALSE(videos->LoadVideo(4, (dir / "none.mkv").c_str()));
  // A FIFO is not waited on, however good the video it would give.
  vorn_test::FifoFile fifo(dir / "fifo.mkv", vorn_test::ReadFile(Write("good.mkv", VideoClip{})));
  EXPECT_FALSE(videos->LoadVideo(5, (dir / "fifo.mkv").c_str()));
}

TEST_F(VideoTest, EmptySlotsAndInvalidTargets) {
  EXPECT_FALSE(videos->PlayVideo(0));
  EXPECT_FALSE(videos->StopVideo(0));
  EXPECT_FALSE(videos->PlayVideo(512));
  EXPECT_FALSE(videos->IsVideoValid(-1));
  EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 10, 10, -1));
  ASSERT_TRUE(videos->LoadVideo(0, Write("clip.mkv", Clip()).c_str()));
  EXPECT_TRUE(gs->DrawVideo(0, 0, 0, 10, 10, -1));
  EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 10, 10, 3));  // no render surface in slot 3
  EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 10, 10, 512));
}

// Every loading step fails in turn: the slot stays occupied, the steps with a message
// write it, and the stream cannot be drawn.
TEST_F(VideoTest, EachLoadingStepCanFail) {
  const std::string path = Write("clip.mkv", Clip());
  struct Case {
    const char* step;
    const char* line;  // "" when the step writes nothing
  } cases[] = {
      {"MediaStream.Create", ""},
      {"MediaStream.Initialize", ""},
      {"MediaStream.AddVideo", ""},
      {"MediaStream.AddAudio", ""},
      {"MediaStream.OpenFile", ""},
      {"MediaStream.GetMediaStream", ""},
      {"VideoStream.QueryInterface", ""},
      {"VideoStream.GetFormat", "Failed to get stream format"},
      {"Display.CreateSurface", "Failed to create DirectDraw surface"},
      {"VideoStream.CreateSample", "Failed to create DirectShow sample"},
      {"MediaStream.StartWorker", "Failed to create DirectShow sample"},  // no thread to decode on
  };
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const size_t before = LogLines().size();
    platform::ArmFault(c.step, 1);
    EXPECT_FALSE(videos->LoadVideo(slot, path.c_str()));
    platform::DisarmAllFaults();
    EXPECT_TRUE(videos->IsVideoValid(slot));
    EXPECT_TRUE(videos->PlayVideo(slot));
    EXPECT_FALSE(gs->DrawVideo(slot, 0, 0, 8, 8, -1));
    std::vector<std::string> lines = LogLines();
    const std::vector<std::string> added(lines.begin() + static_cast<long>(before), lines.end());
    if (*c.line) {
      ASSERT_EQ(added.size(), 1u);
      EXPECT_EQ(added[0], c.line);
    } else {
      EXPECT_TRUE(added.empty());
    }
    ++slot;
  }
  EXPECT_TRUE(TakeEvents().empty());
  // With nothing armed the same file loads.
  EXPECT_TRUE(videos->LoadVideo(slot, path.c_str()));
}

TEST_F(VideoTest, AFileWithoutPicturesFailsAtTheFormat) {
  VideoClip s = Clip();
  s.video = VideoCodec::None;
  s.container = "wav";
  s.audio = AudioCodec::Pcm16;
  EXPECT_FALSE(videos->LoadVideo(2, Write("sound.wav", s).c_str()));
  EXPECT_TRUE(Logged("Failed to get stream format"));
  EXPECT_TRUE(videos->IsVideoValid(2));
}

TEST_F(VideoTest, DamagedFilesAreRefusedOrPlayWhatTheyHold) {
  const std::string good = ReadFile(Write("clip.avi", [] {
    VideoClip s = Clip();
    s.container = "avi";
    s.video = VideoCodec::Mjpeg;
    s.audio = AudioCodec::Pcm16;
    return s;
  }()));
  ASSERT_GT(good.size(), 2000u);
  std::string noise(4000, '\0');
  for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::string flipped = good;
  for (size_t i = 600; i < flipped.size(); i += 97) flipped[i] = static_cast<char>(~flipped[i]);
  const std::string files[] = {noise, good.substr(0, 40), good.substr(0, good.size() * 3 / 5), flipped, ""};
  int slot = 0;
  for (const std::string& bytes : files) {
    const std::string path = dir / ("damaged" + std::to_string(slot));
    ASSERT_TRUE(WriteFile(path, bytes));
    const bool loaded = videos->LoadVideo(slot, path.c_str());
    EXPECT_TRUE(videos->IsVideoValid(slot));
    if (loaded) videos->PlayVideo(slot);
    ++slot;
  }
  EXPECT_FALSE(videos->videos[0]->sample);  // noise
  EXPECT_FALSE(videos->videos[4]->sample);  // empty
  EXPECT_TRUE(videos->videos[2]->sample);   // cut short: what is there plays
  // Whatever loaded plays to its end and stops once.
  std::vector<TimedEvent> events = Run(60, 3.0);
  for (int s = 0; s < slot; ++s) {
    int stopped = 0;
    for (const TimedEvent& e : events) stopped += e.event == Event{VideoStopped, s, 0};
    EXPECT_LE(stopped, 1) << s;
    if (videos->videos[s]->sample && videos->videos[s]->playing) ADD_FAILURE() << "still playing " << s;
  }
}

TEST_F(VideoTest, PlayRaisesStartedAndStopRaisesNothing) {
  ASSERT_TRUE(videos->LoadVideo(9, Write("clip.mkv", Clip(50)).c_str()));
  EXPECT_TRUE(videos->PlayVideo(9));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 9, 0}}));
  EXPECT_EQ(videos->videos[9]->playing, 1);
  Run(60, 0.5);
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(videos->StopVideo(9));
  EXPECT_EQ(videos->videos[9]->playing, 0);
  Run(60, 3.0);  // stopped well beyond the stall time: still nothing
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(videos->PlayVideo(9));  // resumes
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 9, 0}}));
}

TEST_F(VideoTest, UpdateFaultsKeepTheEventsBack) {
  ASSERT_TRUE(videos->LoadVideo(1, Write("clip.mkv", Clip(50)).c_str()));
  for (const char* step : {"MediaStream.SetState", "VideoSample.Update", "MediaStream.GetState"}) {
    SCOPED_TRACE(step);
    platform::ArmFault(step, 1);
    EXPECT_TRUE(videos->PlayVideo(1));  // true whatever Play answered
    EXPECT_EQ(videos->videos[1]->playing, 0);
    EXPECT_TRUE(TakeEvents().empty());
    videos->StopVideo(1);
  }
  // Unread sample times are no stop.
  platform::ArmFault("VideoSample.GetSampleTimes");
  EXPECT_TRUE(videos->PlayVideo(1));
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 1, 0}}));
  EXPECT_TRUE(Run(60, 1.0).empty());
  EXPECT_EQ(videos->videos[1]->playing, 1);
}

TEST_F(VideoTest, ANameWithBackslashesIsFound) {
  ASSERT_EQ(dir.path().find('\\'), std::string::npos);
  Write("clip.mkv", Clip());
  std::string name = dir.path() + "\\clip.mkv";
  EXPECT_TRUE(videos->LoadVideo(0, name.c_str()));
}

TEST_F(VideoTest, ScriptsLoadPlayAndStopVideos) {
  const std::string path = Write("clip.mkv", Clip(50));
  CLUA* lua = root->GetLUA();
  ASSERT_TRUE(lua->DoString(("CVideoSystem.LoadVideo(3, '" + path + "')").c_str()));
  ASSERT_TRUE(videos->IsVideoValid(3));
  ASSERT_TRUE(videos->videos[3]->sample);
  lua->DoString("CVideoSystem.PlayVideo(3)");
  EXPECT_EQ(TakeEvents(), (std::vector<Event>{{VideoStarted, 3, 0}}));
  Run(25, 0.2);
  lua->DoString("CVideoSystem.StopVideo(3)");
  EXPECT_EQ(videos->videos[3]->playing, 0);
  lua->DoString("CVideoSystem.PlayVideo('3')");  // a string is no slot
  EXPECT_EQ(videos->videos[3]->playing, 0);
  EXPECT_TRUE(TakeEvents().empty());
}

int Threads() {
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

TEST_F(VideoTest, NoThreadOutlivesTheVideoSystem) {
  const int before = Threads();
  const std::string path = Write("clip.mkv", Clip(50));
  for (int slot = 0; slot < 3; ++slot) ASSERT_TRUE(videos->LoadVideo(slot, path.c_str()));
  videos->PlayVideo(1);
  EXPECT_EQ(Threads(), before + 3);
  videos->Deinit();
  // A joined thread may still be listed for a moment while the kernel reaps it.
  for (int i = 0; i < 1000 && Threads() > before; ++i) usleep(1000);
  EXPECT_EQ(Threads(), before);
  EXPECT_FALSE(videos->IsVideoValid(1));
}

// A video's name is a file's name: a name that looks like one of FFmpeg's protocols opens
// the file of that name, never the protocol.
TEST_F(VideoTest, NamesAreFilesNeverProtocols) {
  VideoClip s;
  s.frames = 5;
  ASSERT_TRUE(vorn_test::WriteVideo("part1.mkv", s));
  ASSERT_TRUE(vorn_test::WriteVideo("part2.mkv", s));
  ASSERT_TRUE(vorn_test::WriteVideo("intro.mkv", s));
  ASSERT_EQ(std::rename("intro.mkv", "intro:1.mkv"), 0);  // the writer would read the name as a protocol
  {
    std::ofstream literal("concat:part1.mkv|part2.mkv", std::ios::binary);
    literal << "not a video, and the only file of this name";
  }
  EXPECT_FALSE(videos->LoadVideo(0, "concat:part1.mkv|part2.mkv"));
  EXPECT_TRUE(videos->LoadVideo(1, "intro:1.mkv"));
  for (const char* name : {"part1.mkv", "part2.mkv", "intro:1.mkv", "concat:part1.mkv|part2.mkv"}) {
    std::remove(name);
  }
}

}  // namespace
}  // namespace vorn_test
