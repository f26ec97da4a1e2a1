// The window file: its bytes, the reload, and damaged files.
#include <cstdint>
#include <cstring>
#include <string>

#include "GuiFixture.h"

namespace vorn_test {
namespace {

// Saved files are compared with the expected bytes at fixed offsets, and files assembled by hand
// are loaded, so the writer and the reader are each held to the layout and not merely to each
// other. The small helpers turn ints into four bytes, lowest byte first, and back, and build whole
// records from them. The fixture fills slots 10 and 3 before each test, so a test either counts
// those two windows in or deletes them first. Loading adds to the table that is there, which is
// why that starting state matters.
int32_t IntAt(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + i])) << (8 * i);
  return static_cast<int32_t>(v);
}

// Shifting the unsigned value gives negative numbers their two's complement bytes: -3 becomes FD
// FF FF FF.
std::string Int(int32_t value) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>(static_cast<uint32_t>(value) >> (8 * i));
  return s;
}

// A record as the format lays it out, with a text of exactly 260 bytes.
std::string Record(int slot, int kind, const std::string& text260, int x = 0) {
  // Seven ints take 28 bytes, the text ends at 288, the kind at 292, the five flags at 297, three
  // filler bytes at 300 and the two textures at 308. The slot is written at offsets 0 and 8. The
  // flags need an explicit length because a plain literal would stop at its first zero byte; the
  // filler is non-zero, so a reader that took it into a field would show.
  std::string r = Int(slot) + Int(0x5EED) + Int(slot) + Int(x) + Int(0) + Int(10) + Int(10) + text260 +
                  Int(kind) + std::string("\1\0\0\0\0", 5) + "\xAA\xBB\xCC" + Int(-1) + Int(-1);
  EXPECT_EQ(r.size(), 308u);
  return r;
}
// The text may have at most 260 characters. With more, the unsigned subtraction wraps round and
// the string constructor throws.
std::string Text(const std::string& s) { return s + std::string(260 - s.size(), '\0'); }

class WindowFileTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    // Slot 10 is filled before slot 3, so a file written in order of creation would differ from
    // one in slot order.
    CGUIWindow* edit = Make(10, kEditBox, -5, 7, 200, 30);
    gui->SetWindowText(10, "Name");
    gui->SetWindowTextures(10, 12, -1);
    // Focus and the digits flag are set on the window itself, without sending any event.
    edit->focused = 1;
    edit->digitsOnly = 1;
    CGUIWindow* button = Make(3, kButton, 100, 200, 80, 40);
    gui->SetWindowText(3, "OK");
    gui->SetWindowTextures(3, 4, 5);
    gui->SetWindowVisible(3, false);
    button->mouseOver = 1;
    button->pressed = 1;
  }
  int Count() {
    // Starting from -1 keeps a count that was not written apart from an empty table.
    int n = -1;
    gui->GetWindowCount(&n);
    return n;
  }
};

TEST_F(WindowFileTest, TwoWindowsAreACountAndTwoRecordsInSlotOrder) {
  // The button's flag bytes each hold a value of their own, so that each one's offset shows.
  CGUIWindow& button = *gui->windows[3];
  button.mouseOver = 2;
  button.pressed = 3;
  button.focused = 4;
  button.digitsOnly = 5;
  ASSERT_TRUE(gui->SaveWindows("two.win"));
  const std::string f = ReadFile("two.win");
  ASSERT_EQ(f.size(), 4u + 2 * 308);
  EXPECT_EQ(IntAt(f, 0), 2);
  // The first record starts right after the four-byte count, the second 308 bytes later.
  const size_t r3 = 4, r10 = 4 + 308;
  struct Field {
    size_t at;
    // Both columns use the same offset inside their record. At 288, for example, the button's kind
    // is 0 and the edit box's is 1.
    int32_t slot3, slot10;
  } const fields[] = {{0, 3, 10},   {8, 3, 10},      {12, 100, -5},   {16, 200, 7},  {20, 80, 200},
                      {24, 40, 30}, {288, 0, 1},     {300, 4, 12},    {304, 5, -1}};
  for (const Field& field : fields) {
    EXPECT_EQ(IntAt(f, r3 + field.at), field.slot3) << field.at;
    EXPECT_EQ(IntAt(f, r10 + field.at), field.slot10) << field.at;
  }
  // The terminator is compared too, so the length passed is one more than that of the visible
  // text.
  EXPECT_EQ(f.substr(r3 + 28, 3), std::string("OK\0", 3));
  EXPECT_EQ(f.substr(r10 + 28, 5), std::string("Name\0", 5));
  EXPECT_EQ(f.substr(r3 + 292, 5), std::string("\0\2\3\4\5", 5));  // visible, over, pressed, focused, digits
  EXPECT_EQ(f.substr(r10 + 292, 5), std::string("\1\0\0\1\1", 5));
}

TEST_F(WindowFileTest, ReloadingRecreatesEveryField) {
  ASSERT_TRUE(gui->SaveWindows("two.win"));
  // Copies are needed because the next line deletes the originals; pointers to them would be left
  // dangling.
  CGUIWindow saved3 = *gui->windows[3], saved10 = *gui->windows[10];
  gui->DeleteAllWindows();
  ASSERT_TRUE(gui->LoadWindows("two.win"));
  EXPECT_EQ(Count(), 2);
  for (auto [slot, saved] : {std::make_pair(3, &saved3), std::make_pair(10, &saved10)}) {
    const CGUIWindow& w = *gui->windows[slot];
    EXPECT_EQ(w.index, saved->index);
    EXPECT_EQ(std::make_tuple(w.x, w.y, w.width, w.height),
              std::make_tuple(saved->x, saved->y, saved->width, saved->height));
    EXPECT_STREQ(w.text, saved->text);
    EXPECT_EQ(w.kind, saved->kind);
    EXPECT_EQ(std::make_tuple(w.visible, w.mouseOver, w.pressed, w.focused, w.digitsOnly),
              std::make_tuple(saved->visible, saved->mouseOver, saved->pressed, saved->focused,
                              saved->digitsOnly));
    EXPECT_EQ(std::make_pair(w.normalTexture, w.pressedTexture),
              std::make_pair(saved->normalTexture, saved->pressedTexture));
  }
}

TEST_F(WindowFileTest, LoadingAddsToTheWindowsThereAndReplacesAnOccupiedSlot) {
  ASSERT_TRUE(WriteFile("one.win", Int(1) + Record(10, kLabel, Text("loaded"))));
  gui->CreateWindow(0, kPicture);
  ASSERT_TRUE(gui->LoadWindows("one.win"));
  // Slot 0 was added by the test, slot 3 came from the fixture and slot 10 was replaced, not added
  // to, so three windows remain.
  EXPECT_EQ(Count(), 3);
  EXPECT_STREQ(gui->windows[10]->text, "loaded");
  EXPECT_EQ(gui->windows[10]->kind, kLabel);
  EXPECT_STREQ(gui->windows[3]->text, "OK");
  EXPECT_TRUE(gui->IsWindowValid(0));
}

TEST_F(WindowFileTest, AMissingFileChangesNothingAndAnUncreatableOneFails) {
  EXPECT_FALSE(gui->LoadWindows("missing.win"));
  EXPECT_FALSE(gui->LoadWindows(nullptr));
  // A FIFO is not waited on, however good the windows it would give.
  vorn_test::FifoFile fifo("fifo.win", Int(1) + Record(10, kLabel, Text("loaded")));
  EXPECT_FALSE(gui->LoadWindows("fifo.win"));
  EXPECT_EQ(Count(), 2);
  EXPECT_STREQ(gui->windows[3]->text, "OK");
  // The directory does not exist, so the file cannot be created and saving reports it.
  EXPECT_FALSE(gui->SaveWindows("no-such-dir/x.win"));
}

TEST_F(WindowFileTest, AnEmptyTableSavesTheCountAlone) {
  gui->DeleteAllWindows();
  ASSERT_TRUE(gui->SaveWindows("empty.win"));
  EXPECT_EQ(ReadFile("empty.win"), Int(0));
}

TEST_F(WindowFileTest, DamagedFilesLoadWhatCanBePlaced) {
  const std::string ok1 = Record(1, kButton, Text("one")), ok2 = Record(2, kButton, Text("two"));
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int> slots;  // the windows there afterwards
  } const cases[] = {
      {"empty file", "", {}},
      {"count cut short", Int(1).substr(0, 2), {}},
      {"negative count", Int(-3) + ok1, {}},
      {"count larger than the records", Int(2000000000) + ok1 + ok2, {1, 2}},
      {"file ends inside a record", Int(2) + ok1 + ok2.substr(0, 200), {1}},
      {"slots outside the table skipped", Int(4) + Record(512, 0, Text("a")) + Record(-1, 0, Text("b")) +
                                               Record(INT32_MIN, 0, Text("c")) + ok2,
       {2}},
      {"fewer records than counted", Int(3) + ok2, {2}},
  };
  for (const Case& c : cases) {
    // Loading keeps windows already in the table, so it is emptied before each case; otherwise the
    // fixture's slots and those of the previous case would appear in the result.
    gui->DeleteAllWindows();
    ASSERT_TRUE(WriteFile("damaged.win", c.bytes));
    // A damaged file still counts as loaded, even an empty one; a missing file, in contrast,
    // returns false. The count is only an upper bound: with 2000000000 announced and two records
    // present, two windows appear. A record cut after 200 of its 308 bytes is dropped whole, and
    // one with a slot outside the table is skipped without ending the load.
    EXPECT_TRUE(gui->LoadWindows("damaged.win")) << c.name;
    std::vector<int> slots;
    for (int s = 0; s < CGUIManager::kWindowSlots; ++s)
      if (gui->windows[s]) slots.push_back(s);
    EXPECT_EQ(slots, c.slots) << c.name;
  }
}

TEST_F(WindowFileTest, AnUnterminatedTextIsCutAt259Characters) {
  ASSERT_TRUE(WriteFile("long.win", Int(1) + Record(7, kEditBox, std::string(260, 'w'))));
  ASSERT_TRUE(gui->LoadWindows("long.win"));
  // All 260 bytes are 'w', so the last one has to give way to the terminator.
  EXPECT_EQ(std::string(gui->windows[7]->text), std::string(259, 'w'));
  // and it still types, draws and saves within its buffer
  gui->windows[7]->focused = 1;
  // The text is already full, so the typed character finds no room; the saved record below must
  // still hold the same 259 characters.
  Key(keys::A);
  EXPECT_TRUE(gui->DrawWindow(7));
  ASSERT_TRUE(gui->SaveWindows("long2.win"));
  // slots 3, 7, 10: the second record
  EXPECT_EQ(ReadFile("long2.win").substr(4 + 308 + 28, 260), std::string(259, 'w') + '\0');
}

}  // namespace
}  // namespace vorn_test
