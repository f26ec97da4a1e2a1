// Files that are no single video: playlists and lists that name other files (the list
// itself, files outside the video's folder, FIFOs), an image sequence's name and a
// FIFO. Each is refused at once, opens none of the files it names and leaves nothing
// that could hold up the engine's shutdown. A watchdog ends the test program should one
// of them hang, so that a fault fails the test instead of stopping the run.
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "VideoTesting.h"
#include "fixtures/Bitmaps.h"

namespace vorn_test {
namespace {

using namespace Vorn2DEngine;

// Notes whether anyone opens a file from now on.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    watching_ = fd_ >= 0 && inotify_add_watch(fd_, path.c_str(), IN_OPEN) >= 0;
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool Watching() const { return watching_; }
  bool Opened() const {
    char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_;
  bool watching_ = false;
};

struct HostileCase {
  const char* name;
  const char* file;     // the name loaded, in the videos' folder
  const char* content;  // what it holds ("{ABOVE}": the absolute path of the video above
                        // the folder); null: the file is a FIFO
  const char* named;    // a file it names (from the videos' folder), which must never be
                        // opened; null for none
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const HostileCase kHostileFiles[] = {
    {"PlaylistNamingItself", "loop.m3u8", "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=1\nloop.m3u8\n", nullptr},
    {"PlaylistNamedAviNamingAFileAbove", "intro.avi",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n../above.mkv\n#EXT-X-ENDLIST\n", "../above.mkv"},
    {"PlaylistNamedAviNamingAnAbsolutePath", "intro.avi",
     "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n{ABOVE}\n#EXT-X-ENDLIST\n", "../above.mkv"},
    {"PlaylistNamingAFifo", "intro.m3u8", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\npipe.mkv\n#EXT-X-ENDLIST\n",
     nullptr},
    {"PlaylistNamingAFifoAfterAVideo", "intro.m3u8",
     "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\npart.mkv\n#EXTINF:2,\npipe.mkv\n#EXT-X-ENDLIST\n", "part.mkv"},
    {"ConcatListNamingAVideoBeside", "intro.avi", "ffconcat version 1.0\nfile part.mkv\n", "part.mkv"},
    {"ImageSequenceName", "shot%d.png", "not a picture", "shot1.png"},
    {"Fifo", "intro.mkv", nullptr, nullptr},
};

class HostileFiles : public VideoTest, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFiles, AreRefusedAtOnceAndOpenNothingElse) {
  const HostileCase& c = GetParam();
  VideoClip clip;
  clip.frames = 50;  // 2 s
  // A video above the videos' folder, one beside the list, a FIFO without a writer and
  // the pictures of a sequence.
  const std::string above = (std::filesystem::absolute(dir.path()).parent_path() / "above.mkv").string();
  ASSERT_TRUE(WriteVideo(above, clip));
  Write("part.mkv", clip);
  ASSERT_EQ(mkfifo((dir / "pipe.mkv").c_str(), 0600), 0);
  ASSERT_TRUE(WritePng(dir / "shot1.png", MakePicture(8, 8, [](int, int) { return 0xFF2040u; })));
  ASSERT_TRUE(WritePng(dir / "shot2.png", MakePicture(8, 8, [](int, int) { return 0x2040FFu; })));
  const std::string path = dir / c.file;
  if (c.content) {
    std::string text = c.content;
    const size_t at = text.find("{ABOVE}");
    if (at != std::string::npos) text.replace(at, 7, above);
    ASSERT_TRUE(WriteFile(path, text));
  } else {
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  }
  OpenWatch named(dir / (c.named ? c.named : "../above.mkv"));
  ASSERT_TRUE(named.Watching());
  {
    Watchdog watchdog(std::string("HostileFiles.") + c.name, 5);
    EXPECT_FALSE(videos->LoadVideo(0, path.c_str()));
    EXPECT_TRUE(videos->IsVideoValid(0));
    EXPECT_TRUE(videos->PlayVideo(0));
    Run(60, 1.5);  // far enough for the decoder to reach a second part
    EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 64, 48, -1));
    // The shutdown joins every stream's worker: none is held by a file it was named.
    root->Shutdown();
    delete root;
    root = nullptr;
  }
  if (c.named) {
    EXPECT_FALSE(named.Opened()) << c.named;
  }
  std::remove(above.c_str());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(kHostileFiles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn_test
