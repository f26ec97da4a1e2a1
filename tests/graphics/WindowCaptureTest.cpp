// A frame shown in a real window: the test starts itself again under a virtual X
// server, where the engine draws a frame, flips it into its window, and the picture the
// X server holds is compared with the buffer that was flipped. The screen is the game's
// size: without a window manager the window is not made full-screen, so a larger
// screen would show only the window's first 800 x 600 pixels of a letterboxed frame.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "GraphicsTest.h"
#include "ScreenCapture.h"
#include "fixtures/Bitmaps.h"
#include "platform/Window.h"
#include "support/Support.h"

using namespace Vorn2DEngine;

namespace {

bool InChild() { return std::getenv("VORN_CAPTURE_CHILD") != nullptr; }

}  // namespace

// The game's 800 x 600 frame on a screen of its own size, and on a wider screen where it
// stands centred between black bars.
TEST(WindowCapture, AFlippedFrameIsWhatTheWindowShows) {
  const std::string xvfb = vorn_test::FindOnPath("xvfb-run");
  if (xvfb.empty()) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  for (const char* screen : {"800x600", "1000x600"}) {
    SCOPED_TRACE(screen);
    // Each run looks for a free display from its own number on, so that X tests running
    // at the same time do not race for the same one.
    const std::string command = xvfb + " -a -n " + std::to_string(500 + getpid() % 400) + " -s '-screen 0 " +
                                screen + "x24' env SDL_VIDEODRIVER=x11 VORN_CAPTURE_CHILD=1 '" + self +
                                "' --gtest_also_run_disabled_tests --gtest_filter='WindowCaptureChild.*' > capture.out 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = vorn_test::ReadFile("capture.out");
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    EXPECT_EQ(output.find("SKIPPED"), std::string::npos) << output;
  }
}

class WindowCaptureChild : public vorn_test::GraphicsTest {};

// Run only by the test above, in the process it starts under the X server.
TEST_F(WindowCaptureChild, DISABLED_CapturesTheScreen) {
  ASSERT_TRUE(InChild());
  ASSERT_STREQ(SDL_getenv("SDL_VIDEODRIVER"), "x11");
  Start(32, 800, 600);
  ASSERT_NE(gs->primary, nullptr);
  ASSERT_TRUE(vorn_test::WriteBmp("tile.bmp", vorn_test::MakePicture(16, 16, [](int x, int y) -> uint32_t {
                                    return (x + y) % 5 == 0 ? 0x00FF00FF : static_cast<uint32_t>(x * 16 << 16 | y * 16);
                                  })));
  char name[260] = "tile.bmp";
  ASSERT_TRUE(gs->LoadTexture(0, name, 16, 16));
  auto drawFrame = [&] {
    gs->Clear(0x00203040, -1);
    gs->FillRect(0, 0, 800, 10, 0x00FF0000, -1);
    gs->FillRect(0, 590, 800, 10, 0x0000FF00, -1);
    for (int i = 0; i < 20; ++i) gs->DrawTexture(0, 40 * i, 100 + 10 * i, 32, 32, -1);
    gs->DrawLine(10, 300, 790, 500, 3, 0x0000FFFF, -1);
    gs->DrawText("Captured through the X server", 400, 200, 0x00FFFFFF, true, -1);
  };

  // The window may take a few frames to be mapped and fill the screen. The frame stands
  // centred on the screen, unscaled when the screen is as high as the game; the rest of
  // the screen is black.
  int differences = -1, w = 0, h = 0, left = 0;
  std::vector<uint32_t> screen;
  for (int attempt = 0; attempt < 50 && differences != 0; ++attempt) {
    drawFrame();
    ASSERT_TRUE(gs->Flip());
    platform::Window::PumpMessages();
    ASSERT_TRUE(vorn_test::CaptureScreen(&screen, &w, &h));
    ASSERT_EQ(h, 600);
    ASSERT_GE(w, 800);
    left = (w - 800) / 2;
    differences = 0;
    for (int py = 0; py < 600; ++py) {
      for (int px = 0; px < w; ++px) {
        const bool inFrame = px >= left && px < left + 800;
        const uint32_t expected = inFrame ? gs->primary->PixelAt(px - left, py) : 0u;
        differences += (screen[py * w + px] & 0x00FFFFFFu) != expected;
      }
    }
    if (differences != 0) SDL_Delay(100);
  }
  EXPECT_EQ(differences, 0);
  EXPECT_EQ(screen[5 * w + left + 400], 0x00FF0000u);  // the frame really was drawn
  EXPECT_EQ(screen[595 * w + left + 400], 0x0000FF00u);
}
