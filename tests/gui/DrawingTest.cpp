// What each kind of window draws on the back buffer, read back pixel by pixel. The
// text parts are compared with the graphic system's own text drawing at the places the
// window must use.
#include <string>
#include <vector>

#include "GuiFixture.h"
#include "fixtures/Bitmaps.h"
#include "render/Display.h"

namespace vorn_test {
namespace {

constexpr uint32_t kWhite = 0x00FFFFFF, kRed = 0x00FF0000, kBlue = 0x000000FF;

class GuiDrawingTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    gs = root->graphicSystem;
    ASSERT_NE(gs->backBuffer, nullptr);
    LoadPlain(1, kRed);
    LoadPlain(2, kBlue);
    gs->Clear(kWhite, -1);
  }
  void LoadPlain(int slot, uint32_t colour) {
    char name[260];
    std::snprintf(name, sizeof name, "plain%d.bmp", slot);
    ASSERT_TRUE(WriteBmp(name, MakePicture(4, 4, [&](int, int) { return colour; })));
    ASSERT_TRUE(gs->LoadTexture(slot, name, 4, 4));
  }
  std::vector<uint32_t> Pixels() const {
    const platform::Surface* s = gs->backBuffer;
    std::vector<uint32_t> out;
    for (int y = 0; y < s->Height(); ++y)
      for (int x = 0; x < s->Width(); ++x) out.push_back(s->PixelAt(x, y));
    return out;
  }
  uint32_t At(int x, int y) const { return gs->backBuffer->PixelAt(x, y); }
  // The back buffer drawn by the window, then cleared.
  std::vector<uint32_t> Drawn(int slot) {
    EXPECT_TRUE(gui->DrawWindow(slot));
    return TakePixels();
  }
  std::vector<uint32_t> TakePixels() {
    std::vector<uint32_t> p = Pixels();
    gs->Clear(kWhite, -1);
    return p;
  }
  std::vector<uint32_t> Blank() { return TakePixels(); }
  // The same text drawn directly, not centred, at (x, y).
  std::vector<uint32_t> TextAt(const std::string& text, int x, int y) {
    gs->DrawText(text.c_str(), x, y, 0, false, -1);
    return TakePixels();
  }
  // The same text drawn directly as one line centred in the box.
  std::vector<uint32_t> TextInBox(const std::string& text, int x, int y, int w, int h) {
    gs->DrawTextInBox(text.c_str(), x, y, w, h, 0, -1);
    return TakePixels();
  }

  Vorn2DEngine::CGraphicSystem* gs = nullptr;
};

TEST_F(GuiDrawingTest, AButtonShowsItsPressedTextureOnlyWhilePressedUnderTheCursor) {
  CGUIWindow* b = Make(0, kButton, 100, 100, 80, 40);
  gui->SetWindowTextures(0, 1, 2);
  struct Case {
    int pressed, mouseOver;
    uint32_t colour;
  } const cases[] = {{0, 0, kRed}, {1, 0, kRed}, {0, 1, kRed}, {1, 1, kBlue}};
  for (const Case& c : cases) {
    b->pressed = c.pressed, b->mouseOver = c.mouseOver;
    ASSERT_TRUE(gui->DrawWindow(0));
    EXPECT_EQ(At(100, 100), c.colour);
    EXPECT_EQ(At(179, 139), c.colour);  // stretched over the whole rectangle
    EXPECT_EQ(At(180, 120), kWhite);
    EXPECT_EQ(At(120, 140), kWhite);
    gs->Clear(kWhite, -1);
  }
}

TEST_F(GuiDrawingTest, ButtonAndLabelTextIsCentredInTheBox) {
  for (int kind : {kButton, kLabel}) {
    Make(3, kind, 100, 200, 81, 30);
    gui->SetWindowText(3, "Start");
    const std::vector<uint32_t> text = TextInBox("Start", 100, 200, 81, 30);
    ASSERT_NE(text, Blank());
    EXPECT_EQ(Drawn(3), text) << kind;
    gui->DeleteWindow(3);
  }
}

TEST_F(GuiDrawingTest, TheCaretFollowsTheTextOnlyWhenFocused) {
  CGUIWindow* box = Make(4, kEditBox, 100, 200, 320, 64);  // text at 1/32 inside: (110, 202)
  gui->SetWindowText(4, "ab");
  const std::vector<uint32_t> plain = TextAt("ab", 110, 202);
  ASSERT_NE(plain, Blank());
  EXPECT_EQ(Drawn(4), plain);
  box->focused = 1;
  const std::vector<uint32_t> withCaret = TextAt("ab|", 110, 202);
  EXPECT_NE(withCaret, plain);
  EXPECT_EQ(Drawn(4), withCaret);

  // The caret's own column: ink right of where the text alone ends.
  gui->DrawWindow(4);
  int caretInk = 0;
  int textRight = 0;
  for (int x = 0; x < 800; ++x)
    for (int y = 202; y < 240; ++y) {
      if (plain[y * 800 + x] != kWhite) textRight = std::max(textRight, x);
    }
  for (int x = textRight + 2; x < 420; ++x)
    for (int y = 202; y < 240; ++y) caretInk += At(x, y) != kWhite;
  EXPECT_GT(caretInk, 5);
}

TEST_F(GuiDrawingTest, AnEditBoxDrawsItsTextureUnderTheText) {
  Make(4, kEditBox, 100, 200, 320, 64);
  gui->SetWindowTextures(4, 2, 1);
  gui->SetWindowText(4, "ab");
  gui->windows[4]->pressed = gui->windows[4]->mouseOver = 1;  // no pressed look for an edit box
  ASSERT_TRUE(gui->DrawWindow(4));
  EXPECT_EQ(At(100, 200), kBlue);
  EXPECT_EQ(At(419, 263), kBlue);
  EXPECT_EQ(At(420, 263), kWhite);
}

TEST_F(GuiDrawingTest, AFocusedTextTooLongForTheCaretShowsItsEnd) {
  CGUIWindow* box = Make(4, kEditBox, 0, 0, 64, 64);
  std::string text;
  for (int i = 0; i < 259; ++i) text += static_cast<char>('a' + i % 26);
  gui->SetWindowText(4, text.c_str());
  box->focused = 1;
  EXPECT_EQ(Drawn(4), TextAt(text.substr(259 - 254) + "|", 2, 2));
  box->focused = 0;
  EXPECT_EQ(Drawn(4), TextAt(text, 2, 2));
  text.resize(254);
  gui->SetWindowText(4, text.c_str());
  box->focused = 1;
  EXPECT_EQ(Drawn(4), TextAt(text + "|", 2, 2));  // the longest text shown whole with its caret
}

TEST_F(GuiDrawingTest, TheTextOffsetTruncatesTowardZero) {
  Make(4, kEditBox, 300, 300, -40, -70);  // -40 / 32 = -1, -70 / 32 = -2
  gui->SetWindowText(4, "x");
  EXPECT_EQ(Drawn(4), TextAt("x", 299, 298));
}

TEST_F(GuiDrawingTest, PicturesInvisibleWindowsAndOtherKindsDraw) {
  const std::vector<uint32_t> blank = Blank();
  Make(1, kPicture, 10, 10, 20, 20);
  gui->SetWindowTextures(1, 1, 2);
  Make(2, kPicture, 20, 20, 20, 20);
  gui->SetWindowTextures(2, 2, 1);
  Make(3, 7, 0, 0, 800, 600);
  gui->SetWindowTextures(3, 1, 1);
  gui->SetWindowText(3, "seven");
  Make(4, kPicture, 50, 50, 20, 20);  // no texture
  EXPECT_EQ(Drawn(3), blank);
  EXPECT_EQ(Drawn(4), blank);
  gui->SetWindowVisible(1, false);
  EXPECT_EQ(Drawn(1), blank);
  gui->SetWindowVisible(1, true);

  EXPECT_TRUE(gui->DrawAll());  // higher slots over lower ones
  EXPECT_EQ(At(10, 10), kRed);
  EXPECT_EQ(At(25, 25), kBlue);
  EXPECT_EQ(At(39, 39), kBlue);
  EXPECT_EQ(At(40, 40), kWhite);
  EXPECT_EQ(At(60, 60), kWhite);
}

}  // namespace
}  // namespace vorn_test
