// Real SDL mouse and keyboard events through the window pump, the input system and the
// root's frame loop to the GUI, and the GUI's events back to the game; scripts cannot
// reach the GUI.
#include <SDL.h>

#include <functional>
#include <vector>

#include "GuiFixture.h"
#include "platform/Clock.h"
#include "platform/Window.h"
#include "script/CLUA.h"

namespace vorn_test {
namespace {

using Vorn2DEngine::KeyDown;
using Vorn2DEngine::KeyUp;
using Vorn2DEngine::MouseDown;
using Vorn2DEngine::MouseUp;

// What each frame pushes for the next one; the last step quits.
std::vector<std::function<void()>> g_frames;
size_t g_frame = 0;
CRoot* g_root = nullptr;
void NextFrame() {
  if (g_frame < g_frames.size()) g_frames[g_frame++]();
  if (g_frame >= g_frames.size()) g_root->Quit();
}

class GuiEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::Clock::SetTestTicks(10000);
    RecordedEvents().clear();
    root = g_root = Vorn2DEngine::CreateRoot();
    ASSERT_TRUE(root->Init("gui.log", 512, 384, 32));  // shown at twice the size on the dummy screen
    root->eventCallback = RecordEvent;
    root->frameCallback = NextFrame;
    g_frames.clear();
    g_frame = 0;
    window = SDL_GetWindowID(static_cast<SDL_Window*>(platform::Window::Current()->Native()));
    platform::Window::PumpMessages();  // the window's own start-up events
    SDL_GetMouseState(&lastX, &lastY);
  }
  void TearDown() override {
    root->guiManager->DeleteAllWindows();
    root->Shutdown();
    delete root;
    platform::Clock::UseRealTicks();
  }

  void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
  // A left click at the game's (x, y): window pixels are twice the game's.
  void ClickAt(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = window;
    e.motion.x = 2 * x, e.motion.y = 2 * y;
    e.motion.xrel = e.motion.x - lastX, e.motion.yrel = e.motion.y - lastY;
    lastX = e.motion.x, lastY = e.motion.y;
    Push(e);
    for (bool down : {true, false}) {
      e = SDL_Event{};
      e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
      e.button.windowID = window;
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = 2 * x, e.button.y = 2 * y;
      Push(e);
    }
  }
  void Tap(SDL_Scancode sc) {
    for (bool down : {true, false}) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.windowID = window;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.scancode = sc;
      e.key.keysym.sym = SDL_GetKeyFromScancode(sc);
      Push(e);
    }
  }

  CRoot* root = nullptr;
  Uint32 window = 0;
  int lastX = 0, lastY = 0;  // window pixels
};

TEST_F(GuiEndToEnd, AClickedButtonAndTypingReachTheGameInOrder) {
  CGUIManager* gui = root->GetGUIManager();
  ASSERT_TRUE(gui->CreateWindow(0, kButton));
  gui->SetWindowPosition(0, 40, 40);
  gui->SetWindowSize(0, 100, 40);
  ASSERT_TRUE(gui->CreateWindow(1, kEditBox));
  gui->SetWindowPosition(1, 200, 100);
  gui->SetWindowSize(1, 200, 30);

  // Each frame's cursor is where its last mouse event left it: one click a frame.
  ClickAt(90, 60);
  g_frames = {[&] { ClickAt(300, 115); }, [&] { Tap(SDL_SCANCODE_H), Tap(SDL_SCANCODE_I); }, [] {}};
  EXPECT_TRUE(root->Run());

  Events seen;
  for (const Event& e : RecordedEvents())
    if (e.type != Vorn2DEngine::MouseMoveX && e.type != Vorn2DEngine::MouseMoveY) seen.push_back(e);
  EXPECT_EQ(seen, (Events{{MouseDown, 0, 0}, Clicked(0), {MouseUp, 0, 0},
                          {MouseDown, 0, 0}, Clicked(1), {MouseUp, 0, 0},
                          TextChanged(1), {KeyDown, keys::H, 0}, {KeyUp, keys::H, 0},
                          TextChanged(1), {KeyDown, keys::I, 0}, {KeyUp, keys::I, 0}}));
  char text[260];
  EXPECT_TRUE(gui->GetWindowText(1, text));
  EXPECT_STREQ(text, "hi");
  EXPECT_EQ(gui->windows[0]->focused, 0);
  EXPECT_EQ(gui->windows[1]->focused, 1);
}

TEST_F(GuiEndToEnd, AScriptCannotCreateOrChangeAWindow) {
  CGUIManager* gui = root->GetGUIManager();
  ASSERT_TRUE(gui->CreateWindow(4, kLabel));
  ASSERT_TRUE(root->scriptHost->DoString(
      "CGUIManager.CreateGUIWindow(0, 0)\n"
      "CGUIManager.CreateGUIWindow(5, 1, 'x')\n"
      "CGUIManager.SetGUIWindowPosition(4, 10, 20)\n"
      "CGUIManager.SetGUIWindowSize(4, 30, 40)\n"
      "CGUIManager.SetGUIWindowText(4, 'from a script')\n"));
  int count = -1;
  gui->GetWindowCount(&count);
  EXPECT_EQ(count, 1);
  const CGUIWindow& w = *gui->windows[4];
  EXPECT_EQ(std::make_tuple(w.x, w.y, w.width, w.height), std::make_tuple(0, 0, 0, 0));
  EXPECT_STREQ(w.text, "");
}

}  // namespace
}  // namespace vorn_test
