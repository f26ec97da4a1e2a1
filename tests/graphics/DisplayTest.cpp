// The display: Init and Deinit with every failure and its log line, the frame
// operations, the target rule, render surfaces and lost surfaces.
#include <gtest/gtest.h>

#include <memory>

#include "GraphicsTest.h"
#include "core/CLogManager.h"
#include "fixtures/Bitmaps.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using vorn_test::GraphicsTest;

namespace {

// One row pairs a fault point with the single log line it must cause.
// RenderSurfaceCreateReportsEveryFailedStep reuses the type and omits left, which then stays 0 and
// is not read there.
struct InitFailure {
  const char* step;
  const char* message;
  // What the failed Init left: 0 no display, 1 a display without a mode, 2 a mode
  // without the flipping chain, 3 a front buffer only, 4 both buffers.
  int left = 0;
};

// GraphicsTest supplies gs, Start and Log, while the parameter interface supplies GetParam, so one
// test body runs once per row of the table below.
class InitFailureTest : public GraphicsTest, public ::testing::WithParamInterface<InitFailure> {};

// The rows follow the growth of left. The cooperative level and the mode both fail with a display
// that has no mode yet, so both leave 1. The last three rows concern the clipper, which comes
// after both buffers exist, so they share 4.
const InitFailure kInitFailures[] = {
    {"Display.Create", "Failed to create DirectDraw object", 0},
    {"Display.SetCooperativeLevel", "Failed to set DirectDraw cooperative level", 1},
    {"Display.SetMode", "Failed to set DirectDraw display mode", 1},
    {"Display.CreatePrimary", "Failed to create DirectDraw front buffer", 2},
    {"Surface.GetBackBuffer", "Failed to get DirectDraw back buffer", 3},
    {"Display.CreateClipper", "Failed to create DirectDraw clipper", 4},
    {"Clipper.SetClipList", "Failed to set DirectDraw cliplist", 4},
    {"Surface.SetClipper", "Failed to set DirectDraw clipper", 4},
};

}  // namespace

// Whatever a failed Init left is used; nothing touches what is missing.
TEST_P(InitFailureTest, LogsTheStepAndOperationsUseOnlyWhatExists) {
  // The fault must be armed before Start, because the failing step runs inside it.
  platform::ArmFault(GetParam().step);
  Start();
  // From here on nothing is forced to fail. A fault still armed could make a later call fail for a
  // reason other than what Init left behind.
  platform::DisarmAllFaults();
  const auto lines = Log();
  // This is an ASSERT because lines[0] below would be out of range on an empty log. The exact
  // count also shows that Init stops at its first failure and does not log the steps after it.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], GetParam().message);

  const int left = GetParam().left;
  // Each flag includes the stages before it. With left 3, for example, back is false while front
  // and mode are true, so Flip and LoadTexture must succeed and drawing to the back buffer must
  // fail.
  const bool back = left >= 4, front = left >= 3, mode = left >= 2;
  ASSERT_TRUE(vorn_test::WriteBmp("t.bmp", vorn_test::MakePicture(2, 2, [](int, int) { return 0x123456u; })));
  char name[260] = "t.bmp";
  int count = -1;
  EXPECT_EQ(gs->Clear(0, -1), back);
  // Flip depends on the front buffer alone: in the Surface.GetBackBuffer case it succeeds although
  // there is no back buffer to draw to.
  EXPECT_EQ(gs->Flip(), front);
  EXPECT_EQ(gs->DrawPixel(1, 1, 5, -1), back);
  EXPECT_EQ(gs->FillRect(0, 0, 5, 5, 5, -1), back);
  EXPECT_EQ(gs->DrawLine(0, 0, 5, 5, 1, 0xFF, -1), back);
  EXPECT_EQ(gs->DrawText("a", 0, 0, 0xFF, false, -1), back);
  EXPECT_EQ(gs->DrawTextInBox("a", 0, 0, 10, 10, 0xFF, -1), back);
  // The result tells whether a surface could be made, which needs a mode. The slot is taken either
  // way, so the validity check and the count of 1 below hold for all rows, even without a display.
  EXPECT_EQ(gs->CreateRenderSurface(0), mode);
  EXPECT_TRUE(gs->IsRenderSurfaceValid(0));
  EXPECT_EQ(gs->DrawRenderSurface(0), back);
  EXPECT_TRUE(gs->GetRenderSurfaceCount(&count));
  EXPECT_EQ(count, 1);
  EXPECT_EQ(gs->LoadTexture(0, name, 8, 8), mode);
  // Unlike a render surface slot, a texture slot stays invalid when its load fails, so this
  // follows the same flag as LoadTexture.
  EXPECT_EQ(gs->IsTextureValid(0), mode);
  EXPECT_EQ(gs->DrawTexture(0, 0, 0, 8, 8, -1), back);
}

// GoogleTest accepts only letters, digits and underscores in a parameterised test name, and the
// steps contain dots, so the name is derived through TestNameOf. Names must also be unique, so two
// rows should not share a step.
INSTANTIATE_TEST_SUITE_P(EveryStep, InitFailureTest, ::testing::ValuesIn(kInitFailures),
                         [](const auto& info) { return vorn_test::TestNameOf(info.param.step); });

// Slot 4 is deliberately left occupied, so that Deinit has a render surface to release as well as
// the display objects.
TEST_F(GraphicsTest, InitLogsInitializedAndDeinitReleasesEverything) {
  Start();
  EXPECT_EQ(Log(), std::vector<std::string>{"DirectDraw initialized"});
  // The pointers are asserted because a missing back buffer would crash the size checks below. The
  // font is merely expected, since Init also succeeds without one.
  ASSERT_NE(gs->directDraw, nullptr);
  ASSERT_NE(gs->primary, nullptr);
  ASSERT_NE(gs->backBuffer, nullptr);
  ASSERT_NE(gs->clipper, nullptr);
  EXPECT_NE(gs->font, nullptr);
  EXPECT_EQ(gs->backBuffer->Width(), 800);
  EXPECT_EQ(gs->backBuffer->Height(), 600);
  // The descriptor is compared with literal numbers, so a change to its layout or to the flags
  // Init sets shows up here.
  EXPECT_EQ(gs->surfaceDesc.size, 108u);
  EXPECT_EQ(gs->surfaceDesc.flags, 0x21u);
  EXPECT_EQ(gs->surfaceDesc.caps, 0x218u);
  EXPECT_EQ(gs->surfaceDesc.backBufferCount, 1u);

  ASSERT_TRUE(gs->CreateRenderSurface(4));
  char name[260] = "x.bmp";
  gs->LoadTexture(3, name, 4, 4);  // fails; only the render surface is left
  EXPECT_TRUE(gs->Deinit());
  EXPECT_EQ(gs->directDraw, nullptr);
  EXPECT_EQ(gs->primary, nullptr);
  EXPECT_EQ(gs->backBuffer, nullptr);
  EXPECT_EQ(gs->clipper, nullptr);
  EXPECT_FALSE(gs->IsRenderSurfaceValid(4));
  // The log also holds the lines written since Init, so just the last one is compared.
  EXPECT_EQ(Log().back(), "DirectDraw deinitialized");
}

// Here Init has made no display at all, and Deinit must still return true and write its line.
TEST_F(GraphicsTest, DeinitAfterTheFirstStepFailedOnlyLogs) {
  platform::ArmFault("Display.Create");
  Start();
  // Closing and reopening the log drops the failure line that Init wrote, so the comparison below
  // sees what Deinit adds and nothing else.
  root->logManager->Close();
  root->logManager->Open("graphics.log");
  EXPECT_TRUE(gs->Deinit());
  EXPECT_EQ(Log(), std::vector<std::string>{"DirectDraw deinitialized"});
}

TEST_F(GraphicsTest, OnlySixteenAndThirtyTwoBitModesAreSet) {
  for (int bpp : {8, 24, 15}) {
    Start(bpp);
    EXPECT_EQ(Log(), std::vector<std::string>{"Failed to set DirectDraw display mode"}) << bpp;
    // Each pass needs a fresh start, otherwise the log would carry lines over from the previous
    // depth. GoogleTest calls TearDown once more after the body, so the fixture's TearDown has to
    // bear being called twice in a row.
    TearDown();
  }
}

// The display made by Start already holds the window, so a second one is refused it. A null window
// is refused too.
TEST_F(GraphicsTest, TheWindowBelongsToOneDisplay) {
  Start();
  platform::Display* second = platform::Display::Create();
  EXPECT_FALSE(second->SetCooperativeLevel(static_cast<platform::Window*>(root->window)));
  EXPECT_FALSE(second->SetCooperativeLevel(nullptr));
  // Display::Create hands over ownership, so the test deletes what it made.
  delete second;
}

// --- the target rule -----------------------------------------------------------------

TEST_F(GraphicsTest, ClearSelectsItsTargetByTheRule) {
  // A negative target means the back buffer, whichever negative number it is, and an occupied slot
  // means that render surface. An empty slot (3) or one out of range (512) makes the call fail
  // without falling back to the screen.
  Start();
  MakeRenderSurface(2, 16, 8);
  EXPECT_TRUE(gs->Clear(0x123456, -1));
  EXPECT_EQ(Count(0x123456), 800 * 600);
  EXPECT_TRUE(gs->Clear(0x00ABCDEF, -7));
  EXPECT_EQ(Count(0xABCDEF), 800 * 600);
  EXPECT_FALSE(gs->Clear(0x111111, 512));
  EXPECT_FALSE(gs->Clear(0x111111, 3));
  EXPECT_EQ(Count(0xABCDEF), 800 * 600);
  // The second argument of Count names a render surface. Its pixels are still the zeros it was
  // made with, so the clears of the back buffer did not reach it.
  EXPECT_EQ(Count(0, 2), 16 * 8);
  EXPECT_TRUE(gs->Clear(0x222222, 2));
  EXPECT_EQ(Count(0x222222, 2), 16 * 8);
  EXPECT_EQ(Count(0xABCDEF), 800 * 600);
}

TEST_F(GraphicsTest, EveryDrawingOperationRefusesAnInvalidRenderSurface) {
  Start();
  // Texture 0 is really loaded, so when DrawTexture fails below it is the target slot that causes
  // it and not a missing texture.
  ASSERT_TRUE(vorn_test::WriteBmp("t.bmp", vorn_test::MakePicture(2, 2, [](int, int) { return 0x123456u; })));
  char name[260] = "t.bmp";
  ASSERT_TRUE(gs->LoadTexture(0, name, 2, 2));
  gs->Clear(0x010101, -1);
  // Slot 3 is within range but empty, while 512 and 100000 lie beyond the range.
  for (int slot : {3, 512, 100000}) {
    EXPECT_FALSE(gs->DrawTexture(0, 0, 0, 9, 9, slot));
    EXPECT_FALSE(gs->DrawPixel(0, 0, 7, slot));
    EXPECT_FALSE(gs->FillRect(0, 0, 9, 9, 7, slot));
    EXPECT_FALSE(gs->DrawLine(0, 0, 9, 9, 1, 0xFF, slot));
    EXPECT_FALSE(gs->DrawText("text", 0, 0, 0xFF, false, slot));
    EXPECT_FALSE(gs->DrawTextInBox("text", 0, 0, 50, 20, 0xFF, slot));
    EXPECT_FALSE(gs->DrawMap(0, false, slot));
    EXPECT_FALSE(gs->DrawVideo(0, 0, 0, 9, 9, slot));
  }
  // The back buffer still has its marker colour everywhere, so none of the refused calls fell back
  // to drawing on the screen.
  EXPECT_EQ(Count(0x010101), 800 * 600);
}

TEST_F(GraphicsTest, ViewOffsetsAreTruncatedTowardZero) {
  // A world coordinate becomes a surface coordinate by subtracting the truncated offset, here 100
  // - 100 = 0 and 50 - 50 = 0.
  Start();
  CRenderSurface* rs = MakeRenderSurface(0, 200, 100);
  rs->SetViewOffset(100, 50);
  EXPECT_TRUE(gs->DrawPixel(100, 50, 0xAA, 0));
  EXPECT_EQ(Pixel(0, 0, 0), 0xAAu);
  // Both parts truncate to 0, so the pixel stays at (3, 4). Rounding down would turn -0.5 into -1
  // and move it to column 4.
  rs->SetViewOffset(-0.5f, 0.9f);
  EXPECT_TRUE(gs->DrawPixel(3, 4, 0xBB, 0));
  EXPECT_EQ(Pixel(3, 4, 0), 0xBBu);
  // The offsets become -10 and -5, so (0, 0) lands on 0 + 10 and 0 + 5. Rounding down would give
  // (11, 6).
  rs->SetViewOffset(-10.7f, -5.2f);
  EXPECT_TRUE(gs->DrawPixel(0, 0, 0xCC, 0));
  EXPECT_EQ(Pixel(10, 5, 0), 0xCCu);
}

// --- render surfaces -------------------------------------------------------------------

TEST_F(GraphicsTest, CreateRenderSurfaceOccupiesTheSlotWhateverTheCreationGives) {
  Start();
  int count = 0;
  EXPECT_FALSE(gs->CreateRenderSurface(-1));
  EXPECT_FALSE(gs->CreateRenderSurface(512));
  EXPECT_TRUE(gs->CreateRenderSurface(7));  // a zero-size surface is made
  EXPECT_EQ(gs->renderSurfaces[7]->index, 7);
  EXPECT_EQ(gs->renderSurfaces[7]->surface->Width(), 0);
  CRenderSurface* first = gs->renderSurfaces[7];
  // An occupied slot is refused and keeps its object, so pointers held to it stay good.
  EXPECT_FALSE(gs->CreateRenderSurface(7));
  EXPECT_EQ(gs->renderSurfaces[7], first);

  // The second argument limits the fault to one call, which is why Create succeeds a few lines
  // further down without any disarming.
  platform::ArmFault("Display.CreateSurface", 1);
  EXPECT_FALSE(gs->CreateRenderSurface(8));
  EXPECT_TRUE(gs->IsRenderSurfaceValid(8));
  EXPECT_TRUE(gs->GetRenderSurfaceCount(&count));
  // Slots 7 and 8 both count, although the surface of 8 could not be made.
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(gs->Clear(0, 8));  // it has no surface yet
  EXPECT_TRUE(gs->renderSurfaces[8]->Create(10, 10));
  EXPECT_TRUE(gs->Clear(5, 8));

  // Freeing empties the slot, so a second call on it fails, as does a negative index. Slot 7
  // remains, hence the count of 1.
  EXPECT_TRUE(gs->FreeRenderSurface(8));
  EXPECT_FALSE(gs->FreeRenderSurface(8));
  EXPECT_FALSE(gs->FreeRenderSurface(-3));
  EXPECT_TRUE(gs->GetRenderSurfaceCount(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(GraphicsTest, RenderSurfaceCreateReportsEveryFailedStep) {
  const InitFailure failures[] = {
      {"Display.CreateSurface", "Failed to create DirectDraw surface"},
      {"Display.CreateClipper", "Failed to create DirectDraw clipper"},
      {"Clipper.SetClipList", "Failed to set DirectDraw cliplist"},
      {"Surface.SetClipper", "Failed to set DirectDraw clipper"},
  };
  Start();
  ASSERT_TRUE(gs->CreateRenderSurface(1));
  CRenderSurface* rs = gs->renderSurfaces[1];
  // Each fault is spent by the one Create it breaks, so the next pass gets past that step and
  // fails at a later one. The same object is used throughout, which shows that a failed Create can
  // be repeated.
  for (const InitFailure& f : failures) {
    platform::ArmFault(f.step, 1);
    EXPECT_FALSE(rs->Create(30.9f, 20.2f)) << f.step;
    EXPECT_EQ(Log().back(), f.message);
    // The requested size is stored even when Create fails, and it keeps its fraction.
    EXPECT_FLOAT_EQ(rs->width, 30.9f);
  }
  // A negative width is refused when the surface is made, whereas a size of zero is accepted, as
  // the zero-size surface of CreateRenderSurface shows.
  EXPECT_FALSE(rs->Create(-4, 10));
  EXPECT_EQ(Log().back(), "Failed to create DirectDraw surface");
  ASSERT_TRUE(rs->Create(30.9f, 20.2f));
  // Surface pixels are whole, so 30.9 by 20.2 becomes 30 by 20, while rs->width keeps 30.9 for
  // composing.
  EXPECT_EQ(rs->surface->Width(), 30);
  EXPECT_EQ(rs->surface->Height(), 20);
  EXPECT_EQ(rs->surfaceDesc.flags, 0x10007u);
  EXPECT_EQ(rs->surfaceDesc.caps, 0x40u);
  EXPECT_EQ(rs->surfaceDesc.width, 30u);
  // Both ends of the key range hold the same value, so exactly one colour is left out when the
  // surface is composed.
  EXPECT_EQ(rs->surfaceDesc.colourKeyLow, 0x00FF00FFu);
  EXPECT_EQ(rs->surfaceDesc.colourKeyHigh, 0x00FF00FFu);
}

TEST_F(GraphicsTest, DrawRenderSurfaceComposesAtTruncatedSumsWithItsKey) {
  Start();
  // The background is 1 and not 0, so pixels copied from the surface differ from it even where
  // they are zero.
  gs->Clear(0x000001, -1);
  CRenderSurface* rs = MakeRenderSurface(0, 100.4f, 50.2f);
  rs->SetScreenPosition(10.5f, 20.7f);
  gs->Clear(0x00ABCDEF, 0);
  gs->DrawPixel(5, 5, 0x00FF00FF, 0);  // never copied
  EXPECT_TRUE(gs->DrawRenderSurface(0));
  const auto box = InkBox(0x000001);
  EXPECT_EQ(box.left, 10);
  EXPECT_EQ(box.top, 20);
  EXPECT_EQ(box.right, 110);  // trunc(10.5 + 100.4)
  EXPECT_EQ(box.bottom, 70);  // trunc(20.7 + 50.2)
  // The key pixel at (5, 5) falls on (10 + 5, 20 + 5), where the background must show through.
  // That is the one pixel missing from the count of 100 * 50 below.
  EXPECT_EQ(Pixel(15, 25), 0x000001u);
  EXPECT_EQ(Count(0xABCDEF), 100 * 50 - 1);
  EXPECT_FALSE(gs->DrawRenderSurface(1));
  EXPECT_FALSE(gs->DrawRenderSurface(-1));
}

TEST_F(GraphicsTest, DrawRenderSurfaceStretchesToItsScreenRectangle) {
  Start();
  CRenderSurface* rs = MakeRenderSurface(0, 4, 2);
  gs->FillRect(0, 0, 2, 2, 0x0000AA, 0);
  gs->FillRect(2, 0, 2, 2, 0x0000BB, 0);
  rs->Create(4, 2);  // a new surface: all zeros again
  EXPECT_EQ(Count(0, 0), 8);
  gs->FillRect(0, 0, 2, 2, 0x0000AA, 0);
  gs->FillRect(2, 0, 2, 2, 0x0000BB, 0);
  // Changing these fields leaves the surface at 4 by 2 and alters just the rectangle it is
  // composed to. Each source pixel then covers 2 by 2 on the screen: columns 0 to 3 show 0xAA, 4
  // to 7 show 0xBB, and column 8 lies outside.
  rs->width = 8;  // composed at twice its size
  rs->height = 4;
  EXPECT_TRUE(gs->DrawRenderSurface(0));
  EXPECT_EQ(Pixel(3, 3), 0xAAu);
  EXPECT_EQ(Pixel(4, 0), 0xBBu);
  EXPECT_EQ(Pixel(8, 0), 0u);
}

// --- frames -------------------------------------------------------------------------------

TEST_F(GraphicsTest, FlipShowsTheBackBufferAndSwapsTheBuffers) {
  Start();
  // There are two buffers. The first Flip brings 0x111111 to the front, the second replaces it
  // with 0x222222, and 0x111111 is then back in the buffer being drawn to.
  gs->Clear(0x111111, -1);
  gs->Flip();
  gs->Clear(0x222222, -1);
  EXPECT_TRUE(gs->Flip());
  EXPECT_EQ(gs->primary->PixelAt(0, 0), 0x222222u);
  EXPECT_EQ(Pixel(0, 0), 0x111111u);  // the earlier front buffer
  platform::ArmFault("Surface.Flip", 1);
  EXPECT_FALSE(gs->Flip());
  platform::ArmFault("Surface.Fill", 1);
  EXPECT_FALSE(gs->Clear(0, -1));
}

TEST_F(GraphicsTest, ClearAndFlipRestoreLostDisplaySurfaces) {
  Start();
  gs->Clear(0x333333, -1);
  gs->directDraw->LoseSurfaces();
  EXPECT_TRUE(gs->primary->IsLost());
  EXPECT_TRUE(gs->backBuffer->IsLost());
  // Flip has to restore both buffers before it can succeed, since both were lost together.
  EXPECT_TRUE(gs->Flip());
  EXPECT_FALSE(gs->primary->IsLost());
  EXPECT_FALSE(gs->backBuffer->IsLost());

  gs->backBuffer->MarkLost();
  EXPECT_TRUE(gs->Clear(0x444444, -1));
  EXPECT_EQ(Count(0x444444), 800 * 600);

  // A restore that fails leaves the surface lost, and the fill fails with it.
  gs->backBuffer->MarkLost();
  platform::ArmFault("Surface.Restore", 1);
  EXPECT_FALSE(gs->Clear(0x555555, -1));
  // The armed failure was spent by the call above, so the restore works this time and the same
  // Clear succeeds. A failed restore is therefore not final.
  EXPECT_TRUE(gs->Clear(0x555555, -1));
}

// Before its first mode a display has no format to make surfaces in; a second mode
// loses the surfaces of the first, and a mode that is refused changes nothing.
TEST_F(GraphicsTest, ADisplayModeChangeLosesTheSurfacesOfTheEarlierMode) {
  Start();
  std::unique_ptr<platform::Display> fresh(platform::Display::Create());
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->BitsPerPixel(), 0);
  // The unique_ptr frees the surface if one is returned after all, so a failing test does not leak
  // it.
  EXPECT_EQ(std::unique_ptr<platform::Surface>(fresh->CreateSurface(4, 4, 0)), nullptr);
  EXPECT_EQ(std::unique_ptr<platform::Surface>(fresh->CreatePrimary()), nullptr);

  platform::Display& display = *gs->directDraw;
  std::unique_ptr<platform::Surface> first(display.CreateSurface(4, 4, 0));
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsLost());
  // Neither an unsupported depth nor a zero width may have side effects: the surface of the
  // current mode stays usable and the depth stays 32.
  EXPECT_FALSE(display.SetMode(640, 480, 24));
  EXPECT_FALSE(display.SetMode(0, 480, 16));
  EXPECT_FALSE(first->IsLost());
  EXPECT_EQ(display.BitsPerPixel(), 32);

  ASSERT_TRUE(display.SetMode(640, 480, 16));
  EXPECT_TRUE(first->IsLost());
  EXPECT_TRUE(gs->backBuffer->IsLost());
  EXPECT_EQ(display.BitsPerPixel(), 16);
  EXPECT_EQ(display.Width(), 640);
  // Surfaces made after the change belong to the new mode, so this one is not lost and takes the
  // 16-bit format.
  std::unique_ptr<platform::Surface> second(display.CreateSurface(4, 4, 0));
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->IsLost());
  EXPECT_EQ(second->Format(), platform::PixelFormat::RGB565);
}

TEST_F(GraphicsTest, LostSurfacesAreRestoredWhereEachOperationSaysSo) {
  Start();
  CRenderSurface* rs = MakeRenderSurface(0, 50, 50);
  // Fills and text restore the back buffer; lines and compositions do not.
  gs->backBuffer->MarkLost();
  // A line does not restore the back buffer, so it is still lost for DrawRenderSurface and again
  // for FillRect, which is the first call here to bring it back.
  EXPECT_FALSE(gs->DrawLine(0, 0, 10, 0, 1, 0xFF, -1));
  EXPECT_FALSE(gs->DrawRenderSurface(0));
  EXPECT_TRUE(gs->FillRect(0, 0, 5, 5, 0x10, -1));
  // The call before has restored the buffer, so it is marked lost again ahead of each operation.
  // Otherwise the next one would succeed without restoring anything.
  gs->backBuffer->MarkLost();
  EXPECT_TRUE(gs->DrawText("a", 0, 0, 0xFF, false, -1));
  gs->backBuffer->MarkLost();
  EXPECT_TRUE(gs->DrawTextInBox("a", 0, 0, 20, 20, 0xFF, -1));
  gs->backBuffer->MarkLost();
  EXPECT_TRUE(gs->DrawPixel(0, 0, 0x10, -1));

  // Every operation restores a render surface it draws into.
  rs->surface->MarkLost();
  // The same DrawLine that fails on a lost back buffer succeeds on a lost render surface.
  EXPECT_TRUE(gs->DrawLine(0, 0, 10, 0, 1, 0xFF, 0));
  rs->surface->MarkLost();
  EXPECT_TRUE(gs->FillRect(0, 0, 5, 5, 0x10, 0));
  rs->surface->MarkLost();
  EXPECT_TRUE(gs->Clear(0x10, 0));
  rs->surface->MarkLost();
  EXPECT_FALSE(gs->DrawRenderSurface(0));  // composing does not restore its source
}

TEST_F(GraphicsTest, SixteenBitModeFillsKeysAndConvertsColours) {
  Start(16);
  EXPECT_EQ(gs->directDraw->Format(), platform::PixelFormat::RGB565);
  EXPECT_TRUE(gs->Clear(0xF800, -1));
  EXPECT_EQ(Pixel(799, 599), 0xF800u);
  // The fill starts at column 1 and is 3 wide, so column 3 is its last and column 4 keeps the
  // background. Fill colours are raw 16-bit values and are not converted.
  EXPECT_TRUE(gs->FillRect(1, 1, 3, 1, 0x07E0, -1));
  EXPECT_EQ(Pixel(3, 1), 0x07E0u);
  EXPECT_EQ(Pixel(4, 1), 0xF800u);
  // The key 0x00FF00FF is a raw value: in 16 bits its low half, 0x00FF.
  CRenderSurface* rs = MakeRenderSurface(0, 4, 1);
  EXPECT_EQ(rs->surface->ColourKey(), 0x00FFu);
  gs->Clear(0x001F, 0);
  gs->DrawPixel(1, 0, 0x00FF, 0);
  gs->DrawPixel(2, 0, 0xF81F, 0);  // magenta is an ordinary colour here
  rs->SetScreenPosition(10, 10);
  EXPECT_TRUE(gs->DrawRenderSurface(0));
  EXPECT_EQ(Pixel(10, 10), 0x001Fu);
  // Pixel 1 of the surface holds the key 0x00FF, so the 0xF800 of the back buffer shows through
  // there.
  EXPECT_EQ(Pixel(11, 10), 0xF800u);
  EXPECT_EQ(Pixel(12, 10), 0xF81Fu);
  // Colour references 0x00BBGGRR become 5/6/5.
  EXPECT_TRUE(gs->DrawLine(0, 20, 2, 20, 1, 0x0000FF, -1));
  EXPECT_EQ(Pixel(0, 20), 0xF800u);
  EXPECT_TRUE(gs->DrawLine(0, 21, 2, 21, 1, 0xFF0000, -1));
  EXPECT_EQ(Pixel(0, 21), 0x001Fu);
  EXPECT_TRUE(gs->DrawLine(0, 22, 2, 22, 1, 0x00FF00, -1));
  EXPECT_EQ(Pixel(0, 22), 0x07E0u);
  // Text blends in 5/6/5: solid white inside the glyphs, greys at their edges.
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawText("WWW", 100, 100, 0x00FFFFFF, false, -1));
  EXPECT_GT(Count(0xFFFF), 10);
  int greys = 0;
  for (int y = 100; y < 130; ++y)
    for (int x = 100; x < 160; ++x) {
      const uint32_t p = Pixel(x, y);
      if (p == 0 || p == 0xFFFF) continue;
      ++greys;
      // Red has five bits and green six, so red is doubled before comparing: a full 31 gives 62
      // against 63. The tolerance of 2 absorbs this and the rounding of the blend.
      EXPECT_NEAR(static_cast<int>(p >> 11) * 2, static_cast<int>((p >> 5) & 63), 2);  // red, green, blue alike
      EXPECT_NEAR(static_cast<int>(p >> 11), static_cast<int>(p & 31), 1);
    }
  EXPECT_GT(greys, 10);
}
