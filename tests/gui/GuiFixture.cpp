/*
 * Gives each test a fresh 800 x 600 root and plays the part of the user: cursor moves go through
 * the input system's state and the root's event handling, and what reaches the game's callback is
 * recorded, then passed to the test's handler if one is set. The recorded list and the handler
 * outlive a test, so SetUp clears both.
 */
#include "GuiFixture.h"

namespace vorn_test {
namespace {

void RecordAndHandle(int type, int a, int b) {
  RecordEvent(type, a, b);
  if (auto& handler = GuiTest::Handler(); handler) handler({type, a, b});
}

}  // namespace

std::function<void(const Event&)>& GuiTest::Handler() {
  static std::function<void(const Event&)> handler;
  return handler;
}

void GuiTest::SetUp() {
  root = Vorn2DEngine::CreateRoot();
  ASSERT_TRUE(root->Init("gui.log", 800, 600, 32));
  gui = root->GetGUIManager();
  ASSERT_NE(gui, nullptr);
  ASSERT_NE(root->inputSystem->keyboard, nullptr);
  root->eventCallback = RecordAndHandle;
  RecordedEvents().clear();
  Handler() = nullptr;
  root->inputSystem->cursorX = root->inputSystem->cursorY = 0;
}

void GuiTest::TearDown() {
  Handler() = nullptr;
  if (!root) return;
  if (root->guiManager) root->guiManager->DeleteAllWindows();  // the manager leaves its windows
  root->Shutdown();
  delete root;
  root = nullptr;
}

CGUIWindow* GuiTest::Make(int slot, int kind, int x, int y, int width, int height) {
  EXPECT_TRUE(gui->CreateWindow(slot, kind));
  EXPECT_TRUE(gui->SetWindowPosition(slot, x, y));
  EXPECT_TRUE(gui->SetWindowSize(slot, width, height));
  return gui->windows[slot];
}

void GuiTest::MoveTo(int x, int y) {
  // Both coordinates are stored before either event goes out, so the X event is already judged at
  // the final position.
  const int dx = x - cursorX, dy = y - cursorY;
  cursorX = root->inputSystem->cursorX = x;
  cursorY = root->inputSystem->cursorY = y;
  root->HandleEvent(Vorn2DEngine::MouseMoveX, dx, 0);
  root->HandleEvent(Vorn2DEngine::MouseMoveY, dy, 0);
}

void GuiTest::HoldShift(bool held) {
  root->inputSystem->keyboard->Feed(keys::LeftShift, held ? platform::kPressed : 0);
}

Events GuiTest::TakeWindowEvents() {
  Events out;
  for (const Event& e : RecordedEvents())
    if (e.type >= Vorn2DEngine::WindowClicked && e.type <= Vorn2DEngine::WindowDraggedY) out.push_back(e);
  // Clears the mouse and key events too, not just those returned.
  RecordedEvents().clear();
  return out;
}

}  // namespace vorn_test
