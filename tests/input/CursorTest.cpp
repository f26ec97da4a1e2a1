// The cursor on the screen and in render surfaces.
#include "InputFixture.h"
#include "graphics/CGraphicSystem.h"
#include "graphics/CRenderSurface.h"

namespace vorn_test {
namespace {

using Vorn2DEngine::CGraphicSystem;
using Vorn2DEngine::CRenderSurface;

// The tests place the platform's test cursor, let an input update take it over, and then ask for
// the position on the screen or in a render surface. The fixture adds a graphic system to the
// ready input, and surfaces are put straight into its table with the offsets and size a case
// needs. Its TearDown uses the graphic system without a null check, so a test that removes it must
// put one back before it ends.
class Cursor : public ReadyInputTest {
 protected:
  void SetUp() override {
    ReadyInputTest::SetUp();
    root->graphicSystem = new CGraphicSystem();
  }
  void TearDown() override {
    root->graphicSystem->Deinit();
    delete root->graphicSystem;
    root->graphicSystem = nullptr;
    ReadyInputTest::TearDown();
  }
  // The pointer is stored over whatever the slot held, so a test that fills the same slot again
  // must delete the earlier surface first, as the mapping test does.
  CRenderSurface* Surface(int slot, float viewX, float viewY, float screenX, float screenY, float w = 0,
                          float h = 0) {
    auto* s = new CRenderSurface();
    s->index = slot;
    s->SetViewOffset(viewX, viewY);
    s->SetScreenPosition(screenX, screenY);
    s->width = w;
    s->height = h;
    root->graphicSystem->renderSurfaces[slot] = s;
    return s;
  }
  void CursorAt(int x, int y) {
    platform::SetTestCursor(x, y);
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_TRUE(input.Update());
  }
};

TEST_F(Cursor, IsTheOneTakenAtTheLastUpdate) {
  int x = -1, y = -1;
  EXPECT_TRUE(input.GetCursorPosition(&x, &y, -1));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(0, 0));
  CursorAt(15, 25);
  // The cursor moves without an update, so the query must still give (15, 25). Both -1 and -7 ask
  // for the screen position.
  platform::SetTestCursor(300, 300);
  EXPECT_TRUE(input.GetCursorPosition(&x, &y, -7));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(15, 25));
  EXPECT_EQ(std::make_pair(input.cursorX, input.cursorY), std::make_pair(15, 25));
}

struct MappingCase {
  float viewX, viewY, screenX, screenY;
  int x, y;  // the cursor (15, 25) in the surface's coordinates
};

TEST_F(Cursor, MapsIntoARenderSurfaceWithTruncatedOffsets) {
  // The result is the cursor minus the screen position plus the view offset, with each offset
  // truncated toward zero first. In the first case 15 - 10 + 100 = 105 and 25 - 20 + 0 = 5. In the
  // third, -1.5 becomes -1 and y is 24; rounding down would give 23.
  const MappingCase cases[] = {
      {100, 0, 10, 20, 105, 5},
      {0.9f, 0, 10, 20, 5, 5},
      {-0.9f, -1.5f, 0, 0, 15, 24},
      {0, 0, 10.99f, -20.5f, 5, 45},
  };
  CursorAt(15, 25);
  for (const MappingCase& c : cases) {
    Surface(3, c.viewX, c.viewY, c.screenX, c.screenY);
    int x = 0, y = 0;
    EXPECT_TRUE(input.GetCursorPosition(&x, &y, 3));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(c.x, c.y)) << c.viewX << "," << c.viewY;
    delete root->graphicSystem->renderSurfaces[3];
    root->graphicSystem->renderSurfaces[3] = nullptr;
  }
}

TEST_F(Cursor, OverASurfaceIncludesBothEdges) {
  // Right edge trunc(10.7) + trunc(100.9) = 110, bottom trunc(20.2) + trunc(50.5) = 70.
  Surface(5, 0, 0, 10.7f, 20.2f, 100.9f, 50.5f);
  const struct {
    int x, y;
    bool inside;
  } cases[] = {{10, 20, true}, {110, 70, true}, {60, 40, true}, {9, 20, false}, {10, 19, false},
               {111, 70, false}, {110, 71, false}};
  for (const auto& c : cases) {
    CursorAt(c.x, c.y);
    // Starting from the opposite of the expected answer makes an unwritten output fail.
    bool inside = !c.inside;
    EXPECT_TRUE(input.IsCursorOverSurface(&inside, 5));
    EXPECT_EQ(inside, c.inside) << c.x << "," << c.y;
  }
}

TEST_F(Cursor, InvalidSurfacesLeaveTheOutputsAlone) {
  Surface(511, 0, 0, 0, 0, 10, 10);
  CursorAt(1, 1);
  // 512 is one past the table, 7 is an empty slot inside it, and 100000 is far outside.
  for (int slot : {512, 7, 100000}) {
    int x = -5, y = -6;
    EXPECT_FALSE(input.GetCursorPosition(&x, &y, slot));
    EXPECT_EQ(std::make_pair(x, y), std::make_pair(-5, -6));
    for (bool before : {false, true}) {  // neither value is written over
      bool inside = before;
      EXPECT_FALSE(input.IsCursorOverSurface(&inside, slot));
      EXPECT_EQ(inside, before) << slot;
    }
  }
  bool inside = false;
  EXPECT_TRUE(input.IsCursorOverSurface(&inside, 511));
  EXPECT_TRUE(inside);
  // Without a graphic system no slot is valid.
  root->graphicSystem->Deinit();
  delete root->graphicSystem;
  root->graphicSystem = nullptr;
  int x = -5, y = -6;
  EXPECT_FALSE(input.GetCursorPosition(&x, &y, 0));
  EXPECT_EQ(x, -5);
  // TearDown calls Deinit on the graphic system and deletes it, so it needs one here.
  root->graphicSystem = new CGraphicSystem();
}

}  // namespace
}  // namespace vorn_test
