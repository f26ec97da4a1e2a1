// Handlers of the GUI's events change the windows while the event is being handled:
// nothing deleted is touched again and the manager's pass stays sound (checked by the
// sanitizer build, which reports any use of freed memory).
#include "GuiFixture.h"

namespace vorn_test {
namespace {

using Vorn2DEngine::MouseDown;
using Vorn2DEngine::MouseUp;
using Vorn2DEngine::WindowClicked;
using Vorn2DEngine::WindowTextChanged;

// Buttons over the same spot in slots 1, 3 and 6, so that one click reaches three.
class DialogTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    for (int slot : {1, 3, 6}) Make(slot, kButton, 0, 0, 100, 100);
    MoveTo(50, 50);
    Down();
    RecordedEvents().clear();
  }
  int Count() {
    int n = -1;
    gui->GetWindowCount(&n);
    return n;
  }
};

TEST_F(DialogTest, AButtonDeletedByTheHandlerOfItsClick) {
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 3) gui->DeleteWindow(3);
  };
  Up();
  EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(1), Clicked(3), Clicked(6)}));
  EXPECT_FALSE(gui->IsWindowValid(3));
  EXPECT_EQ(gui->windows[1]->pressed + gui->windows[6]->pressed, 0);
}

TEST_F(DialogTest, AllWindowsDeletedByTheFirstClick) {
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked) gui->DeleteAllWindows();
  };
  Up();
  EXPECT_EQ(RecordedEvents(), (Events{Clicked(1), {MouseUp, 0, 0}}));
  EXPECT_EQ(Count(), 0);
}

TEST_F(DialogTest, AWindowCreatedDuringTheEventFirstSeesTheNext) {
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 1) {
      Make(2, kButton, 0, 0, 100, 100);  // over the cursor, in a slot the pass has still to reach
      gui->windows[2]->pressed = 1;
      gui->windows[2]->mouseOver = 1;
    }
  };
  Up();
  EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(1), Clicked(3), Clicked(6)}));
  ASSERT_TRUE(gui->IsWindowValid(2));
  EXPECT_EQ(gui->windows[2]->pressed, 1);  // the release came before it
  Handler() = nullptr;
  Up();
  EXPECT_EQ(TakeWindowEvents(), Events{Clicked(2)});
}

TEST_F(DialogTest, ASlotRefilledDuringTheEventIsNotReached) {
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 1) {
      gui->DeleteWindow(6);
      Make(6, kButton, 0, 0, 100, 100);
      gui->windows[6]->pressed = 1;
      gui->windows[6]->mouseOver = 1;
    }
  };
  Up();
  EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(1), Clicked(3)}));
  EXPECT_EQ(gui->windows[6]->pressed, 1);
}

// The table is the game's too: a window it takes out of its slot during the pass, without
// deleting it, is not reached from that slot; moved to another, it first sees the next event.
TEST_F(DialogTest, AWindowTakenOutOfItsSlotDuringTheEventIsNotReached) {
  struct Case {
    const char* what;
    int movedTo;  // the slot the window of slot 3 goes to; -1: none
    Events next;  // what the next press and release raise
  };
  const Case cases[] = {
      {"taken out of the table", -1, Events{Clicked(1), Clicked(6)}},
      {"moved to a free slot", 5, Events{Clicked(1), Clicked(5), Clicked(6)}},
  };
  CGUIWindow* moved = gui->windows[3];
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Handler() = [&](const Event& e) {
      if (e.type == WindowClicked && e.a == 1) {
        gui->windows[3] = nullptr;
        if (c.movedTo >= 0) gui->windows[c.movedTo] = moved;
      }
    };
    Up();
    EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(1), Clicked(6)}));
    EXPECT_EQ(moved->pressed, 1);  // it did not see the release
    Handler() = nullptr;
    Down();
    Up();
    EXPECT_EQ(TakeWindowEvents(), c.next);
    // Back into its own slot, and pressed again, for the next case.
    if (c.movedTo >= 0) gui->windows[c.movedTo] = nullptr;
    gui->windows[3] = moved;
    Down();
  }
}

TEST_F(DialogTest, AWindowInTwoSlotsDeletedAfterItsFirstClick) {
  CGUIWindow* shared = gui->windows[3];
  gui->windows[4] = shared;
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 3) {
      gui->windows[4] = nullptr;
      gui->DeleteWindow(3);
    }
  };
  Up();
  EXPECT_EQ(TakeWindowEvents(), (Events{Clicked(1), Clicked(3), Clicked(6)}));
}

TEST_F(DialogTest, TheGuiShutDownByTheHandlerOfAClick) {
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked) {
      root->guiManager->DeleteAllWindows();
      root->Shutdown();
    }
  };
  Up();
  EXPECT_EQ(RecordedEvents(), (Events{Clicked(1), {MouseUp, 0, 0}}));
  EXPECT_EQ(root->guiManager, nullptr);
}

TEST_F(DialogTest, AWindowReplacedByALoadedFileDuringItsClick) {
  ASSERT_TRUE(gui->SaveWindows("dialog.win"));
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 1) gui->LoadWindows("dialog.win");  // every slot replaced
  };
  Up();
  EXPECT_EQ(TakeWindowEvents(), Events{Clicked(1)});
  EXPECT_EQ(Count(), 3);
  EXPECT_EQ(gui->windows[3]->pressed, 1);  // as it was saved: the loaded windows did not see the release
}

TEST_F(GuiTest, AnEditBoxDeletedByTheHandlerOfItsText) {
  Make(0, kEditBox, 0, 0, 100, 100);
  Make(1, kEditBox, 0, 0, 100, 100);
  ClickAt(10, 10);
  Handler() = [&](const Event& e) {
    if (e.type == WindowTextChanged) gui->DeleteWindow(e.a);
  };
  RecordedEvents().clear();
  Key(keys::A);
  EXPECT_EQ(TakeWindowEvents(), (Events{TextChanged(0), TextChanged(1)}));
  EXPECT_FALSE(gui->IsWindowValid(0) || gui->IsWindowValid(1));
}

TEST_F(GuiTest, AButtonDeletedByTheHandlerOfItsDrag) {
  Make(0, kButton, 0, 0, 100, 100);
  MoveTo(10, 10);
  Down();
  Handler() = [&](const Event& e) {
    if (e.type == Vorn2DEngine::WindowDraggedX) gui->DeleteWindow(0);
  };
  RecordedEvents().clear();
  MoveTo(20, 20);
  EXPECT_EQ(TakeWindowEvents(), Events{DraggedX(0, 10)});
}

TEST_F(GuiTest, AnEventRaisedByAHandlerIsDispatchedCompletelyFirst) {
  Make(0, kButton, 0, 0, 100, 100);
  Make(9, kButton, 0, 0, 100, 100);
  MoveTo(10, 10);
  Down();
  bool raised = false;
  Handler() = [&](const Event& e) {
    if (e.type == WindowClicked && e.a == 0 && !raised) {
      raised = true;
      root->HandleEvent(MouseDown, 1, 0);  // takes the focus from both, nested
    }
  };
  RecordedEvents().clear();
  Up();
  EXPECT_EQ(RecordedEvents(), (Events{Clicked(0), {MouseDown, 1, 0}, Clicked(9), {MouseUp, 0, 0}}));
  EXPECT_EQ(gui->windows[0]->focused + gui->windows[9]->focused, 0);
}

}  // namespace
}  // namespace vorn_test
