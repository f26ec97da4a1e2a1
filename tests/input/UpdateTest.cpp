// Update: key repeat, double click, the order of events, failed reads, no lost records.
#include "InputFixture.h"
#include "support/Allocations.h"

namespace vorn_test {
namespace {


using KeyRepeat = ReadyInputTest;

TEST_F(KeyRepeat, AfterHalfASecondThenEveryTenthAtMostOncePerUpdate) {
  Press(keys::A);
  EXPECT_EQ(UpdateAt(kStart), Events{Ev(KeyDown, keys::A)});
  EXPECT_EQ(UpdateAt(kStart + 500), Events{});
  EXPECT_EQ(UpdateAt(kStart + 501), Events{Ev(KeyDown, keys::A)});
  EXPECT_EQ(UpdateAt(kStart + 501), Events{});
  EXPECT_EQ(UpdateAt(kStart + 600), Events{});
  EXPECT_EQ(UpdateAt(kStart + 601), Events{Ev(KeyDown, keys::A)});
  // Slow updates: the repeats fall behind, one per update.
  EXPECT_EQ(UpdateAt(kStart + 5000), Events{Ev(KeyDown, keys::A)});
  EXPECT_EQ(UpdateAt(kStart + 5000), Events{Ev(KeyDown, keys::A)});
  Release(keys::A);
  EXPECT_EQ(UpdateAt(kStart + 5000), Events{Ev(KeyUp, keys::A)});
  EXPECT_EQ(UpdateAt(kStart + 9000), Events{});
}

TEST_F(KeyRepeat, TimedFromThePressRecordNotFromItsUpdate) {
  Press(keys::A);
  EXPECT_EQ(UpdateAt(kStart + 400), Events{Ev(KeyDown, keys::A)});
  EXPECT_EQ(UpdateAt(kStart + 501), Events{Ev(KeyDown, keys::A)});
}

TEST_F(KeyRepeat, MovesToTheSecondKeyAndSurvivesTheFirstKeysRelease) {
  Press(keys::A);
  UpdateAt(kStart);
  platform::Clock::SetTestTicks(kStart + 200);
  Press(keys::B);
  EXPECT_EQ(UpdateAt(kStart + 200), Events{Ev(KeyDown, keys::B)});
  EXPECT_EQ(UpdateAt(kStart + 700), Events{});  // A would be due; B is not yet
  EXPECT_EQ(UpdateAt(kStart + 701), Events{Ev(KeyDown, keys::B)});
  Release(keys::A);
  EXPECT_EQ(UpdateAt(kStart + 801), (Events{Ev(KeyUp, keys::A), Ev(KeyDown, keys::B)}));
  Release(keys::B);
  EXPECT_EQ(UpdateAt(kStart + 901), Events{Ev(KeyUp, keys::B)});
  EXPECT_EQ(UpdateAt(kStart + 2000), Events{});  // A is still held, but nothing repeats
}

TEST_F(KeyRepeat, OnlyALaterPressTakesItOver) {
  Press(keys::A);
  Press(keys::B);  // the same millisecond: A keeps the repeat
  UpdateAt(kStart);
  Release(keys::B);
  EXPECT_EQ(UpdateAt(kStart + 501), (Events{Ev(KeyUp, keys::B), Ev(KeyDown, keys::A)}));
}

TEST_F(KeyRepeat, PressAndReleaseInOneUpdateNeverRepeats) {
  Tap(keys::A);
  EXPECT_EQ(UpdateAt(kStart), (Events{Ev(KeyDown, keys::A), Ev(KeyUp, keys::A)}));
  EXPECT_EQ(UpdateAt(kStart + 1000), Events{});
}

// The tick counts from the start of the engine, so presses in its first half second are
// ordinary presses too.
TEST_F(KeyRepeat, EarlyTicksWaitTheFullDelay) {
  platform::Clock::SetTestTicks(0);
  Press(keys::A);
  EXPECT_EQ(UpdateAt(100), Events{Ev(KeyDown, keys::A)});
  EXPECT_EQ(UpdateAt(400), Events{});
  EXPECT_EQ(UpdateAt(501), Events{Ev(KeyDown, keys::A)});
}

TEST_F(KeyRepeat, CarriesOnAcrossTheTickWrap) {
  platform::Clock::SetTestTicks(0xFFFFFF00u);
  Press(keys::A);
  UpdateAt(0xFFFFFF00u);
  EXPECT_EQ(UpdateAt(0xFFFFFF00u + 300), Events{});
  EXPECT_EQ(UpdateAt(0xFFFFFF00u + 501), Events{Ev(KeyDown, keys::A)});
}

struct ClickPress {
  uint32_t time;
  int x, y;
  int button;
  bool doubles;  // the press raises MouseDoubleClick after its MouseDown
};

class DoubleClick : public ReadyInputTest {
 protected:
  // Each press is fed, with its release, and read in an update of its own.
  void ExpectClicks(const std::vector<ClickPress>& presses) {
    for (const ClickPress& p : presses) {
      platform::Clock::SetTestTicks(p.time);
      platform::SetTestCursor(p.x, p.y);
      Click(p.button);
      Events expected = {Ev(MouseDown, p.button)};
      if (p.doubles) expected.push_back(Ev(MouseDoubleClick, 0));
      expected.push_back(Ev(MouseUp, p.button));
      EXPECT_EQ(UpdateAt(p.time), expected) << "press at " << p.time;
    }
  }
};

TEST_F(DoubleClick, WithinHalfASecondAtTheSamePosition) {
  ExpectClicks({{kStart, 50, 60, 0, false}, {kStart + 499, 50, 60, 0, true}});
}

TEST_F(DoubleClick, HalfASecondLaterIsANewFirstClick) {
  ExpectClicks({{kStart, 50, 60, 0, false},
                       {kStart + 500, 50, 60, 0, false},
                       {kStart + 900, 50, 60, 0, true}});
}

TEST_F(DoubleClick, OnePixelAwayIsANewFirstClick) {
  ExpectClicks({{kStart, 50, 60, 0, false},
                       {kStart + 100, 51, 60, 0, false},
                       {kStart + 200, 51, 60, 0, true},
                       {kStart + 300, 51, 61, 0, false}});
}

TEST_F(DoubleClick, ThreeQuickPressesGiveOne) {
  ExpectClicks({{kStart, 5, 5, 0, false}, {kStart + 100, 5, 5, 0, true}, {kStart + 200, 5, 5, 0, false}});
}

TEST_F(DoubleClick, OtherButtonsNeverDouble) {
  std::vector<ClickPress> presses;
  for (int button = 1; button < 8; ++button) {
    presses.push_back({kStart + 20u * button, 5, 5, button, false});
    presses.push_back({kStart + 20u * button + 10, 5, 5, button, false});
  }
  ExpectClicks(presses);
}

TEST_F(DoubleClick, PressesInTheFirstHalfSecondOfTheEngine) {
  ExpectClicks({{100, 0, 0, 0, false}, {300, 0, 0, 0, true}, {400, 0, 0, 0, false}});
}

TEST_F(DoubleClick, PositionIsTheCursorWhenThePressIsRead) {
  platform::SetTestCursor(7, 7);
  ButtonDown(0);
  ButtonUp(0);
  ButtonDown(0);  // both presses are read in one update, at one cursor position
  EXPECT_EQ(UpdateAt(kStart),
            (Events{Ev(MouseDown, 0), Ev(MouseUp, 0), Ev(MouseDown, 0), Ev(MouseDoubleClick, 0)}));
}

using UpdateOrder = ReadyInputTest;

TEST_F(UpdateOrder, KeyRecordsThenRepeatThenMouseRecords) {
  input.keyboard->Feed(keys::C, platform::kPressed, kStart);
  input.keyboard->Feed(keys::E, platform::kPressed, kStart + 1);
  input.keyboard->Feed(keys::B, platform::kPressed, kStart + 2);  // the repeating key
  UpdateAt(kStart + 2);
  platform::Clock::SetTestTicks(kStart + 1000);
  Move(platform::kMouseAxisX, 5);
  Release(keys::C);
  Move(platform::kMouseWheel, -120);
  ButtonDown(1);
  Release(keys::E);
  Move(platform::kMouseAxisY, -3);
  input.mouse->Feed(40, platform::kPressed);  // an offset of nothing
  EXPECT_EQ(UpdateAt(kStart + 1000), (Events{Ev(KeyUp, keys::C), Ev(KeyUp, keys::E), Ev(KeyDown, keys::B),
                                             Ev(MouseMoveX, 5), Ev(MouseWheel, -120), Ev(MouseDown, 1),
                                             Ev(MouseMoveY, -3)}));
}

using FailedRead = ReadyInputTest;

TEST_F(FailedRead, OfTheMouseEndsTheUpdateAfterTheKeyEvents) {
  Press(keys::A);
  UpdateAt(kStart);
  Release(keys::B);
  ButtonDown(0);
  platform::ArmFault("Input.Read.Mouse", 1);
  EXPECT_EQ(UpdateAt(kStart + 600, false), (Events{Ev(KeyUp, keys::B), Ev(KeyDown, keys::A)}));
  // Nothing was taken from the mouse: its records come with the next update.
  EXPECT_EQ(UpdateAt(kStart + 600), Events{Ev(MouseDown, 0)});
}

TEST_F(FailedRead, OfTheKeyboardRaisesNothing) {
  Press(keys::A);
  ButtonDown(0);
  platform::ArmFault("Input.Read.Keyboard", 1);
  EXPECT_EQ(UpdateAt(kStart, false), Events{});
  EXPECT_EQ(UpdateAt(kStart), (Events{Ev(KeyDown, keys::A), Ev(MouseDown, 0)}));
}

using RecordQueue = ReadyInputTest;

TEST_F(RecordQueue, HundredKeyPressesInOneFrameComeOutInOrderOverTheNextUpdates) {
  Events expected;
  for (int i = 0; i < 100; ++i) {
    const unsigned key = i % 2 ? keys::Q : keys::W;
    Tap(key);
    expected.push_back(Ev(KeyDown, static_cast<int>(key)));
    expected.push_back(Ev(KeyUp, static_cast<int>(key)));
  }
  Events seen;
  int updates = 0;
  for (; updates < 20 && seen.size() < expected.size(); ++updates) {
    const Events e = UpdateAt(kStart + updates);
    EXPECT_LE(e.size(), static_cast<size_t>(input.bufferSize));
    seen.insert(seen.end(), e.begin(), e.end());
  }
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(updates, (200 + input.bufferSize - 1) / input.bufferSize);
}

// A read depth a game raised far beyond the usual takes its records from memory kept
// between updates: after the first such update, updates allocate nothing.
using DeepRecordQueue = InputTest;

TEST_F(DeepRecordQueue, ReadsOfAGameRaisedDepthAllocateNothingAfterTheFirst) {
  input.bufferSize = 200;
  ASSERT_TRUE(input.Init());
  long long allocations = 0;
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 100; ++i) Tap(keys::Q);
    RecordedEvents().clear();
    const long long before = AllocationsOnThisThread();
    ASSERT_TRUE(input.Update());
    if (round > 0) allocations += AllocationsOnThisThread() - before;
    EXPECT_EQ(RecordedEvents().size(), 200u);
  }
  EXPECT_EQ(allocations, 0);
}

TEST_F(RecordQueue, MovementBeyondOneReadJoinsTheLastMovementButPressesKeepTheirPlace) {
  for (int i = 0; i < 16; ++i) Move(platform::kMouseAxisX, 1);
  ButtonDown(0);
  for (int i = 0; i < 3; ++i) {
    Move(platform::kMouseAxisX, 2);
    Move(platform::kMouseAxisY, 1);
  }
  EXPECT_EQ(UpdateAt(kStart), Events(16, Ev(MouseMoveX, 1)));
  EXPECT_EQ(UpdateAt(kStart), (Events{Ev(MouseDown, 0), Ev(MouseMoveX, 6), Ev(MouseMoveY, 3)}));
}

// Movement that joins a record stops at the ends of the 32-bit range (a wheel event can
// carry a billion units).
TEST_F(RecordQueue, JoinedMovementStopsAtTheEndsOfItsRange) {
  for (int i = 0; i < 16; ++i) Move(platform::kMouseAxisX, 1);
  for (int i = 0; i < 3; ++i) {
    Move(platform::kMouseWheel, 1000000000);
    Move(platform::kMouseAxisY, -1000000000);
  }
  Move(platform::kMouseWheel, -5);  // and comes back from there
  UpdateAt(kStart);
  EXPECT_EQ(UpdateAt(kStart), (Events{Ev(MouseWheel, INT32_MAX - 5), Ev(MouseMoveY, INT32_MIN)}));
}

}  // namespace
}  // namespace vorn_test
