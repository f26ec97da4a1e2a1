// Fills, lines and text, read back pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "support/Allocations.h"
#include "GraphicsTest.h"
#include "fixtures/Bitmaps.h"
#include "render/Canvas.h"
#include "render/Text.h"
#include "video/CVideoStream.h"
#include "video/CVideoSystem.h"
#include "world/CMap.h"
#include "world/CWorldManager.h"

using namespace Vorn2DEngine;
using vorn_test::GraphicsTest;

// The rectangle is given as x, y, width and height and is half-open: 10 + 5 = 15 and 20 + 3 = 23
// are the first column and row left alone. InkBox reports its right and bottom edges the same way,
// so a box from 10 to 15 is five pixels wide.
TEST_F(GraphicsTest, FillRectExcludesItsRightAndBottomEdges) {
  Start();
  gs->Clear(0, -1);
  // The fill colour is stored as passed, as 0x00RRGGBB. DrawLine and DrawText differ: they take
  // red in the lowest byte.
  EXPECT_TRUE(gs->FillRect(10, 20, 5, 3, 0x00C0FFEE, -1));
  const auto box = InkBox(0);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 15);
  EXPECT_EQ(box.bottom, 23);
  EXPECT_EQ(Count(0xC0FFEE), 15);

  // A render surface subtracts its view offset from the coordinates it is given, so (10, 20) with
  // an offset of (10, 20) lands on the surface's own (0, 0).
  CRenderSurface* rs = MakeRenderSurface(0, 40, 40);
  rs->SetViewOffset(10, 20);
  EXPECT_TRUE(gs->FillRect(10, 20, 5, 3, 0x77, 0));
  const auto rbox = InkBox(0, 0);
  EXPECT_EQ(rbox.left, 0);
  EXPECT_EQ(rbox.top, 0);
  EXPECT_EQ(rbox.right, 5);
  EXPECT_EQ(rbox.bottom, 3);
}

TEST_F(GraphicsTest, FillsPartlyOutsideAreClippedAndEmptyOnesDrawNothing) {
  Start();
  gs->Clear(0, -1);
  // Columns and rows -5 to 4 are asked for and 0 to 4 remain, so 5 x 5 = 25 pixels. The next fill
  // keeps columns 795 to 799 and rows 598 and 599, so 5 x 2 = 10.
  EXPECT_TRUE(gs->FillRect(-5, -5, 10, 10, 1, -1));
  EXPECT_EQ(Count(1), 25);
  EXPECT_TRUE(gs->FillRect(795, 598, 100, 100, 2, -1));
  EXPECT_EQ(Count(2), 10);
  // Having nothing to draw is still a success; only a negative size is refused, as the -2 below
  // shows.
  EXPECT_TRUE(gs->FillRect(900, 10, 5, 5, 3, -1));  // wholly outside
  EXPECT_TRUE(gs->FillRect(10, 10, 0, 5, 3, -1));   // empty
  EXPECT_EQ(Count(3), 0);
  EXPECT_FALSE(gs->FillRect(10, 10, -2, 5, 3, -1));  // inverted
  // INT32_MIN + INT32_MAX is -1, so this rectangle ends above and to the left of the screen. The
  // far corner of the next one does not fit in 32 bits; a sum that wrapped round to a negative
  // value must not turn into a visible or refused fill.
  EXPECT_TRUE(gs->FillRect(INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, 4, -1));
  EXPECT_TRUE(gs->FillRect(INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, 5, -1));
  EXPECT_EQ(Count(5), 0);

  // A render surface clips to its own size.
  MakeRenderSurface(0, 8, 8);
  // Columns and rows 6 to 15 are asked for and the 8 x 8 surface keeps 6 and 7, which gives 2 x 2
  // = 4 pixels.
  EXPECT_TRUE(gs->FillRect(6, 6, 10, 10, 9, 0));
  EXPECT_EQ(Count(9, 0), 4);
  // Pixels outside are dropped without an error, so the count stays at the 4 of the fill.
  EXPECT_TRUE(gs->DrawPixel(8, 0, 9, 0));
  EXPECT_TRUE(gs->DrawPixel(-1, 0, 9, 0));
  EXPECT_EQ(Count(9, 0), 4);
  // The last column is still inside. Row 0 was not touched by the fill, so the 9 read back comes
  // from this call.
  EXPECT_TRUE(gs->DrawPixel(7, 0, 9, 0));
  EXPECT_EQ(Pixel(7, 0, 0), 9u);
}

// --- lines -------------------------------------------------------------------------

struct LineCase {
  const char* name;
  int x1, y1, x2, y2, width;
  // Single pixels that must and must not be set. They pin down where the line lies, while the
  // total below catches strays that no probe looks at.
  std::vector<std::pair<int, int>> drawn, notDrawn;
  int pixels;  // how many pixels the line sets
};

TEST_F(GraphicsTest, LinesLeaveOutTheirEndPoint) {
  Start();
  // The totals follow one rule: the longer of the two distances, times the pen width, less what
  // falls outside the screen. The shallow line has max(6, 2) = 6 pixels and the horizontal one
  // with pen 3 has 10 x 3 = 30. Pen 2 puts its second row below the line, so y = 10 gives rows 10
  // and 11. The line far outside spans 2,000,000,000 columns, of which 800 are on the screen.
  const LineCase cases[] = {
      {"horizontal", 10, 10, 20, 10, 1, {{10, 10}, {19, 10}}, {{20, 10}, {9, 10}}, 10},
      {"leftward", 20, 10, 10, 10, 1, {{20, 10}, {11, 10}}, {{10, 10}}, 10},
      {"vertical", 5, 5, 5, 1, 1, {{5, 5}, {5, 2}}, {{5, 1}}, 4},
      {"diagonal", 0, 0, 4, 4, 1, {{0, 0}, {1, 1}, {3, 3}}, {{4, 4}, {1, 0}}, 4},
      {"shallow", 0, 0, 6, 2, 1, {{0, 0}, {5, 2}}, {{6, 2}}, 6},
      {"one step", 3, 3, 4, 3, 1, {{3, 3}}, {{4, 3}}, 1},
      {"a point", 3, 3, 3, 3, 1, {}, {{3, 3}}, 0},
      {"pen 0 is one pixel", 10, 10, 20, 10, 0, {{10, 10}}, {{10, 9}, {10, 11}}, 10},
      {"pen 3 horizontal", 10, 10, 20, 10, 3, {{10, 9}, {19, 11}, {15, 10}}, {{20, 10}, {20, 9}, {10, 12}, {10, 8}}, 30},
      {"pen 3 vertical", 50, 10, 50, 20, 3, {{49, 10}, {51, 19}}, {{50, 20}, {52, 15}, {48, 15}}, 30},
      {"pen 2", 10, 10, 14, 10, 2, {{10, 10}, {10, 11}}, {{10, 9}, {14, 10}}, 8},
      {"far outside", -1000000000, 10, 1000000000, 10, 1, {{0, 10}, {799, 10}}, {}, 800},
      {"clipped start", -5, 100, 5, 100, 1, {{0, 100}, {4, 100}}, {{5, 100}}, 5},
  };
  for (const LineCase& c : cases) {
    // Each case starts from black, since the count at the end covers the whole screen.
    gs->Clear(0, -1);
    // Lines take red in the lowest byte, so 0x000000FF is read back as 0x00FF0000.
    EXPECT_TRUE(gs->DrawLine(c.x1, c.y1, c.x2, c.y2, c.width, 0x000000FF, -1)) << c.name;
    for (auto [x, y] : c.drawn) EXPECT_EQ(Pixel(x, y), 0x00FF0000u) << c.name << " at " << x << "," << y;
    for (auto [x, y] : c.notDrawn) EXPECT_EQ(Pixel(x, y), 0u) << c.name << " at " << x << "," << y;
    EXPECT_EQ(Count(0x00FF0000), c.pixels) << c.name;
  }
}

TEST_F(GraphicsTest, LinesOnRenderSurfacesUseTheViewOffsetAndTheColour) {
  Start();
  CRenderSurface* rs = MakeRenderSurface(0, 30, 30);
  // The fractions are cut off, not rounded: x = 100 less 100 is column 0 and y = 205 less 200 is
  // row 5. With 100.9 rounded to 101 the line would cover columns -1 to 8, and the check of column
  // 9 below would fail.
  rs->SetViewOffset(100.9f, 200.2f);
  EXPECT_TRUE(gs->DrawLine(100, 205, 110, 205, 1, 0x00332211, 0));
  EXPECT_EQ(Pixel(0, 5, 0), 0x00112233u);
  EXPECT_EQ(Pixel(9, 5, 0), 0x00112233u);
  EXPECT_EQ(Pixel(10, 5, 0), 0u);
  // The line is drawn through the surface's DC. When that can't be had, DrawLine reports failure
  // and row 6 stays black.
  platform::ArmFault("Surface.GetDC", 1);
  EXPECT_FALSE(gs->DrawLine(100, 206, 110, 206, 1, 0xFF, 0));
  EXPECT_EQ(Pixel(0, 6, 0), 0u);
}

// --- text ----------------------------------------------------------------------------

namespace {
const char* kLongText = "The quick brown fox jumps over the lazy dog and keeps on running far away";
}

TEST_F(GraphicsTest, CentredTextIsWrappedInAColumnAroundX) {
  Start();
  gs->Clear(0, -1);
  // The column is 200 pixels wide, 100 to each side of x, so the ink must stay within 300 to 500.
  // The y given is the top of the first line.
  EXPECT_TRUE(gs->DrawText(kLongText, 400, 100, 0x00FFFFFF, true, -1));
  const auto box = InkBox(0);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 300);
  EXPECT_LE(box.right, 500);
  EXPECT_GE(box.top, 100);
  EXPECT_GT(box.bottom - box.top, 3 * gs->font->LineHeight());  // several lines
  // Each line is centred on x: the ink of the first line balances around 400.
  int left = 800, right = 0;
  // Only the rows of the first line are scanned. `right` is one past the last lit column, like
  // InkBox's edge, so the mean of the two is the middle of the ink.
  for (int y = 100; y < 100 + gs->font->LineHeight(); ++y)
    for (int x = 0; x < 800; ++x)
      if (Pixel(x, y) != 0) left = std::min(left, x), right = std::max(right, x + 1);
  // Some play is needed because the ink of the first and last letters need not fill the width the
  // font gives them.
  EXPECT_NEAR((left + right) / 2.0, 400.0, 3.0);
}

TEST_F(GraphicsTest, LeftAlignedTextWrapsAtColumn799WhateverX) {
  Start();
  gs->Clear(0, -1);
  // From 790 to the fixed edge at 799 there is no room for two words, so each of the three goes on
  // its own line.
  EXPECT_TRUE(gs->DrawText("ab cd ef", 790, 10, 0x00FFFFFF, false, -1));
  const auto box = InkBox(0);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 790);
  EXPECT_LE(box.right, 799);
  EXPECT_GE(box.bottom - box.top, 2 * gs->font->LineHeight());  // every word on a line of its own

  gs->Clear(0, -1);
  // The same text starting at 10 has plenty of room before 799 and stays on one line, so it was
  // the edge that broke it above.
  EXPECT_TRUE(gs->DrawText("ab cd ef", 10, 10, 0x00FFFFFF, false, -1));
  EXPECT_LT(InkBox(0).bottom - 10, gs->font->LineHeight() + 1);  // one line
}

TEST_F(GraphicsTest, TextIsCutAtRow599AndLinesBreakAtNewlines) {
  Start();
  gs->Clear(0, -1);
  // Three lines from row 585 would run past the bottom. The box's bottom is exclusive, so 599
  // means that row 598 is the last one with ink.
  EXPECT_TRUE(gs->DrawText("Hg\nHg\nHg", 20, 585, 0x00FFFFFF, false, -1));
  auto box = InkBox(0);
  ASSERT_FALSE(box.empty());
  EXPECT_EQ(box.bottom, 599);

  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawText("H\nH", 20, 100, 0x00FFFFFF, false, -1));
  box = InkBox(0);
  EXPECT_GT(box.bottom - box.top, gs->font->LineHeight());
  // The ink is narrower than a line is high, so the second H stands under the first and not beside
  // it.
  EXPECT_LT(box.right - box.left, gs->font->LineHeight());
}

TEST_F(GraphicsTest, TheFixedTextEdgesDoNotFollowTheViewOffset) {
  Start();
  // The surface is larger than 800 x 600, so its own size can't be what cuts the text.
  CRenderSurface* rs = MakeRenderSurface(0, 1000, 700);
  rs->SetViewOffset(100, 100);
  gs->Clear(0, 0);
  // The offset moves the start to (780, 580) on the surface, and the text is cut at 799 and 599 in
  // the surface's own pixels. Edges that moved with the offset would be at 699 and 499, and no ink
  // would be left.
  EXPECT_TRUE(gs->DrawText("Hollow mark text", 880, 680, 0x00FFFFFF, false, 0));
  const auto box = InkBox(0, 0);
  ASSERT_FALSE(box.empty());
  EXPECT_GE(box.left, 780);
  EXPECT_LE(box.right, 799);
  EXPECT_LE(box.bottom, 599);
}

TEST_F(GraphicsTest, TextInABoxHasItsTopCentreAtTheBoxMiddleLessTen) {
  Start();
  gs->Clear(0, -1);
  const char* text = "Box";
  // The middle is 100 + 81 / 2 = 140, with the half dropped, and 100 + 30 / 2 = 115; ten less
  // gives a top at 105.
  EXPECT_TRUE(gs->DrawTextInBox(text, 100, 100, 81, 30, 0x00FFFFFF, -1));
  // The same line drawn by the font with its top centre at (140, 105) directly.
  platform::Surface* reference = gs->directDraw->CreateSurface(800, 600, 0x00FF00FF);
  platform::Canvas* canvas = reference->GetDC();
  gs->font->DrawLineAt(*canvas, text, 140, 105, 0x00FFFFFF);
  reference->ReleaseDC(canvas);
  int differences = 0, ink = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      // Every pixel is compared, not just the ink, so this relies on the new surface starting out
      // black like the cleared screen.
      differences += Pixel(x, y) != reference->PixelAt(x, y);
      ink += Pixel(x, y) != 0;
    }
  delete reference;
  EXPECT_EQ(differences, 0);
  // Two empty pictures would match as well, so some ink is required.
  EXPECT_GT(ink, 20);
  const auto box = InkBox(0);
  EXPECT_GE(box.top, 105);
  EXPECT_LT(box.top, 105 + 22);
  EXPECT_NEAR((box.left + box.right) / 2.0, 140.0, 3.0);
  EXPECT_NEAR(box.right - box.left, gs->font->LineWidth(text, 3), 3.0);

  // On a render surface the box moves with the view offset.
  CRenderSurface* rs = MakeRenderSurface(0, 300, 300);
  rs->SetViewOffset(50, 60);
  gs->Clear(0, 0);
  EXPECT_TRUE(gs->DrawTextInBox(text, 100, 100, 81, 30, 0x00FFFFFF, 0));
  const auto moved = InkBox(0, 0);
  // The shift must be exact: the offset of (50, 60) moves the ink by whole pixels and changes
  // nothing else about the placement.
  EXPECT_EQ(moved.left, box.left - 50);
  EXPECT_EQ(moved.top, box.top - 60);
}

TEST_F(GraphicsTest, TextIsBlendedInItsColourOverWhatTheTargetHolds) {
  Start();
  gs->Clear(0x00204060, -1);
  EXPECT_TRUE(gs->DrawText("WWWW", 10, 10, 0x000000FF, false, -1));  // red
  int solid = 0, blended = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 120; ++x) {
      const uint32_t p = Pixel(x, y);
      // Pixels the glyphs cover fully take the text colour, 0x000000FF given with red lowest and
      // so 0x00FF0000 here. Those covered in part lie between that and the background: red rises
      // from 0x20, green falls from 0x40 and blue from 0x60.
      if (p == 0x00FF0000) ++solid;
      else if (p != 0x00204060) {
        ++blended;
        const uint32_t r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
        EXPECT_GE(r, 0x20u);  // between the background and red
        EXPECT_LE(g, 0x40u);
        EXPECT_LE(b, 0x60u);
      }
    }
  EXPECT_GT(solid, 10);
  EXPECT_GT(blended, 10);  // anti-aliased edges
  // A pixel beyond the text keeps the background, so no box is filled behind the letters.
  EXPECT_EQ(Pixel(200, 10), 0x00204060u);
}

TEST_F(GraphicsTest, TextWithoutAFontDrawsNothingButSucceeds) {
  // The fault has to be armed before Start, because the font is created while the graphics system
  // starts.
  platform::ArmFault("Font.Create");
  Start();
  EXPECT_EQ(gs->font, nullptr);
  // A missing font neither stops the start nor adds a line to the log.
  EXPECT_EQ(Log(), std::vector<std::string>{"DirectDraw initialized"});
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawText("text", 10, 10, 0x00FFFFFF, false, -1));
  EXPECT_TRUE(gs->DrawTextInBox("text", 10, 10, 50, 20, 0x00FFFFFF, -1));
  EXPECT_EQ(Count(0), 800 * 600);
  // Two failures are armed, one for each call below. Both calls return false, so the text
  // functions ask for the DC even when there is no font to draw with.
  platform::ArmFault("Surface.GetDC", 2);
  EXPECT_FALSE(gs->DrawText("text", 10, 10, 0x00FFFFFF, false, -1));
  EXPECT_FALSE(gs->DrawTextInBox("text", 10, 10, 50, 20, 0x00FFFFFF, -1));
}

TEST(Font, IsFoundThroughTheFontConfigurationWithASansFallback) {
  std::unique_ptr<platform::Font> font(platform::Font::Create("Hollowmark", 22, 400));
  ASSERT_NE(font, nullptr);
  EXPECT_NE(std::string(font->FacePath()), "");
  // The second argument is the number of characters to measure, here the ten of the word.
  EXPECT_GT(font->LineWidth("Hollowmark", 10), 40);
  EXPECT_GE(font->LineHeight(), 18);
  EXPECT_LE(font->LineHeight(), 30);
}

// The memory text keeps is bounded in bytes, whatever lines are drawn: many long
// different lines, and one line of a mebibyte, of which only what can be seen is
// rendered (and kept).
TEST_F(GraphicsTest, TextKeepsABoundedMemoryAndALongLineCostsWhatCanBeSeen) {
  Start();
  constexpr long long kBound = 9LL << 20;  // the caches' figure: 8 MiB of lines, 1 MiB of widths
  // Measured after Start, so that what the engine itself allocates is not counted against the
  // text.
  const long long before = vorn_test::LiveHeapBytes();
  std::string line(300, 'x');
  for (int i = 0; i < 600; ++i) {
    // The seven digits fill positions 146 to 152 and snprintf puts its terminating zero at 153.
    // The next line turns that zero back into a space; otherwise the string would end there and
    // each line would be 153 characters long instead of 300.
    std::snprintf(line.data() + 146, 8, "%07d", i);  // in the middle, where it can be seen
    line[153] = ' ';
    // A box of no size centres the line on x = 400, so both ends of the line run off the screen
    // and its middle is what shows.
    ASSERT_TRUE(gs->DrawTextInBox(line.c_str(), 400, 100, 0, 0, 0x00FFFFFF, -1));
  }
  // One MiB of slack on top of the caches' bound leaves room for other allocations made since the
  // baseline.
  EXPECT_LE(vorn_test::LiveHeapBytes() - before, kBound + (1 << 20));

  std::string huge;
  while (huge.size() < (1u << 20)) huge += "Hollow mark text ";
  gs->Clear(0, -1);
  ASSERT_TRUE(gs->DrawTextInBox(huge.c_str(), 400, 300, 0, 0, 0x00FFFFFF, -1));
  EXPECT_LE(vorn_test::LiveHeapBytes() - before, kBound + (1 << 20));
  // It is drawn across the whole width of the screen.
  for (int x0 : {0, 390, 780}) {
    // Strips of 20 columns at the left edge, the middle and the right edge are checked, over rows
    // around the text's top at 300 - 10 = 290.
    int lit = 0;
    for (int x = x0; x < x0 + 20; ++x) {
      for (int y = 280; y < 330; ++y) lit += Pixel(x, y) != 0;
    }
    EXPECT_GT(lit, 0) << "columns from " << x0;
  }
  // Drawn again, the same pixels.
  auto screen = [&] {
    std::vector<uint32_t> pixels;
    for (int y = 280; y < 330; ++y) {
      for (int x = 0; x < 800; ++x) pixels.push_back(Pixel(x, y));
    }
    return pixels;
  };
  const std::vector<uint32_t> first = screen();
  gs->Clear(0, -1);
  ASSERT_TRUE(gs->DrawTextInBox(huge.c_str(), 400, 300, 0, 0, 0x00FFFFFF, -1));
  // Whatever the second drawing takes from the caches must look the same as the first.
  EXPECT_EQ(screen(), first);
}

// A long game draws the same lines every frame beside ever new ones (a figure that
// changes, a name typed): the caches let the lines drawn once go long before their
// figures of 8 MiB and 1 MiB, and keep the lines drawn every frame all along (drawing
// them again never allocates).
TEST_F(GraphicsTest, TextDrawnOnceIsLetGoWhileTextDrawnEveryFrameIsKept) {
  Start();
  // Without a font the text calls succeed and draw nothing, so the allocation check would prove
  // nothing.
  ASSERT_NE(gs->font, nullptr);
  auto steady = [&] {
    gs->DrawText(kLongText, 20, 400, 0x00FFFFFF, false, -1);
    gs->DrawText("Health 100", 10, 10, 0x00FFFFFF, true, -1);
    gs->DrawTextInBox("LAN game", 400, 160, 0, 0, 0x00FFFFFF, -1);
  };
  size_t most = 0;
  long long steadyAllocations = 0;
  char figure[96];
  for (int frame = 0; frame < 1000; ++frame) {
    const long long before = vorn_test::AllocationsOnThisThread();
    steady();
    // Frame 0 fills the caches and is left out. The reading is taken before the new figure is
    // drawn, so allocations for that line are not blamed on the steady ones.
    if (frame > 0) steadyAllocations += vorn_test::AllocationsOnThisThread() - before;
    // Every frame gets a text not seen before: frame 123 reads 12.3.
    std::snprintf(figure, sizeof(figure), "Experience %d.%d, the figure of a hero who has walked a while", frame / 10,
                  frame % 10);
    ASSERT_TRUE(gs->DrawText(figure, 10, 40, 0x00FFFFFF, false, -1));
    // The peak over all frames is kept, since a look at the end alone could miss a cache that had
    // grown and been emptied.
    most = std::max(most, gs->font->CachedBytes());
  }
  // What is drawn every frame here is well under 1 MiB; what was drawn once holds at
  // most twice the 512 KiB of new lines (and 64 KiB of widths) an entry may wait.
  EXPECT_LT(most, 2u << 20) << "bytes cached at most";
  EXPECT_EQ(steadyAllocations, 0);
}

// --- frames -----------------------------------------------------------------------------

// A frame drawn again allocates nothing: every call of a game's frame loop runs here.
TEST_F(GraphicsTest, AFrameDrawnAgainAllocatesNothing) {
  Start();
  ASSERT_TRUE(vorn_test::WriteBmp("tile.bmp", vorn_test::MakePicture(8, 8, [](int x, int y) -> uint32_t {
                                    return x == y ? 0x00FF00FF : 0x00102030u * static_cast<uint32_t>(x + 1);
                                  })));
  char name[260] = "tile.bmp";
  ASSERT_TRUE(gs->LoadTexture(0, name, 8, 8));
  MakeRenderSurface(0, 200, 100);
  auto frame = [&] {
    gs->Clear(0x00203040, -1);
    gs->Clear(0x00FF00FF, 0);
    for (int i = 0; i < 10; ++i) {
      gs->DrawTexture(0, 30 * i, 40, 8, 8, -1);
      // Stretched from 8 x 8 to 19 x 13, unlike the plain copies above. From i = 7 on, x is 210 or
      // more and lies outside the 200 pixel wide surface, so clipped draws are covered too.
      gs->DrawTexture(0, 30 * i, 60, 19, 13, 0);
    }
    gs->FillRect(5, 5, 50, 20, 0x00FFFFFF, -1);
    gs->DrawPixel(3, 3, 0x00FFFFFF, 0);
    gs->DrawLine(10, 300, 790, 500, 3, 0x0000FFFF, -1);
    gs->DrawLine(0, 0, 100, 50, 1, 0x0000FFFF, 0);
    gs->DrawText(kLongText, 400, 200, 0x00FFFFFF, true, -1);
    gs->DrawText(kLongText, 20, 400, 0x00FFFFFF, false, -1);
    gs->DrawText("Score: 1200 of a long score line", 0, 0, 0x00FFFFFF, false, 0);
    gs->DrawTextInBox("A button with a long caption", 100, 100, 81, 30, 0x00FFFFFF, -1);
    gs->DrawRenderSurface(0);
    gs->Flip();
  };
  // The first frame may allocate, as it fills the text caches; the second is the one measured.
  frame();
  const long long before = vorn_test::AllocationsOnThisThread();
  frame();
  EXPECT_EQ(vorn_test::AllocationsOnThisThread() - before, 0);
  // The white fill gives at most 50 x 20 = 1000 pixels, so a count above that needs white from the
  // frame's other drawing as well.
  EXPECT_GT(Count(0x00FFFFFF), 1000);  // the frame really was drawn
}

// --- operations that forward to other subsystems ----------------------------------------

namespace {
// A map that records how it was asked to draw itself.
class RecordingMap : public CMap {
 public:
  // Nothing is drawn. The arguments are kept in call order, and the answer is whatever the test
  // has put in `result`.
  bool Draw(bool useFog, int surface) override {
    calls.push_back({useFog, surface});
    return result;
  }
  std::vector<std::pair<bool, int>> calls;
  bool result = true;
};
}  // namespace

TEST_F(GraphicsTest, DrawMapIsTheValidMapsOwnDraw) {
  Start();
  CWorldManager* world = root->GetWorldManager();
  RecordingMap map;
  // The slot borrows a map that lives on this function's stack. It is emptied again at the end,
  // before the map goes out of scope, so that the engine isn't left with a dangling pointer at
  // shutdown.
  world->maps[1] = &map;
  EXPECT_FALSE(gs->DrawMap(3, false, -1));
  EXPECT_FALSE(gs->DrawMap(-1, false, -1));
  EXPECT_FALSE(gs->DrawMap(0, false, -1));
  // No render surface 7 was made here, yet the call succeeds: DrawMap passes the number on
  // unchecked.
  EXPECT_TRUE(gs->DrawMap(1, true, 7));  // the map itself selects its target
  map.result = false;
  EXPECT_FALSE(gs->DrawMap(1, false, -1));
  // Just the two calls for slot 1 reached the map, and its own answer, true and then false, was
  // what DrawMap returned.
  EXPECT_EQ(map.calls, (std::vector<std::pair<bool, int>>{{true, 7}, {false, -1}}));
  world->maps[1] = nullptr;
}

TEST_F(GraphicsTest, DrawVideoHasNoFrameToDrawYet) {
  Start();
  CVideoSystem* videos = root->GetVideoSystem();
  EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 10, 10, -1));
  EXPECT_FALSE(gs->DrawVideo(512, 0, 0, 10, 10, -1));
  CVideoStream stream;
  // A stream that has only been constructed is enough to fill the slot, but drawing it still fails
  // and leaves the screen black.
  videos->videos[2] = &stream;
  gs->Clear(0, -1);
  EXPECT_FALSE(gs->DrawVideo(2, 0, 0, 10, 10, -1));
  EXPECT_EQ(Count(0), 800 * 600);
  // The stream is a local too, so its slot is emptied before it goes out of scope.
  videos->videos[2] = nullptr;
}
