// A map's update: the tiles revealed around the viewer, visibility flags, and the
// objects' animation ticks.
#include <cmath>

#include "WorldTest.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

class MapTest : public WorldTest {
 protected:
  bool Hidden(int map, int x, int y) {
    unsigned char h = 0;
    EXPECT_TRUE(world->GetTileHidden(map, x, y, &h));
    return h != 0;
  }
  int RevealedCount(const CMap& m) {
    int n = 0;
    for (int i = 0; i < m.width * m.height; ++i) n += m.tiles[i].hidden == 0;
    return n;
  }
};

TEST_F(MapTest, TheRevealWindowReachesOneTileFurtherLeftAndUp) {
  CMap* m = NewMap(0, 40, 40);
  CUnit* viewer = Unit(0, 3, 20.0f, 20.0f);
  viewer->sightRadius = 10.0f;
  m->viewerUnit = 3;
  ASSERT_TRUE(m->Update());
  EXPECT_FALSE(Hidden(0, 10, 20));  // ten columns left
  EXPECT_TRUE(Hidden(0, 30, 20));   // ten columns right: outside the window
  EXPECT_FALSE(Hidden(0, 29, 20));
  EXPECT_FALSE(Hidden(0, 20, 10));
  EXPECT_TRUE(Hidden(0, 20, 30));
  EXPECT_TRUE(Hidden(0, 12, 13));  // inside the window, beyond the radius
  EXPECT_FALSE(Hidden(0, 13, 14));
}

TEST_F(MapTest, ASightOfZeroRevealsOnlyAWholePosition) {
  CMap* m = NewMap(0, 8, 8);
  CUnit* viewer = Unit(0, 0, 3.0f, 4.0f);
  m->viewerUnit = 0;
  m->Update();
  EXPECT_EQ(RevealedCount(*m), 1);
  EXPECT_FALSE(Hidden(0, 3, 4));
  CUnit* same = Unit(0, 1, 3.0f, 4.0f);
  CUnit* near = Unit(0, 2, 3.01f, 4.0f);
  viewer->x = 5.5f;
  m->Update();
  EXPECT_EQ(RevealedCount(*m), 1);
  EXPECT_EQ(same->visible, 0);
  viewer->x = 3.0f;
  m->Update();
  EXPECT_EQ(same->visible, 1);
  EXPECT_EQ(near->visible, 0);
  EXPECT_EQ(viewer->visible, 1);
}

// A tile is revealed only when its distance is at most the sight: a sight that is not a
// number (a damaged record, a game's division by zero) sees nothing, as the units' flags say.
TEST_F(MapTest, ASightThatIsNotANumberRevealsNothing) {
  CMap* m = NewMap(0, 8, 8);
  CUnit* viewer = Unit(0, 0, 3.0f, 4.0f);
  viewer->sightRadius = std::nanf("");
  m->viewerUnit = 0;
  m->Update();
  EXPECT_EQ(RevealedCount(*m), 0);
  EXPECT_EQ(viewer->visible, 0);
}

TEST_F(MapTest, TheWindowPastTheEdgeRevealsTheEdgeTiles) {
  CMap* m = NewMap(0, 3, 3);
  CUnit* viewer = Unit(0, 0, 1.0f, 1.0f);
  viewer->sightRadius = 30.0f;
  m->viewerUnit = 0;
  m->Update();
  EXPECT_EQ(RevealedCount(*m), 9);
}

TEST_F(MapTest, WithoutAViewerNothingIsRevealedAndFlagsStay) {
  CMap* m = NewMap(0, 8, 8);
  CUnit* u = Unit(0, 0, 1.0f, 1.0f);
  u->sightRadius = 5.0f;
  u->visible = 1;
  CMapObject* o = Object(0, 0, 7.0f, 7.0f);
  o->visible = 1;
  for (int viewer : {-1, 512, 3}) {  // none, past the table, an empty slot
    m->viewerUnit = viewer;
    m->Update();
    EXPECT_EQ(RevealedCount(*m), 0) << viewer;
    EXPECT_EQ(u->visible, 1);
    EXPECT_EQ(o->visible, 1);
  }
  m->viewerUnit = 0;
  m->Update();
  EXPECT_EQ(o->visible, 0);  // 8.49 tiles away
  o->x = 4.0f;
  o->y = 4.0f;
  m->Update();
  EXPECT_EQ(o->visible, 1);  // 4.24
}

TEST_F(MapTest, OnlySlotsBelowTheBoundsAreUpdated) {
  CMap* m = NewMap(0, 4, 4);
  CMapObject* o = Object(0, 2, 1, 1);
  o->animated = 1;
  root->frameTime = 0.05f;
  m->objectBound = 2;
  m->Update();
  EXPECT_EQ(o->animationTimer, 0.0f);
  EXPECT_EQ(o->frame, 0.0f);
  m->objectBound = 3;
  m->Update();
  EXPECT_GT(o->frame, 0.0f);
}

TEST_F(MapTest, ObjectAnimationTurnsFrameTimeIntoTicks) {
  CMapObject o;
  root->frameTime = 0.035f;
  ASSERT_TRUE(o.Update());
  EXPECT_NEAR(o.animationTimer, 0.005f, 1e-6);
  EXPECT_EQ(o.frame, 0.0f);  // not animated: the timer drains, the frame stays
  o.animated = 1;
  o.animationTimer = 0.0f;
  o.Update();
  EXPECT_NEAR(o.frame, 0.3f, 1e-6);
  EXPECT_NEAR(o.animationTimer, 0.005f, 1e-6);
  // From just above 7 the next tick starts again at 0.1.
  o.frame = 7.05f;
  o.animationTimer = 0.0f;
  root->frameTime = 0.01f;
  o.Update();
  EXPECT_NEAR(o.frame, 0.1f, 1e-6);
  // Climbing from 0 in single precision, frame 7 shows for one tick only.
  o.frame = 0.0f;
  int ticksOnSeven = 0;
  for (int tick = 0; tick < 80; ++tick) {
    o.animationTimer = 0.0f;
    o.Update();
    ticksOnSeven += int(o.frame) == 7;
  }
  EXPECT_EQ(ticksOnSeven, 1);
}

TEST_F(MapTest, FrameTimesThatCannotBeTickedAwayDoNotHang) {
  CMapObject o;
  o.animated = 1;
  for (float t : {1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
    o.animationTimer = 0.0f;
    root->frameTime = t;
    ASSERT_TRUE(o.Update());
    EXPECT_LT(o.animationTimer, 1.0f);
  }
}

}  // namespace
}  // namespace vorn_test
