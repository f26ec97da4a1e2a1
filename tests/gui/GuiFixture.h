#pragma once
// An engine started at 800 x 600 for the GUI tests. Events go through the root's real
// dispatch; those reaching the game are recorded, and a test may add a handler of its
// own that runs inside the dispatch (as a game's eventCallback does). The cursor is set
// directly on the input system, as its update would leave it.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/CRoot.h"
#include "graphics/CGraphicSystem.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIWindow.h"
#include "input/CInputSystem.h"
#include "inputqueue/InputDevice.h"
#include "inputqueue/KeyCodes.h"
#include "support/Support.h"

namespace vorn_test {

using Vorn2DEngine::CGUIManager;
using Vorn2DEngine::CGUIWindow;
using Vorn2DEngine::CRoot;
namespace keys = Vorn2DEngine::keys;
namespace platform = Vorn2DEngine::platform;
using Events = std::vector<Event>;

// The window kinds, by the engine's names.
constexpr CGUIWindow::Kind kButton = CGUIWindow::kButton, kEditBox = CGUIWindow::kEditBox, kLabel = CGUIWindow::kLabel,
                           kPicture = CGUIWindow::kPicture;

class GuiTest : public ::testing::Test {
 public:
  // Runs inside the dispatch of every event, after the event was recorded.
  static std::function<void(const Event&)>& Handler();

 protected:
  void SetUp() override;
  void TearDown() override;

  // A window of the kind with its rectangle.
  CGUIWindow* Make(int slot, int kind, int x, int y, int width, int height);

  // The cursor moves to (x, y): one MouseMoveX and one MouseMoveY with the movement.
  void MoveTo(int x, int y);
  void Down(int button = 0) { root->HandleEvent(Vorn2DEngine::MouseDown, button, 0); }
  void Up(int button = 0) { root->HandleEvent(Vorn2DEngine::MouseUp, button, 0); }
  void ClickAt(int x, int y) { MoveTo(x, y), Down(), Up(); }
  void Key(unsigned key) { root->HandleEvent(Vorn2DEngine::KeyDown, static_cast<int>(key), 0); }
  void HoldShift(bool held);

  // The events of the window types (11 to 14) recorded since the last call.
  Events TakeWindowEvents();

  CRoot* root = nullptr;
  CGUIManager* gui = nullptr;
  int cursorX = 0, cursorY = 0;
};

inline Event Clicked(int slot) { return {Vorn2DEngine::WindowClicked, slot, 0}; }
inline Event TextChanged(int slot) { return {Vorn2DEngine::WindowTextChanged, slot, 0}; }
inline Event DraggedX(int slot, int by) { return {Vorn2DEngine::WindowDraggedX, slot, by}; }
inline Event DraggedY(int slot, int by) { return {Vorn2DEngine::WindowDraggedY, slot, by}; }

}  // namespace vorn_test
