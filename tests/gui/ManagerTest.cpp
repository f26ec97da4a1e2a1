// The window table: slots, defaults, the setters and the text limit.
#include <cstring>
#include <string>

#include "GuiFixture.h"

namespace vorn_test {
namespace {

// Calls into the manager by slot number are checked twice here: by their return value and by what
// they leave in the public windows table, which the tests read directly. The tests build on a
// table that starts empty, fill a few slots, and then try the values just inside and just outside
// its range. Output variables start with a value the call would not give, so an output left
// unwritten shows up as a failure.
TEST_F(GuiTest, CreateWindowTakesFreeSlotsInsideTheTable) {
  struct Case {
    int slot, kind;
    bool created;
  } const cases[] = {{0, kButton, true}, {511, kPicture, true}, {0, kLabel, false},
                     {512, kButton, false}, {-1, kButton, false}, {7, 7, true}};
  // The order of the cases matters: slot 0 is refused for the label because the button already
  // holds it. Slots -1 and 512 lie one step outside the table. Kind 7 is accepted, so the kind is
  // not checked against the known ones.
  for (const Case& c : cases) EXPECT_EQ(gui->CreateWindow(c.slot, c.kind), c.created) << c.slot;

  int count = -1;
  EXPECT_TRUE(gui->GetWindowCount(&count));
  // Slots 0, 511 and 7 were filled; the three refused calls added nothing.
  EXPECT_EQ(count, 3);
  EXPECT_EQ(gui->windows[0]->kind, kButton);  // the occupied slot kept its window
  const CGUIWindow& w = *gui->windows[511];
  EXPECT_EQ(w.index, 511);
  EXPECT_EQ(w.kind, kPicture);
  EXPECT_EQ(std::make_pair(w.x, w.y), std::make_pair(0, 0));
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(0, 0));
  EXPECT_STREQ(w.text, "");
  EXPECT_EQ(w.visible, 1);
  EXPECT_EQ(w.mouseOver + w.pressed + w.focused + w.digitsOnly, 0);
  EXPECT_EQ(std::make_pair(w.normalTexture, w.pressedTexture), std::make_pair(-1, -1));
}

TEST_F(GuiTest, DeletingEmptiesTheSlot) {
  ASSERT_TRUE(gui->CreateWindow(4, kButton));
  ASSERT_TRUE(gui->CreateWindow(9, kButton));
  // Slot 5 is inside the table but empty, 512 is outside it; both are refused the same way.
  EXPECT_FALSE(gui->DeleteWindow(5));
  EXPECT_FALSE(gui->DeleteWindow(512));
  EXPECT_TRUE(gui->DeleteWindow(4));
  EXPECT_FALSE(gui->IsWindowValid(4));
  EXPECT_EQ(gui->windows[4], nullptr);
  EXPECT_FALSE(gui->DeleteWindow(4));
  EXPECT_TRUE(gui->IsWindowValid(9));
  EXPECT_TRUE(gui->DeleteAllWindows());
  int count = -1;
  gui->GetWindowCount(&count);
  EXPECT_EQ(count, 0);
  EXPECT_FALSE(gui->IsWindowValid(9));
}

TEST_F(GuiTest, SettersChangeTheirFieldsAndRefuseInvalidSlots) {
  ASSERT_TRUE(gui->CreateWindow(2, kEditBox));
  char out[260];
  // Slot 3 is inside the table but empty, while -1 and 512 lie just beyond its two ends.
  for (int slot : {3, -1, 512}) {
    EXPECT_FALSE(gui->SetWindowText(slot, "x"));
    EXPECT_FALSE(gui->GetWindowText(slot, out));
    EXPECT_FALSE(gui->SetWindowPosition(slot, 1, 2));
    EXPECT_FALSE(gui->SetWindowSize(slot, 1, 2));
    EXPECT_FALSE(gui->MoveWindow(slot, 1, 2));
    EXPECT_FALSE(gui->SetWindowTextures(slot, 1, 2));
    EXPECT_FALSE(gui->SetWindowVisible(slot, false));
    EXPECT_FALSE(gui->DrawWindow(slot));
  }
  // This reference stays in use across the setters, which works because they change the window in
  // place and do not put a new one in the slot.
  const CGUIWindow& w = *gui->windows[2];
  EXPECT_TRUE(gui->SetWindowPosition(2, 10, 20));
  EXPECT_TRUE(gui->MoveWindow(2, -15, 5));
  // The move is added to the position: 10 - 15 = -5 and 20 + 5 = 25. A negative coordinate is kept
  // as it is.
  EXPECT_EQ(std::make_pair(w.x, w.y), std::make_pair(-5, 25));
  EXPECT_TRUE(gui->SetWindowSize(2, 30, 40));
  EXPECT_EQ(std::make_pair(w.width, w.height), std::make_pair(30, 40));
  EXPECT_TRUE(gui->SetWindowTextures(2, 6, 8));
  EXPECT_EQ(std::make_pair(w.normalTexture, w.pressedTexture), std::make_pair(6, 8));
  EXPECT_TRUE(gui->SetWindowVisible(2, false));
  EXPECT_EQ(w.visible, 0);
  EXPECT_TRUE(gui->SetWindowVisible(2, true));
  EXPECT_EQ(w.visible, 1);
  EXPECT_TRUE(gui->SetWindowText(2, "hello"));
  EXPECT_TRUE(gui->GetWindowText(2, out));
  EXPECT_STREQ(out, "hello");
}

TEST_F(GuiTest, MovingStopsAtTheEndsOfTheIntRange) {
  ASSERT_TRUE(gui->CreateWindow(0, kButton));
  ASSERT_TRUE(gui->SetWindowPosition(0, 2147483000, -2147483000));
  // 2147483000 + 1000 would pass the largest int by 353, and y would pass the smallest in the same
  // way, so both must stop at the limit and not wrap round.
  EXPECT_TRUE(gui->MoveWindow(0, 1000, -1000));
  EXPECT_EQ(gui->windows[0]->x, 2147483647);
  EXPECT_EQ(gui->windows[0]->y, -2147483647 - 1);
}

TEST_F(GuiTest, TextLongerThan259CharactersIsCut) {
  ASSERT_TRUE(gui->CreateWindow(0, kLabel));
  const std::string longText(400, 'q');
  EXPECT_TRUE(gui->SetWindowText(0, longText.c_str()));
  char out[300];
  // The filler makes untouched bytes visible: 259 characters take indexes 0 to 258, the terminator
  // takes 259, and index 260 must still hold 'z'.
  std::memset(out, 'z', sizeof out);
  EXPECT_TRUE(gui->GetWindowText(0, out));
  EXPECT_EQ(std::string(out), std::string(259, 'q'));
  EXPECT_EQ(out[260], 'z');  // nothing written past the terminator
  // A null text is accepted and empties the window's text.
  EXPECT_TRUE(gui->SetWindowText(0, nullptr));
  EXPECT_STREQ(gui->windows[0]->text, "");
}

}  // namespace
}  // namespace vorn_test
