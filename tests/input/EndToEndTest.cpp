// Real SDL events through SDL's queue, the window pump and the frame loop to the game.
#include <SDL.h>

#include "InputFixture.h"
#include "platform/Window.h"

namespace vorn_test {
namespace {


// Hand-built SDL events are pushed into SDL's queue, and Run carries them through the window and
// the input system to the recording callback. The frame callback takes no arguments, so the
// engine, the frame count and the frame limit are globals, which SetUp sets anew for each test. A
// test pushes its events first, raises the limit if one frame is not enough, and then calls Run,
// which returns once the callback has asked to quit.
CRoot* g_root = nullptr;
int g_frames = 0;
int g_quitAfter = 1;  // frames
void QuitAfterFrames() {
  if (++g_frames >= g_quitAfter) g_root->Quit();
}

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Key repeat and click state outlive a single input system, so without this a test could see
    // keys or clicks left by the one before.
    Vorn2DEngine::internal::ResetInputState();
    RecordedEvents().clear();
    g_frames = 0;
    g_quitAfter = 1;
    platform::Clock::SetTestTicks(kStart);  // no repeat can come due, however slow the machine
    root = g_root = Vorn2DEngine::CreateRoot();
    ASSERT_TRUE(root->Init("input.log", 512, 384, 32));
    root->eventCallback = RecordEvent;
    root->frameCallback = QuitAfterFrames;
    window = platform::Window::Current();
    SDL_GetWindowSize(SDL_GetWindowFromID(WindowId()), &windowW, &windowH);
    platform::Window::PumpMessages();  // the window's own start-up events
    // Whatever the start-up events caused is dropped, so a test's list holds only the results of
    // its own events.
    RecordedEvents().clear();
  }
  void TearDown() override {
    root->Shutdown();
    delete root;
    // The test ticks stand still; left in place, they would freeze the clock for later tests as
    // well.
    platform::Clock::UseRealTicks();
  }

  Uint32 WindowId() const { return SDL_GetWindowID(static_cast<SDL_Window*>(window->Native())); }

  void Key(SDL_Scancode sc, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = WindowId();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // value on an error, so both ways of losing an event fail here.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // SDL does not work out the movement for a pushed event, so the caller must keep position and
  // movement in step: from x 200 to 260 is 60.
  void Motion(int x, int y, int xrel, int yrel) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = x, e.motion.y = y, e.motion.xrel = xrel, e.motion.yrel = yrel;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Button(Uint8 button, bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = WindowId();
    e.button.button = button;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // The click count stays at 1, so a double click in the results comes from the engine's own
    // timing and not from SDL.
    e.button.clicks = 1;
    e.button.x = x, e.button.y = y;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  void Wheel(int notches, bool flipped) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = WindowId();
    e.wheel.y = notches;
    e.wheel.preciseY = static_cast<float>(notches);
    e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  CRoot* root = nullptr;
  platform::Window* window = nullptr;
  int windowW = 0, windowH = 0;
};

TEST_F(EndToEnd, SdlEventsReachTheGameWithinOneFrame) {
  ASSERT_EQ(windowW, 1024);  // the dummy display, covered by the window
  // The window is 1024 x 768 and the game 512 x 384, so the expected movements and positions below
  // are half the pushed ones.
  ASSERT_EQ(windowH, 768);   // twice the game's resolution each way

  Key(SDL_SCANCODE_A, true);
  Key(SDL_SCANCODE_A, true, true);  // SDL's own repeat is not the engine's
  Key(SDL_SCANCODE_A, false);
  Key(SDL_SCANCODE_KP_7, true);
  Key(SDL_SCANCODE_RCTRL, true);
  // An unknown scancode has no engine key, so no event is expected for it.
  Key(SDL_SCANCODE_UNKNOWN, true);
  Motion(200, 100, 30, -10);
  Button(SDL_BUTTON_LEFT, true, 200, 100);
  Button(SDL_BUTTON_LEFT, false, 200, 100);
  // The clock stands still, so this press counts as quick enough for a double click; MouseDown
  // comes first, then MouseDoubleClick.
  Button(SDL_BUTTON_LEFT, true, 200, 100);
  Button(SDL_BUTTON_RIGHT, true, 200, 100);
  Button(SDL_BUTTON_MIDDLE, true, 200, 100);
  // The engine numbers the buttons left 0, right 1, middle 2, so the order differs from SDL's; X2
  // arrives as 4.
  Button(SDL_BUTTON_X2, false, 200, 100);
  Wheel(1, false);
  // One notch is 120. Two notches in the flipped direction change sign and give -240.
  Wheel(2, true);
  Motion(260, 120, 60, 20);

  EXPECT_TRUE(root->Run());
  EXPECT_EQ(g_frames, 1);
  EXPECT_EQ(RecordedEvents(), (Events{
                                  Ev(KeyDown, keys::A), Ev(KeyUp, keys::A), Ev(KeyDown, keys::Numpad7),
                                  Ev(KeyDown, keys::RightControl),
                                  // window pixels halved into the game's
                                  Ev(MouseMoveX, 15), Ev(MouseMoveY, -5),
                                  Ev(MouseDown, 0), Ev(MouseUp, 0), Ev(MouseDown, 0), Ev(MouseDoubleClick, 0),
                                  Ev(MouseDown, 1), Ev(MouseDown, 2), Ev(MouseUp, 4),
                                  Ev(MouseWheel, 120), Ev(MouseWheel, -240),
                                  Ev(MouseMoveX, 30), Ev(MouseMoveY, 10),
                              }));
  int x = 0, y = 0;
  EXPECT_TRUE(root->inputSystem->GetCursorPosition(&x, &y, -1));
  // The last motion ended at (260, 120) in window pixels, which is (130, 60) in the game's.
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(130, 60));
}

TEST_F(EndToEnd, HundredKeyPressesInOneFrameAllArriveInOrder) {
  Events expected;
  for (int i = 0; i < 100; ++i) {
    // Two keys alternate, so a lost or swapped press shows in the sequence as well as in the
    // count.
    const SDL_Scancode sc = i % 2 ? SDL_SCANCODE_Q : SDL_SCANCODE_W;
    const int key = i % 2 ? keys::Q : keys::W;
    Key(sc, true);
    Key(sc, false);
    expected.push_back(Ev(KeyDown, key));
    expected.push_back(Ev(KeyUp, key));
  }
  // Twelve frames would deliver only 192 of the 200 records; thirteen have room for 208. The
  // records beyond an update's share must wait for later frames without being lost.
  g_quitAfter = 13;  // 200 records, 16 an update
  EXPECT_TRUE(root->Run());
  EXPECT_EQ(RecordedEvents(), expected);
}

TEST_F(EndToEnd, ShiftHeldThroughSdlShiftsKeyToChar) {
  // No release is pushed, so shift is still down when KeyToChar is asked after Run.
  Key(SDL_SCANCODE_LSHIFT, true);
  EXPECT_TRUE(root->Run());
  char text[4];
  EXPECT_TRUE(root->inputSystem->KeyToChar(keys::Digit2, text));
  EXPECT_STREQ(text, "@");
}

}  // namespace
}  // namespace vorn_test
