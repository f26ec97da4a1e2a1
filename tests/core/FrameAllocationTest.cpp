// The frame loop allocates nothing once it has run: pumping messages, the input,
// sound, world and video updates, and event dispatch to the game.
#include <SDL.h>
#include <gtest/gtest.h>

#include "core/Vorn2DEngine.h"
#include "mixer/AudioDevice.h"
#include "support/Allocations.h"

using namespace Vorn2DEngine;

namespace {

CRoot* g_root = nullptr;
int g_events = 0;

void PushInput() {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.scancode = SDL_SCANCODE_A;
  e.key.state = SDL_PRESSED;
  SDL_PushEvent(&e);
  e.type = SDL_KEYUP;
  e.key.state = SDL_RELEASED;
  SDL_PushEvent(&e);
  SDL_Event m{};
  m.type = SDL_MOUSEBUTTONDOWN;
  m.button.button = SDL_BUTTON_LEFT;
  m.button.state = SDL_PRESSED;
  SDL_PushEvent(&m);
  m.type = SDL_MOUSEBUTTONUP;
  m.button.state = SDL_RELEASED;
  SDL_PushEvent(&m);
}

// Runs one frame of the loop.
void OneFrame() {
  g_root->quitRequested = false;  // only here: a game never clears it
  g_root->Run();
}

}  // namespace

TEST(FrameLoop, AllocatesNothingOnceItHasRun) {
  // The libraries under the engine take memory with malloc of their own (SDL for its
  // event queue, Lua for its stacks): only the count of the engine's own C++
  // allocations can tell here.
  if (vorn_test::AllocationsCountLibraries()) GTEST_SKIP() << "counts every malloc in this build";
  platform::AudioDevice::UseTestDevice(22050);
  g_root = CreateRoot();
  ASSERT_TRUE(g_root->Init("frames.log", 320, 240, 32));
  g_root->frameCallback = [] { g_root->Quit(); };
  g_root->eventCallback = [](int, int, int) { ++g_events; };

  for (int i = 0; i < 20; ++i) {
    PushInput();
    OneFrame();
  }
  ASSERT_GT(g_events, 0);

  const int eventsBefore = g_events;
  long long inFrames = 0;
  for (int i = 0; i < 50; ++i) {
    PushInput();  // SDL's own queue is not the engine's business
    const long long before = vorn_test::AllocationsOnThisThread();
    OneFrame();
    inFrames += vorn_test::AllocationsOnThisThread() - before;
  }
  EXPECT_EQ(inFrames, 0);
  EXPECT_GE(g_events - eventsBefore, 50 * 4);  // and the double clicks

  g_root->Shutdown();
  delete g_root;
  platform::AudioDevice::UseRealDevice();
}
