#pragma once
// A root with a log and an initialised input system; events reaching the game's
// callback are recorded, time is the test clock and the cursor a test position.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Faults.h"
#include "core/CLogManager.h"
#include "core/CRoot.h"
#include "core/internal/RootAccess.h"
#include "input/CInputSystem.h"
#include "input/internal/InputAccess.h"
#include "inputqueue/InputDevice.h"
#include "inputqueue/KeyCodes.h"
#include "platform/Clock.h"
#include "support/Support.h"

namespace vorn_test {

using Vorn2DEngine::CInputSystem;
using Vorn2DEngine::CRoot;
namespace platform = Vorn2DEngine::platform;
namespace keys = Vorn2DEngine::keys;

using Vorn2DEngine::KeyDown;
using Vorn2DEngine::KeyUp;
using Vorn2DEngine::MouseDoubleClick;
using Vorn2DEngine::MouseDown;
using Vorn2DEngine::MouseMoveX;
using Vorn2DEngine::MouseMoveY;
using Vorn2DEngine::MouseUp;
using Vorn2DEngine::MouseWheel;
using Events = std::vector<Event>;

constexpr uint32_t kStart = 10000;  // test clock at the start of each test

inline Event Ev(int type, int a) { return {type, a, 0}; }

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Vorn2DEngine::CreateRoot();
    root->logManager = new Vorn2DEngine::CLogManager();
    root->logManager->Open("input.log");
    root->eventCallback = RecordEvent;
    RecordedEvents().clear();
    Vorn2DEngine::internal::ResetInputState();
    platform::Clock::SetTestTicks(kStart);
    platform::SetTestCursor(0, 0);
  }

  void TearDown() override {
    platform::DisarmAllFaults();
    input.Deinit();
    root->logManager->Close();
    delete root->logManager;
    root->logManager = nullptr;
    delete root;
    platform::UseRealCursor();
    platform::Clock::UseRealTicks();
  }

  std::vector<std::string> LogLines() const { return ReadLines("input.log"); }

  void Press(unsigned key) { input.keyboard->Feed(key, platform::kPressed); }
  void Release(unsigned key) { input.keyboard->Feed(key, 0); }
  void Tap(unsigned key) { Press(key), Release(key); }
  void ButtonDown(int n) { input.mouse->Feed(platform::kMouseButton0 + n, platform::kPressed); }
  void ButtonUp(int n) { input.mouse->Feed(platform::kMouseButton0 + n, 0); }
  void Click(int n) { ButtonDown(n), ButtonUp(n); }
  void Move(uint32_t axis, int amount) { input.mouse->Feed(axis, static_cast<uint32_t>(amount)); }

  // One update at test time `t`: the events it raised.
  std::vector<Event> UpdateAt(uint32_t t, bool expectResult = true) {
    platform::Clock::SetTestTicks(t);
    RecordedEvents().clear();
    EXPECT_EQ(input.Update(), expectResult);
    return RecordedEvents();
  }

  CRoot* root = nullptr;
  CInputSystem input;
};

}  // namespace vorn_test

namespace vorn_test {

// The same with the input system initialised.
class ReadyInputTest : public InputTest {
 protected:
  void SetUp() override {
    InputTest::SetUp();
    ASSERT_TRUE(input.Init());
  }
};

}  // namespace vorn_test
