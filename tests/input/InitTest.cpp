// Init and Deinit: every platform step's failure, its log line and what Update then does.
#include "InputFixture.h"

namespace vorn_test {
namespace {

// A case's test name: the steps made to fail; "NothingFails".
std::string CaseName(const std::vector<const char*>& failingSteps) {
  std::string name;
  for (const char* step : failingSteps) {
    // A null step stands for a case where nothing fails and adds nothing to the name.
    if (!step) continue;
    if (!name.empty()) name += " and ";
    name += step;
  }
  // GoogleTest wants a parameter name that is not empty and has only letters, digits and
  // underscores, while the step names contain dots and the joined ones spaces. An empty list
  // therefore gets a fixed name, and the rest go through TestNameOf.
  return name.empty() ? "NothingFails" : TestNameOf(name);
}

// The two results are separate because Init can succeed and leave a device that Update then cannot
// read.
struct InitCase {
  const char* failingStep;  // null: nothing fails
  bool initResult;
  const char* logLine;
  std::vector<Event> eventsOfUpdate;  // after a key press and a click were fed
  bool updateResult;
};

class InitFaults : public InputTest, public ::testing::WithParamInterface<InitCase> {};

TEST_P(InitFaults, LogsTheFailureAndUpdateReadsOnlyWhatCanBeRead) {
  const InitCase& c = GetParam();
  if (c.failingStep) platform::ArmFault(c.failingStep);
  EXPECT_EQ(input.Init(), c.initResult);
  // With the faults gone, a failing Update can come only from the state Init left behind.
  platform::DisarmAllFaults();

  // Init stops at its first failure, so a device may be null and cannot be fed. When creating the
  // keyboard fails, the mouse exists and gets its click, yet no event is expected.
  if (input.keyboard) Press(keys::A);
  if (input.mouse) ButtonDown(0);
  EXPECT_EQ(UpdateAt(kStart, c.updateResult), c.eventsOfUpdate);

  EXPECT_TRUE(input.Deinit());
  // Deinit logs its line and returns true even after an Init that failed partway.
  EXPECT_EQ(LogLines(), (std::vector<std::string>{c.logLine, "DirectInput deinitialized"}));
  EXPECT_EQ(input.directInput, nullptr);
  EXPECT_EQ(input.mouse, nullptr);
  EXPECT_EQ(input.keyboard, nullptr);
}

const std::vector<Event> kBoth = {Ev(KeyDown, keys::A), Ev(MouseDown, 0)};
// A mouse that cannot be read still lets the key through, while an unreadable keyboard costs the
// click as well: its cases expect no events at all. Update returns false in both.
const std::vector<Event> kKeyOnly = {Ev(KeyDown, keys::A)};

INSTANTIATE_TEST_SUITE_P(
    Steps, InitFaults,
    ::testing::Values(
        InitCase{nullptr, true, "DirectInput initialized", kBoth, true},
        InitCase{"Input.Create", false, "Failed to create DirectInput object", {}, false},
        InitCase{"Input.CreateDevice.Mouse", false, "Failed to create DirectInput device", {}, false},
        InitCase{"Input.CreateDevice.Keyboard", false, "Failed to create DirectInput device", {}, false},
        InitCase{"Input.SetFormat.Mouse", false, "Failed to set DirectInput data format", {}, false},
        InitCase{"Input.SetFormat.Keyboard", false, "Failed to set DirectInput data format", {}, false},
        // Results ignored by Init; the device then cannot be read.
        InitCase{"Input.SetBufferSize.Mouse", true, "DirectInput initialized", kKeyOnly, false},
        InitCase{"Input.SetBufferSize.Keyboard", true, "DirectInput initialized", {}, false},
        InitCase{"Input.Acquire.Mouse", true, "DirectInput initialized", kKeyOnly, false},
        InitCase{"Input.Acquire.Keyboard", true, "DirectInput initialized", {}, false}),
    [](const ::testing::TestParamInfo<InitCase>& info) { return CaseName({info.param.failingStep}); });

// The object is created first, then the mouse, then the keyboard. A fault at the third step leaves
// the first two in place, and they stay there until Deinit releases them.
TEST_F(InputTest, InitStopsAtTheFirstFailureKeepingWhatItCreated) {
  platform::ArmFault("Input.CreateDevice.Keyboard");
  EXPECT_FALSE(input.Init());
  EXPECT_NE(input.directInput, nullptr);
  EXPECT_NE(input.mouse, nullptr);
  EXPECT_EQ(input.keyboard, nullptr);
}

// The log lists only what Deinit adds; the test puts Init's own line in front.
struct ReleaseCase {
  std::vector<const char*> failingSteps;
  std::vector<std::string> deinitLog;
};

class ReleaseFaults : public InputTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ReleaseFaults, EachFailureIsLoggedAndTheRestIsReleased) {
  ASSERT_TRUE(input.Init());
  // The faults are armed after Init, so they strike during the release.
  for (const char* step : GetParam().failingSteps) platform::ArmFault(step);
  EXPECT_TRUE(input.Deinit());
  std::vector<std::string> expected = {"DirectInput initialized"};
  for (const std::string& line : GetParam().deinitLog) expected.push_back(line);
  EXPECT_EQ(LogLines(), expected);
  // The pointers are cleared even when the release failed, so nothing can use or release the same
  // object again.
  EXPECT_EQ(input.directInput, nullptr);
  EXPECT_EQ(input.mouse, nullptr);
  EXPECT_EQ(input.keyboard, nullptr);
}

// Both devices log the same text, so with everything failing the line must appear twice, followed
// by the object's line and the closing one.
INSTANTIATE_TEST_SUITE_P(
    Steps, ReleaseFaults,
    ::testing::Values(
        ReleaseCase{{}, {"DirectInput deinitialized"}},
        ReleaseCase{{"Input.Release.Mouse"}, {"Failed to release DirectInput device", "DirectInput deinitialized"}},
        ReleaseCase{{"Input.Release.Keyboard"},
                    {"Failed to release DirectInput device", "DirectInput deinitialized"}},
        ReleaseCase{{"Input.Release"}, {"Failed to release DirectInput object", "DirectInput deinitialized"}},
        ReleaseCase{{"Input.Release.Mouse", "Input.Release.Keyboard", "Input.Release"},
                    {"Failed to release DirectInput device", "Failed to release DirectInput device",
                     "Failed to release DirectInput object", "DirectInput deinitialized"}}),
    [](const ::testing::TestParamInfo<ReleaseCase>& info) { return CaseName(info.param.failingSteps); });

// With all pointers still null there is nothing to release, and no failure is logged.
TEST_F(InputTest, DeinitWithoutInitOnlyLogs) {
  EXPECT_TRUE(input.Deinit());
  EXPECT_EQ(LogLines(), std::vector<std::string>{"DirectInput deinitialized"});
}

TEST_F(InputTest, UpdateAfterDeinitFailsAndKeyToCharCannotReadTheKeyboard) {
  ASSERT_TRUE(input.Init());
  input.Deinit();
  EXPECT_FALSE(input.Update());
  // The buffer starts with a known text, so a failed call that wrote to it would be noticed.
  char text[4] = "xyz";
  EXPECT_FALSE(input.KeyToChar(keys::A, text));
  EXPECT_STREQ(text, "xyz");
}

// The click at kStart and the press 100 ticks later form a double click although the devices were
// replaced in between. The key A, pressed before Deinit and never released, repeats at 501 ticks,
// though the new keyboard was given no press.
TEST_F(InputTest, RepeatAndClickStateOutliveDeinitAndInit) {
  ASSERT_TRUE(input.Init());
  Press(keys::A);
  Click(0);
  UpdateAt(kStart);
  input.Deinit();
  ASSERT_TRUE(input.Init());
  ButtonDown(0);
  EXPECT_EQ(UpdateAt(kStart + 100),
            (std::vector<Event>{Ev(MouseDown, 0), Ev(Vorn2DEngine::MouseDoubleClick, 0)}));
  EXPECT_EQ(UpdateAt(kStart + 501), std::vector<Event>{Ev(KeyDown, keys::A)});
}

// The leak checker of the sanitizer build sees devices a second Init would leave behind.
TEST_F(InputTest, SecondInitReplacesTheDevices) {
  ASSERT_TRUE(input.Init());
  ASSERT_TRUE(input.Init());
  Press(keys::A);
  // Exactly one event is expected: the press goes to the keyboard of the second Init and is
  // reported once.
  EXPECT_EQ(UpdateAt(kStart), std::vector<Event>{Ev(KeyDown, keys::A)});
}

}  // namespace
}  // namespace vorn_test
