// How windows follow the cursor, take presses and focus, type, and what they raise.
#include <climits>
#include <string>
#include <tuple>
#include <vector>

#include "GuiFixture.h"
#include "gui/internal/WindowEvents.h"

namespace vorn_test {
namespace {

using Vorn2DEngine::MouseUp;
using Vorn2DEngine::WindowClicked;

// A button at (100, 100), 80 x 40, in slot 5.
class ButtonTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    button = Make(5, kButton, 100, 100, 80, 40);
  }
  CGUIWindow* button = nullptr;
};

// The rectangle is half-open: 100 + 80 = 180, so column 179 is the last inside and 180 the first
// outside, and rows end at 139 the same way.
TEST_F(ButtonTest, MouseOverFollowsTheCursorWithTheRightAndBottomEdgesOutside) {
  struct Case {
    int x, y;
    bool over;
  } const cases[] = {{100, 100, true}, {179, 139, true}, {180, 120, false}, {120, 140, false},
                     {99, 120, false}, {120, 99, false},  {140, 120, true}};
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    EXPECT_EQ(button->mouseOver, c.over) << c.x << "," << c.y;
  }
}

TEST_F(ButtonTest, OnlyAPressAndAReleaseInsideClick) {
  struct Step {
    int x, y;
    char action;  // 'd' down, 'u' up at (x, y)
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    Events expected;
  } const cases[] = {
      {"inside", {{110, 110, 'd'}, {120, 120, 'u'}}, {Clicked(5)}},
      {"pressed inside, released outside", {{110, 110, 'd'}, {300, 300, 'u'}}, {}},
      {"pressed outside, released inside", {{300, 300, 'd'}, {110, 110, 'u'}}, {}},
      {"out and back in before the release", {{110, 110, 'd'}, {300, 300, 'm'}, {110, 110, 'u'}}, {Clicked(5)}},
  };
  for (const Case& c : cases) {
    TakeWindowEvents();
    for (const Step& s : c.steps) {
      MoveTo(s.x, s.y);
      // An 'm' step matches neither letter and only moves the cursor.
      if (s.action == 'd') Down();
      if (s.action == 'u') Up();
    }
    Events got;
    // Only clicks are compared, because moving while pressed also raises drags: the first case
    // goes from (110, 110) to (120, 120) with the button held.
    for (const Event& e : TakeWindowEvents())
      if (e.type == WindowClicked) got.push_back(e);
    EXPECT_EQ(got, c.expected) << c.name;
    EXPECT_EQ(button->pressed, 0) << c.name;
  }
}

TEST_F(ButtonTest, TheClickReachesTheGameBeforeTheReleaseAndWhilePressedIsSet) {
  MoveTo(110, 110);
  Down();
  EXPECT_EQ(button->pressed, 1);
  int pressedSeen = -1;
  // The handler runs inside the event callback, so it reads pressed at the moment the click is
  // delivered; -1 left in pressedSeen would mean no click came.
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked) pressedSeen = button->pressed;
  };
  RecordedEvents().clear();
  Up();
  // The raw list is compared here, since TakeWindowEvents would drop the MouseUp and the order
  // with it.
  EXPECT_EQ(RecordedEvents(), (Events{Clicked(5), {MouseUp, 0, 0}}));
  EXPECT_EQ(pressedSeen, 1);
  EXPECT_EQ(button->pressed, 0);
}

TEST_F(ButtonTest, OtherButtonsNeitherPressNorClick) {
  MoveTo(110, 110);
  Down(1);
  EXPECT_EQ(button->pressed, 0);
  Up(1);
  Down();
  Up(2);  // any release clears pressed
  EXPECT_EQ(button->pressed, 0);
  // The release of button 2 has already cleared the press, so this release of button 0 finds
  // nothing pressed and must not click.
  Up();
  EXPECT_EQ(TakeWindowEvents(), Events{});
}

TEST_F(ButtonTest, DraggingRaisesTheMovementWhileTheCursorStaysOver) {
  MoveTo(110, 110);
  MoveTo(115, 112);  // not pressed yet
  Down();
  TakeWindowEvents();
  MoveTo(120, 109);
  MoveTo(150, 139);
  MoveTo(200, 139);  // out: nothing
  MoveTo(150, 130);  // back over while still pressed
  // Each pair is the step from the previous position: 115 to 120 is 5 and 112 to 109 is -3. The 50
  // moved on the way out is never raised, but the return from (200, 139) to (150, 130) gives -50
  // and -9, so the drags do not add up to the whole movement.
  EXPECT_EQ(TakeWindowEvents(), (Events{DraggedX(5, 5), DraggedY(5, -3), DraggedX(5, 30), DraggedY(5, 30),
                                        DraggedX(5, -50), DraggedY(5, -9)}));
  Up();
  MoveTo(160, 120);
  EXPECT_EQ(TakeWindowEvents(), Events{Clicked(5)});
}

TEST_F(ButtonTest, AnInvisibleWindowIgnoresEveryEvent) {
  gui->SetWindowVisible(5, false);
  ClickAt(110, 110);
  EXPECT_EQ(button->mouseOver + button->pressed + button->focused, 0);
  gui->SetWindowVisible(5, true);
  MoveTo(120, 120);
  Down();
  gui->SetWindowVisible(5, false);
  Up();
  EXPECT_EQ(button->pressed, 1);  // the release was not seen
  EXPECT_EQ(TakeWindowEvents(), Events{});
}

TEST_F(ButtonTest, AButtonTakesFocusButNoText) {
  ClickAt(110, 110);
  EXPECT_EQ(button->focused, 1);
  TakeWindowEvents();
  Key(keys::A);
  EXPECT_STREQ(button->text, "");
  EXPECT_EQ(TakeWindowEvents(), Events{});
}

// An edit box at (200, 300), 200 x 30, in slot 2, and a button elsewhere in slot 8.
class EditBoxTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    box = Make(2, kEditBox, 200, 300, 200, 30);
    Make(8, kButton, 0, 0, 50, 50);
  }
  void Type(const std::vector<unsigned>& keyCodes) {
    for (unsigned k : keyCodes) Key(k);
  }
  CGUIWindow* box = nullptr;
};

TEST_F(EditBoxTest, FocusComesWithAPressInsideAndGoesWithAnyOtherPress) {
  Type({keys::A});
  EXPECT_STREQ(box->text, "");  // not focused
  // The cases run in order, each starting from the focus the one before left. (399, 329) is the
  // last pixel inside, as 200 + 200 = 400 and 300 + 30 = 330 are outside; (10, 10) falls on the
  // button in slot 8, which must have lost its own focus after the final press.
  struct Case {
    int x, y, button;
    bool focused;
  } const cases[] = {{210, 310, 0, true}, {210, 310, 1, false}, {210, 310, 0, true},
                     {10, 10, 0, false},  {399, 329, 0, true},  {500, 500, 2, false}};
  for (const Case& c : cases) {
    MoveTo(c.x, c.y);
    Down(c.button);
    Up(c.button);
    EXPECT_EQ(box->focused, c.focused) << c.x << "," << c.y << " button " << c.button;
  }
  EXPECT_EQ(gui->windows[8]->focused, 0);
}

TEST_F(EditBoxTest, TypedKeysAppendTheirTextAndEachRaisesTextChanged) {
  ClickAt(210, 310);
  TakeWindowEvents();
  Type({keys::H, keys::I, keys::Space});
  HoldShift(true);
  Type({keys::Digit2, keys::A});
  HoldShift(false);
  Type({keys::Tab, keys::Return, keys::Escape});
  EXPECT_STREQ(box->text, "hi @A   ");
  // Six of the eight keys add text: h, i, space, @, A and Tab, which adds three spaces but raises
  // one event. Return and Escape add nothing and raise nothing.
  EXPECT_EQ(TakeWindowEvents(), Events(6, TextChanged(2)));
}

TEST_F(EditBoxTest, BackspaceTakesTheLastCharacterAndRaisesNothing) {
  ClickAt(210, 310);
  TakeWindowEvents();
  Key(keys::Backspace);
  EXPECT_STREQ(box->text, "");
  gui->SetWindowText(2, "abc");
  Key(keys::Backspace);
  EXPECT_STREQ(box->text, "ab");
  EXPECT_EQ(TakeWindowEvents(), Events{});
}

TEST_F(EditBoxTest, DigitsOnlyTakesTheNumberRowShiftedOrNot) {
  box->digitsOnly = 1;
  ClickAt(210, 310);
  TakeWindowEvents();
  Type({keys::Digit1, keys::A, keys::Numpad7, keys::Digit0, keys::Minus});
  HoldShift(true);
  Type({keys::Digit1, keys::Q});
  HoldShift(false);
  // The filter goes by key, not by character: Digit1 and Digit0 pass, Numpad7 does not although it
  // is a digit, and shifted Digit1 passes as an exclamation mark.
  EXPECT_STREQ(box->text, "10!");
  EXPECT_EQ(TakeWindowEvents(), Events(3, TextChanged(2)));
}

TEST_F(EditBoxTest, TypingIntoAFullTextAddsWhatFitsAndNoMore) {
  ClickAt(210, 310);
  gui->SetWindowText(2, std::string(257, 'x').c_str());
  TakeWindowEvents();
  Key(keys::Tab);  // three spaces, two fit
  // 257 + 2 = 259 characters is the full length, so the third space is cut, yet the key still
  // raises one TextChanged. The A after it adds nothing and raises nothing.
  EXPECT_EQ(std::string(box->text), std::string(257, 'x') + "  ");
  Key(keys::A);
  EXPECT_EQ(std::string(box->text), std::string(257, 'x') + "  ");
  EXPECT_EQ(TakeWindowEvents(), Events{TextChanged(2)});
  Key(keys::Backspace);
  Key(keys::B);
  EXPECT_EQ(std::string(box->text), std::string(257, 'x') + " b");
}

TEST_F(EditBoxTest, AWindowInTwoSlotsRaisesForEach) {
  gui->windows[20] = box;  // the game's own doing
  ClickAt(210, 310);
  EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(2), Clicked(20)}));
  // The slot is emptied before TearDown, whose DeleteAllWindows would otherwise meet the same
  // window twice.
  gui->windows[20] = nullptr;
}

// The manager hands a window only the types windows react to. Every other type must
// leave a window untouched in a state where each reacting type would change it: the
// edit box is pressed, focused and under a cursor that has since moved away.
TEST_F(EditBoxTest, OnlyTheTypesWindowsReactToChangeAWindow) {
  using Snapshot = std::tuple<int, int, int, int, std::string, int, int, int, int, int, int, int, int>;
  // Copies the fields by value, the text into a std::string, so a snapshot does not change with
  // the window later.
  auto snapshot = [](const CGUIWindow* w) {
    return Snapshot{w->x,       w->y,         w->width,   w->height,  w->text,  w->kind,          w->visible,
                    w->mouseOver, w->pressed, w->focused, w->digitsOnly, w->normalTexture, w->pressedTexture};
  };
  // Can be called repeatedly: the fixture's own cursor stays at (210, 310), so a later MoveTo
  // sends zero movement, but it rewrites the input system's cursor and sends both events, which
  // puts mouseOver back.
  auto arm = [&] {
    gui->SetWindowText(2, "ab");
    MoveTo(210, 310);
    Down();
    root->inputSystem->cursorX = root->inputSystem->cursorY = 0;  // the next movement leaves the box
    TakeWindowEvents();
  };
  // Each argument is picked to leave a mark on the armed box: A is appended, a press of button 1
  // removes the focus, the release clears pressed, and either movement clears mouseOver because
  // the cursor is already at (0, 0).
  struct Reacting {
    int type, a;
  } const reacting[] = {{Vorn2DEngine::KeyDown, static_cast<int>(keys::A)},
                        {Vorn2DEngine::MouseDown, 1},
                        {Vorn2DEngine::MouseUp, 0},
                        {Vorn2DEngine::MouseMoveX, -200},
                        {Vorn2DEngine::MouseMoveY, -300}};
  for (const Reacting& r : reacting) {
    ASSERT_TRUE(Vorn2DEngine::internal::WindowsReactTo(r.type));
    arm();
    const Snapshot before = snapshot(box);
    // The window is called directly, so the manager's own choice of types cannot hide a change.
    box->HandleEvent(r.type, r.a, 0);
    EXPECT_NE(snapshot(box), before) << "type " << r.type << " changed nothing in the armed box";
  }
  std::vector<int> others = {INT_MIN, -1, 0, 1000, INT_MAX};
  for (int type = 2; type <= 64; ++type) others.push_back(type);
  for (int type : others) {
    if (Vorn2DEngine::internal::WindowsReactTo(type)) continue;
    arm();
    const Snapshot before = snapshot(box), buttonBefore = snapshot(gui->windows[8]);
    for (int a : {0, 1, static_cast<int>(keys::A), -200}) {
      box->HandleEvent(type, a, 5);
      gui->windows[8]->HandleEvent(type, a, 5);
    }
    EXPECT_EQ(snapshot(box), before) << "type " << type;
    EXPECT_EQ(snapshot(gui->windows[8]), buttonBefore) << "type " << type;
    EXPECT_EQ(TakeWindowEvents(), Events{}) << "type " << type;
  }
}

}  // namespace
}  // namespace vorn_test
