// Frames of sizes that are no multiple of any alignment (600 x 450 as DVD-sized MPEG-2
// intros have, odd sides, a single pixel, 1366 x 768) are converted into exactly their
// rectangle of the surface, in either display format: nothing is written beside or
// after it, whatever the converter's block size.
#include <memory>

#include "VideoTesting.h"
#include "platform/MediaStream.h"

namespace vorn_test {
namespace {

using namespace Vorn2DEngine;

struct SizeCase {
  const char* name;
  const char* container;
  VideoCodec codec;
  const char* pixelFormat;  // "" for the codec's usual one
  int width, height;
};

struct SizeAndDepth {
  SizeCase size;
  int bitsPerPixel;
};

void PrintTo(const SizeAndDepth& c, std::ostream* os) { *os << c.size.name << " " << c.bitsPerPixel; }

const SizeCase kSizes[] = {
    {"Mpeg2Program600x450", "mpeg", VideoCodec::Mpeg2, "", 600, 450},
    {"Mpeg4_1366x768", "matroska", VideoCodec::Mpeg4, "", 1366, 768},
    {"Mjpeg601x451", "avi", VideoCodec::Mjpeg, "", 601, 451},
    {"Yuv601x451", "matroska", VideoCodec::Ffv1, "yuv420p", 601, 451},
    {"Yuv3x7", "matroska", VideoCodec::Ffv1, "yuv420p", 3, 7},
    {"Yuv1x1", "matroska", VideoCodec::Ffv1, "yuv420p", 1, 1},
    {"Rgb3x7", "matroska", VideoCodec::Ffv1, "", 3, 7},
    {"Yuv422_35x17", "matroska", VideoCodec::Ffv1, "yuv422p", 35, 17},
};

std::vector<SizeAndDepth> AllCases() {
  std::vector<SizeAndDepth> all;
  for (int bits : {32, 16}) {
    for (const SizeCase& s : kSizes) all.push_back({s, bits});
  }
  return all;
}

class FrameSizes : public VideoTest, public ::testing::WithParamInterface<SizeAndDepth> {
  void SetUp() override { Start(GetParam().bitsPerPixel); }

 public:
  // Two frames, each of one colour of its own.
  std::string WriteClip() {
    const SizeCase& c = GetParam().size;
    VideoClip s;
    s.container = c.container;
    s.video = c.codec;
    s.pixelFormat = c.pixelFormat;
    s.audio = AudioCodec::None;
    s.width = c.width;
    s.height = c.height;
    s.frames = 2;
    s.pixel = [](int frame, int, int, int, int) { return FrameColour(frame); };
    return Write(std::string("clip-") + c.name, s);
  }

  // The pixels of `rect` of the surface that are not frame 0's colour, or not a pixel
  // value of the display's format (0x00RRGGBB in 32 bits: the colour key compares all
  // four bytes).
  int WrongPixels(const platform::Surface* surface, const platform::Rect& rect) {
    const uint32_t maxPixel = gs->directDraw->Format() == platform::PixelFormat::XRGB8888 ? 0x00FFFFFF : 0xFFFF;
    int wrong = 0;
    for (int y = rect.top; y < rect.bottom; ++y) {
      for (int x = rect.left; x < rect.right; ++x) {
        const uint32_t pixel = surface->PixelAt(x, y);
        wrong += pixel > maxPixel || !Near(pixel, FrameColour(0), 24);
      }
    }
    return wrong;
  }
};

struct ReleaseStream {
  void operator()(platform::MediaStream* s) const { platform::MediaStream::Release(s); }
};

// Played by the engine: the surface has the frame's size and every pixel of it, the last
// row and column too, shows the first frame.
TEST_P(FrameSizes, TheWholeFrameIsShown) {
  const SizeCase& c = GetParam().size;
  ASSERT_TRUE(videos->LoadVideo(0, WriteClip().c_str()));
  const platform::Surface* surface = videos->videos[0]->surface;
  ASSERT_NE(surface, nullptr);
  ASSERT_EQ(surface->Width(), c.width);
  ASSERT_EQ(surface->Height(), c.height);
  ASSERT_TRUE(videos->PlayVideo(0));
  Step(10);
  EXPECT_EQ(WrongPixels(surface, platform::Rect{0, 0, c.width, c.height}), 0);
}

// A sample in a rectangle of a larger surface: the pixels around the rectangle keep
// what they held, to the last one after it.
TEST_P(FrameSizes, NothingIsWrittenOutsideTheRectangle) {
  const SizeCase& c = GetParam().size;
  const std::string path = WriteClip();
  std::unique_ptr<platform::MediaStream, ReleaseStream> stream(platform::MediaStream::Create());
  ASSERT_TRUE(stream && stream->Initialize() && stream->AddVideo(gs->directDraw) && stream->AddAudio(nullptr));
  ASSERT_TRUE(stream->OpenFile(path.c_str()));
  platform::VideoStream* video = stream->GetVideoStream();
  ASSERT_NE(video, nullptr);
  const int border = 70;  // wider than any converter's block of pixels
  std::unique_ptr<platform::Surface> surface(
      gs->directDraw->CreateSurface(c.width + 2 * border, c.height + 2, 0x00FF00FF));
  ASSERT_NE(surface, nullptr);
  const uint32_t marker = gs->directDraw->Format() == platform::PixelFormat::XRGB8888 ? 0x00123456 : 0x1234;
  ASSERT_TRUE(surface->Fill(nullptr, marker));
  const platform::Rect rect{border, 1, border + c.width, 1 + c.height};
  platform::VideoSample* sample = video->CreateSample(surface.get(), rect);
  ASSERT_NE(sample, nullptr);
  ASSERT_TRUE(stream->SetState(platform::MediaStream::State::Running));
  platform::Clock::AdvanceTestTicks(10);
  ASSERT_TRUE(sample->Update());
  EXPECT_EQ(WrongPixels(surface.get(), rect), 0);
  int touched = 0;
  for (int y = 0; y < surface->Height(); ++y) {
    for (int x = 0; x < surface->Width(); ++x) {
      const bool inside = x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom;
      touched += !inside && surface->PixelAt(x, y) != marker;
    }
  }
  EXPECT_EQ(touched, 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FrameSizes, ::testing::ValuesIn(AllCases()), [](const auto& info) {
  return std::string(info.param.size.name) + "_" + std::to_string(info.param.bitsPerPixel) + "bit";
});

}  // namespace
}  // namespace vorn_test
