// The demo game played from examples/demo/autoplay.txt for a fixed number of frames in
// a real X window (a virtual X server), its sound going to SDL's disk audio driver.
//   - The program itself, loading the engine with dlopen: the hero walks to the cell
//     clicked, a fight ends, the GUI's clicks and the typed name reach the Lua script,
//     the music and the effects are played and the device receives sound.
//   - The same game in this process on the engine's static library: the picture the X
//     server shows at the end is the buffer the engine flipped last.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "CloseRequest.h"
#include "ScreenCapture.h"
#include "core/Vorn2DEngine.h"
#include "fixtures/Bitmaps.h"
#include "game/Demo.h"
#include "platform/Window.h"
#include "render/Display.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using vorn_test::FindOnPath;

namespace {

constexpr int kFrames = 1300;

// Runs `command` under a virtual X server of the game's size, with the x11 video driver
// and the disk audio driver writing into `audio`. In the sanitizer build, the runtime's
// tracking of dynamic thread-local storage stays off: on this C library it misreads the
// storage of a library loaded with dlopen (the engine's, in the program) and the leak
// check at exit crashes in its tracer; leaks are still looked for everywhere else.
int UnderX(const std::string& command, const std::string& audio, const std::string& output) {
  const std::string xvfb = FindOnPath("xvfb-run");
  const std::string line = xvfb + " -a -n " + std::to_string(1300 + getpid() % 400) +
                           " -s '-screen 0 800x600x24' env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" +
                           audio + "' ASAN_OPTIONS=\"$ASAN_OPTIONS:intercept_tls_get_addr=0\" " + command + " > " + output +
                           " 2>&1";
  return std::system(line.c_str());
}

bool Logged(const std::vector<std::string>& log, const std::string& line) {
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

// How many 16-bit samples of the raw output are far from silence.
long LoudSamples(const std::string& raw) {
  long loud = 0;
  for (size_t i = 0; i + 1 < raw.size(); i += 2) {
    const int16_t s = static_cast<int16_t>(static_cast<uint8_t>(raw[i]) | static_cast<uint8_t>(raw[i + 1]) << 8);
    loud += s > 1000 || s < -1000;
  }
  return loud;
}

demo::Options Options() {
  demo::Options options;
  options.data = std::string(std::getenv("VORN_BINARY_DIR")) + "/demo_data";
  options.input = VORN_DEMO_INPUT;
  options.frames = kFrames;
  options.fps = 0;
  options.report = "report.txt";
  options.port = 21000 + getpid() % 30000;  // the scripted game hosts; runs side by side must not meet
  return options;
}

}  // namespace

TEST(DemoRun, TheScriptedGamePlaysThroughTheEngine) {
  if (FindOnPath("xvfb-run").empty()) GTEST_SKIP() << "xvfb-run is not installed";
  const demo::Options o = Options();
  const std::string command = std::string(VORN_DEMO_PROGRAM) + " --input " + o.input + " --frames " +
                              std::to_string(kFrames) + " --fps 0 --report report.txt --data " + o.data +
                              " --port " + std::to_string(o.port);
  ASSERT_EQ(UnderX(command, "audio.raw", "demo.out"), 0) << vorn_test::ReadFile("demo.out");
  const std::vector<std::string> log = vorn_test::ReadLines("demo.log");
  const std::string report = vorn_test::ReadFile("report.txt");
  EXPECT_NE(report.find("frames 1300\n"), std::string::npos) << report;
  // The intro video played (its start reached the script) until Space skipped it.
  EXPECT_TRUE(Logged(log, "script: intro started"));
  // The hero walked to the sword's cell, the first one clicked, and picked it up.
  EXPECT_TRUE(Logged(log, "demo: hero reached 5,11")) << report;
  EXPECT_TRUE(Logged(log, "script: picked up the sword"));
  // Then into the walled yard, around the wall to its gate.
  EXPECT_TRUE(Logged(log, "demo: hero reached 12,7")) << report;
  // A fight ended: the goblin that came for the hero fell.
  EXPECT_TRUE(Logged(log, "script: ada defeated a goblin")) << report;
  // The GUI: the name box and the LAN button were clicked, the name typed reached the
  // script, and the Quit button of the scripted run was never pressed.
  EXPECT_TRUE(Logged(log, "script: window 2 clicked"));
  EXPECT_TRUE(Logged(log, "script: window 6 clicked"));
  EXPECT_TRUE(Logged(log, "script: player name is ada"));
  EXPECT_FALSE(Logged(log, "script: Quit button, quitting"));
  // Sound: the music and the step, hit and click effects were started, and the device
  // received sound.
  for (const char* line : {"script: music 0 started", "script: sound 0 started", "script: sound 1 started",
                           "script: sound 2 started"})
    EXPECT_TRUE(Logged(log, line)) << line;
  EXPECT_GT(LoudSamples(vorn_test::ReadFile("audio.raw")), 10000);
}

// Two players on one machine: "bob" hosts, "ada" searches, joins, and each learns the
// other's name from the messages the games exchange.
TEST(DemoRun, TwoPlayersTellEachOtherTheirNames) {
  if (FindOnPath("xvfb-run").empty()) GTEST_SKIP() << "xvfb-run is not installed";
  const demo::Options o = Options();
  const std::string port = std::to_string(20000 + getpid() % 20000);
  const std::string demo = std::string(VORN_DEMO_PROGRAM) + " --fps 60 --port " + port + " --data " + o.data;
  const std::string inputs = std::string(VORN_DEMO_TESTS) + "/";
  std::filesystem::create_directories("host");
  std::filesystem::create_directories("join");
  // The joining game starts once the host has clicked its Host button.
  const std::string both = "bash -c '(cd host && " + demo + " --input " + inputs + "lan-host.txt --frames 600 > out 2>&1) & "
                           "host=$!; for i in $(seq 200); do grep -q \"script: window 8 clicked\" host/demo.log 2>/dev/null && break; "
                           "sleep 0.1; done; (cd join && " + demo + " --input " + inputs + "lan-join.txt --frames 400 > out 2>&1); "
                           "joined=$?; wait $host; exit $((joined | $?))'";
  EXPECT_EQ(UnderX(both, "lan-audio.raw", "lan.out"), 0)
      << vorn_test::ReadFile("lan.out") << vorn_test::ReadFile("host/out") << vorn_test::ReadFile("join/out");
  const std::vector<std::string> host = vorn_test::ReadLines("host/demo.log");
  const std::vector<std::string> join = vorn_test::ReadLines("join/demo.log");
  EXPECT_TRUE(Logged(host, "script: met the player ada")) << vorn_test::ReadFile("host/demo.log");
  EXPECT_TRUE(Logged(join, "script: met the player bob")) << vorn_test::ReadFile("join/demo.log");
}

// The game ends cleanly when the window manager asks its window to close, and when the
// player presses Escape: the engine shuts down (its last log lines are written) and the
// program exits with 0. Here the test's twin plays the window manager; xdotool presses
// the key.
TEST(DemoRun, ClosingTheWindowOrEscapeEndsTheGame) {
  if (FindOnPath("xvfb-run").empty() || FindOnPath("xdotool").empty()) GTEST_SKIP() << "xvfb-run or xdotool missing";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string closer = "VORN_DEMO_CHILD=1 '" + self + "' --gtest_also_run_disabled_tests --gtest_filter='DemoRunChild.DISABLED_ClosesTheWindow'";
  const std::string escape = "xdotool search --sync --name Vorn2DEngine windowfocus --sync key Escape";
  for (const std::string& ending : {closer, escape}) {
    SCOPED_TRACE(ending);
    std::filesystem::remove("demo.log");
    // Without a frame limit the game runs until it is told to stop.
    const std::string run = "bash -c '" + std::string(VORN_DEMO_PROGRAM) + " --data " + Options().data +
                            " & game=$!; for i in $(seq 100); do xwininfo -root -tree | grep -q Vorn2DEngine && break; sleep 0.1; done; "
                            "sleep 1; " + ending + " > ending.out 2>&1; wait $game'";
    EXPECT_EQ(UnderX(run, "close-audio.raw", "close.out"), 0) << vorn_test::ReadFile("close.out") << vorn_test::ReadFile("ending.out");
    const std::vector<std::string> log = vorn_test::ReadLines("demo.log");
    EXPECT_TRUE(Logged(log, "DirectDraw deinitialized")) << vorn_test::ReadFile("demo.log");
  }
}

// The same game in this process, run under the X server by the test above's twin.
namespace {
bool InChild() { return std::getenv("VORN_DEMO_CHILD") != nullptr; }
demo::Demo* g_demo = nullptr;
void ChildFrame() { g_demo->Frame(); }
void ChildEvent(int type, int a, int b) { g_demo->Event(type, a, b); }
}  // namespace

TEST(DemoRun, TheWindowShowsTheLastFlippedFrame) {
  if (FindOnPath("xvfb-run").empty()) GTEST_SKIP() << "xvfb-run is not installed";
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = "VORN_DEMO_CHILD=1 '" + self +
                              "' --gtest_also_run_disabled_tests --gtest_filter='DemoRunChild.DISABLED_CapturesTheLastFrame'";
  const int status = UnderX(command, "child-audio.raw", "child.out");
  const std::string output = vorn_test::ReadFile("child.out");
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
}

// What a window manager sends when the user closes a window.
TEST(DemoRunChild, DISABLED_ClosesTheWindow) {
  ASSERT_TRUE(InChild());
  EXPECT_TRUE(vorn_test::RequestWindowClose("Vorn2DEngine"));
}

TEST(DemoRunChild, DISABLED_CapturesTheLastFrame) {
  ASSERT_TRUE(InChild());
  CRoot* root = CreateRoot();
  demo::Demo game;
  g_demo = &game;
  root->frameCallback = ChildFrame;
  root->eventCallback = ChildEvent;
  ASSERT_TRUE(root->Init("demo.log", 800, 600, 32));
  ASSERT_TRUE(game.Start(root, Options()));
  ASSERT_TRUE(root->Run());
  // The window keeps the last frame after the loop: the X server's picture of it must be
  // the buffer flipped last, pixel for pixel (the server may take a moment to show it).
  const platform::Surface* shown = root->graphicSystem->primary;
  std::vector<uint32_t> screen;
  int w = 0, h = 0, differences = -1;
  for (int attempt = 0; attempt < 30 && differences != 0; ++attempt) {
    platform::Window::PumpMessages();
    ASSERT_TRUE(vorn_test::CaptureScreen(&screen, &w, &h));
    ASSERT_EQ(w, 800);
    ASSERT_EQ(h, 600);
    differences = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differences += screen[y * w + x] != (shown->PixelAt(x, y) & 0x00FFFFFFu);
    if (differences) SDL_Delay(100);
  }
  EXPECT_EQ(differences, 0);
  // Kept in the build tree for the README: the picture of the scripted game's last frame.
  vorn_test::Picture picture{w, h, screen};
  EXPECT_TRUE(vorn_test::WritePng(std::string(std::getenv("VORN_BINARY_DIR")) + "/demo-screenshot.png", picture));
  game.Finish();
  EXPECT_NE(vorn_test::ReadFile("report.txt").find("screen play"), std::string::npos);
  root->Shutdown();
  delete root;
}
