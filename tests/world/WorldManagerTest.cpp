// The world manager's slots, tile operations, conversions and walkability.
#include "WorldTest.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

// Checks the world manager's operations, which address maps, units and objects by slot number and
// report a bad slot by returning false. Tests fill slots through the fixture's helpers, call the
// manager, and then compare its answers with the map's own tables. Tile operations pull
// coordinates onto the nearest edge tile, whereas the screen conversions do so on request. The
// unit and object bounds are plain fields that the game keeps up to date, and counting and
// walkability look no further than them.
TEST_F(WorldTest, MapCountsFollowCreationAndDeletion) {
  int count = -1;
  ASSERT_TRUE(world->GetMapCount(&count));
  EXPECT_EQ(count, 0);
  NewMap(0, 4, 4);
  NewMap(2, 4, 4);
  ASSERT_TRUE(world->GetMapCount(&count));
  EXPECT_EQ(count, 2);
  EXPECT_FALSE(world->IsValidMap(1));
  EXPECT_TRUE(world->DeleteMap(2));
  EXPECT_FALSE(world->DeleteMap(2));
  ASSERT_TRUE(world->GetMapCount(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(WorldTest, CreatedMapHasDocumentedTilesAndFields) {
  CMap* m = NewMap(1, 3, 2);
  EXPECT_EQ(m->index, 1);
  EXPECT_EQ(m->width, 3);
  EXPECT_EQ(m->height, 2);
  EXPECT_EQ(m->viewerUnit, -1);
  EXPECT_EQ(m->fogTexture, -1);
  EXPECT_EQ(m->unitBound, 0);
  EXPECT_EQ(m->objectBound, 0);
  // Tiles are stored row by row, so a 3 by 2 map has six of them.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(m->tiles[i].texture0, 0);
    EXPECT_EQ(m->tiles[i].texture1, -1);
    EXPECT_EQ(m->tiles[i].walkable, 1);
    EXPECT_EQ(m->tiles[i].hidden, 1);
  }
}

TEST_F(WorldTest, CreateMapRefusesBadSlotsAndSizesAndReplacesAnOccupiedSlot) {
  struct Case {
    int slot, width, height;
  };
  // Slots run from 0 to 2 and each side from 1 to 2048. The cases step just outside these limits,
  // one value at a time.
  for (Case c : {Case{-1, 4, 4}, Case{3, 4, 4}, Case{0, 0, 4}, Case{0, 4, -1}, Case{0, 2049, 1}, Case{0, 1, 2049}}) {
    EXPECT_FALSE(world->CreateMap(c.slot, c.width, c.height)) << c.slot << " " << c.width << "x" << c.height;
  }
  EXPECT_FALSE(world->IsValidMap(0));
  NewMap(0, 4, 4);
  Unit(0, 5, 1, 1);
  Object(0, 7, 1, 1);
  // Creating a map in an occupied slot succeeds and takes the old map's units and objects with it.
  // Pointers into the old map must not be used after this.
  CMap* replaced = NewMap(0, 2, 2);
  EXPECT_EQ(replaced->width, 2);
  EXPECT_FALSE(world->IsValidUnit(5, 0));
  EXPECT_FALSE(world->IsValidMapObject(7, 0));
  EXPECT_TRUE(world->CreateMap(0, 2048, 1));
}

TEST_F(WorldTest, UnitAndObjectCountsLookOnlyBelowTheBounds) {
  CMap* m = NewMap(0, 4, 4);
  ASSERT_TRUE(world->CreateUnit(0, 0));
  ASSERT_TRUE(world->CreateUnit(9, 0));
  ASSERT_TRUE(world->CreateMapObject(3, 0));
  EXPECT_EQ(m->unitBound, 0);  // creation leaves the bounds alone
  int units = -1, objects = -1;
  ASSERT_TRUE(world->GetUnitCount(&units, 0));
  ASSERT_TRUE(world->GetMapObjectCount(&objects, 0));
  EXPECT_EQ(units, 0);
  EXPECT_EQ(objects, 0);
  // A bound is exclusive: 9 covers slots 0 to 8, so the unit in slot 0 is counted and the one in
  // slot 9 is not.
  m->unitBound = 9;
  m->objectBound = 512;
  ASSERT_TRUE(world->GetUnitCount(&units, 0));
  ASSERT_TRUE(world->GetMapObjectCount(&objects, 0));
  EXPECT_EQ(units, 1);
  EXPECT_EQ(objects, 1);
  m->unitBound = 100000;  // a bound the game wrote past the table counts as the table
  ASSERT_TRUE(world->GetUnitCount(&units, 0));
  EXPECT_EQ(units, 2);
  EXPECT_FALSE(world->GetUnitCount(&units, 1));
  EXPECT_FALSE(world->GetMapObjectCount(&objects, 3));
}

TEST_F(WorldTest, UnitSlotsTakeAFreshPathFinderBoundToTheMap) {
  NewMap(2, 4, 4);
  ASSERT_TRUE(world->CreateUnit(4, 2));
  // Refusals follow: an occupied slot, a slot past the last one (511), a negative slot, and a map
  // that does not exist. Unlike a map, a unit is not replaced by creating another in its slot.
  EXPECT_FALSE(world->CreateUnit(4, 2));
  EXPECT_FALSE(world->CreateUnit(512, 2));
  EXPECT_FALSE(world->CreateUnit(-1, 2));
  EXPECT_FALSE(world->CreateUnit(0, 1));
  CMap* m = world->maps[2];
  CUnit* u = m->units[4];
  EXPECT_EQ(u->index, 4);
  EXPECT_EQ(u->map, 2);
  CPathFinder* first = m->pathFinders[4];
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->map, 2);
  EXPECT_EQ(first->path->count, 0);
  // Leaves a mark in the old finder. The check after the second creation looks for the mark and
  // does not compare pointers, since a new finder could be given the same address.
  first->path->count = 2;
  ASSERT_TRUE(world->DeleteUnit(4, 2));
  EXPECT_EQ(m->pathFinders[4], nullptr);
  EXPECT_FALSE(world->DeleteUnit(4, 2));
  ASSERT_TRUE(world->CreateUnit(4, 2));
  EXPECT_EQ(m->pathFinders[4]->path->count, 0);
  EXPECT_EQ(m->pathFinders[4]->map, 2);
}

TEST_F(WorldTest, SlotOperationsAnswerInvalidSlotsWithFalse) {
  NewMap(0, 4, 4);
  Unit(0, 1, 1.5f, 2.5f);
  Object(0, 2, 3.0f, 1.0f);
  float x = 0, y = 0;
  EXPECT_TRUE(world->GetUnitPosition(1, &x, &y, 0));
  EXPECT_FLOAT_EQ(x, 1.5f);
  EXPECT_FLOAT_EQ(y, 2.5f);
  // Positions are stored as given: (-1, 7) lies outside this 4 by 4 map and is not clamped, unlike
  // tile coordinates.
  EXPECT_TRUE(world->SetMapObjectPosition(2, -1.0f, 7.0f, 0));
  EXPECT_TRUE(world->GetMapObjectPosition(2, &x, &y, 0));
  EXPECT_FLOAT_EQ(x, -1.0f);
  EXPECT_FLOAT_EQ(y, 7.0f);
  struct Slot {
    int slot, map;
  };
  // An empty slot, slots past both ends, then a slot number that is in use on map 0 but paired
  // with maps that do not exist. Objects are tried one slot higher, because the object here sits
  // in slot 2 and the unit in slot 1.
  for (Slot s : {Slot{0, 0}, Slot{512, 0}, Slot{-1, 0}, Slot{1, 1}, Slot{1, 3}, Slot{1, -1}}) {
    EXPECT_FALSE(world->SetUnitPosition(s.slot, 0, 0, s.map));
    EXPECT_FALSE(world->GetUnitPosition(s.slot, &x, &y, s.map));
    EXPECT_FALSE(world->DeleteUnit(s.slot, s.map));
    EXPECT_FALSE(world->IsValidUnit(s.slot, s.map));
    EXPECT_FALSE(world->SetMapObjectPosition(s.slot + 1, 0, 0, s.map));
    EXPECT_FALSE(world->GetMapObjectPosition(s.slot + 1, &x, &y, s.map));
    EXPECT_FALSE(world->DeleteMapObject(s.slot + 1, s.map));
    // Slot 0 of map 0 is free, so creating there would succeed. The occupied slot 2 stands in for
    // it to get a refusal.
    EXPECT_FALSE(world->CreateMapObject(s.slot == 0 ? 2 : s.slot, s.map));
  }
  unsigned char b = 7;
  int t = 7;
  EXPECT_FALSE(world->SetTileTexture(1, 0, 0, 0, 3));
  EXPECT_FALSE(world->GetTileTexture(1, 0, 0, 0, &t));
  EXPECT_FALSE(world->SetTileWalkable(1, 0, 0, 0));
  EXPECT_FALSE(world->IsTileWalkable(1, 0, 0, &b, true));
  EXPECT_FALSE(world->SetTileHidden(1, 0, 0, 0));
  EXPECT_FALSE(world->GetTileHidden(1, 0, 0, &b));
  // A failed call must leave its output untouched, so both variables still hold the 7 they started
  // with.
  EXPECT_EQ(b, 7);
  EXPECT_EQ(t, 7);
  EXPECT_FALSE(world->SetTileTexture(0, 0, 0, 2, 3));  // only layers 0 and 1
  EXPECT_FALSE(world->GetTileTexture(0, 0, 0, -1, &t));
}

TEST_F(WorldTest, TileOperationsOutsideTheMapActOnTheNearestEdgeTile) {
  CMap* m = NewMap(0, 5, 4);
  struct Case {
    int x, y, tileX, tileY;
  };
  int value = 10;
  for (Case c : {Case{-3, 2, 0, 2}, Case{9, 1, 4, 1}, Case{2, -1, 2, 0}, Case{2, 40, 2, 3}, Case{-1, -1, 0, 0},
                 Case{99, 99, 4, 3}}) {
    // A new value for each case, so a texture left by an earlier case cannot satisfy the check.
    ++value;
    ASSERT_TRUE(world->SetTileTexture(0, c.x, c.y, 1, value));
    // On a map 5 wide, (9, 1) is clamped to (4, 1) and lands at index 4 + 1 * 5 = 9.
    EXPECT_EQ(m->tiles[c.tileX + c.tileY * 5].texture1, value) << c.x << "," << c.y;
    int read = 0;
    ASSERT_TRUE(world->GetTileTexture(0, c.tileX, c.tileY, 1, &read));
    EXPECT_EQ(read, value);
    ASSERT_TRUE(world->SetTileHidden(0, c.x, c.y, 0));
    unsigned char hidden = 1;
    ASSERT_TRUE(world->GetTileHidden(0, c.tileX, c.tileY, &hidden));
    EXPECT_EQ(hidden, 0);
    // Hides the tile again, so that each case starts from the state a new map has.
    ASSERT_TRUE(world->SetTileHidden(0, c.tileX, c.tileY, 1));
  }
}

TEST_F(WorldTest, WalkabilityCountsLivingUnitsOnlyWhenAsked) {
  NewMap(0, 6, 6);
  Wall(0, 1, 1);
  // Occupies cell (3, 2), the whole part of its position. The query with checkUnits off still
  // reports that cell as walkable.
  CUnit* living = Unit(0, 0, 3.7f, 2.2f);
  CUnit* fallen = Unit(0, 1, 4.0f, 4.0f);
  fallen->health = 0.0f;
  CUnit* beyond = Unit(0, 6, 5.0f, 5.0f);
  world->maps[0]->unitBound = 6;  // slot 6 lies outside the bound: not looked at
  struct Case {
    int x, y;
    bool checkUnits;
    unsigned char expected;
  };
  // The last two cases are clamped to (0, 1) and (1, 0), open tiles right beside the wall at (1,
  // 1).
  for (Case c : {Case{1, 1, false, 0}, Case{1, 1, true, 0}, Case{3, 2, false, 1}, Case{3, 2, true, 0}, Case{4, 4, true, 1},
                 Case{5, 5, true, 1}, Case{0, 0, true, 1}, Case{-5, 1, false, 1}, Case{1, -5, true, 1}}) {
    unsigned char result = 9;
    ASSERT_TRUE(world->IsTileWalkable(0, c.x, c.y, &result, c.checkUnits));
    EXPECT_EQ(result, c.expected) << c.x << "," << c.y << " units " << c.checkUnits;
  }
  // However little health is left, a unit above zero blocks its cell, and one at or below zero
  // does not.
  living->health = 0.01f;
  fallen->health = -5.0f;
  (void)beyond;
  unsigned char result = 9;
  ASSERT_TRUE(world->IsTileWalkable(0, 3, 2, &result, true));
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(world->IsTileWalkable(0, 4, 4, &result, true));
  EXPECT_EQ(result, 1);
  Wall(0, 0, 3);
  ASSERT_TRUE(world->IsTileWalkable(0, -1, 3, &result, false));  // clamped onto the wall
  EXPECT_EQ(result, 0);
}

TEST_F(WorldTest, ScreenToTileFindsTheDiamondUnderThePoint) {
  NewMap(0, 8, 8);
  struct Case {
    int sx, sy;
    bool clamp;
    float tx, ty;
  };
  // A tile's box is 64 by 32 pixels with its corner at (32 * (x - y), 16 * (x + y)), and the
  // diamond touches the middle of each side. Pixel (96, 48) is the centre of tile (2, 0), whose
  // box starts at (64, 32). Pixel (0, 0) is a corner of the box of tile (0, 0), outside its
  // diamond, so it gives (-1, 0) unless clamped.
  const Case cases[] = {
      {0, 0, false, -1, 0},   {0, 0, true, 0, 0},     {32, 16, false, 0, 0}, {63, 1, false, 0, -1},
      {63, 1, true, 0, 0},    {1, 30, false, 0, 1},   {63, 31, false, 1, 0}, {62, 30, false, 1, 0},
      {33, 31, false, 0, 0},  {64, 16, false, 1, -1}, {96, 48, false, 2, 0}, {-32, 16, false, -1, 1},
      {-10, 16, false, -1, 1}, {-1, 31, false, 0, 1}, {500, 400, true, 7, 5}, {0, 256, false, 7, 8},
  };
  for (const Case& c : cases) {
    float tx = 99, ty = 99;
    ASSERT_TRUE(world->ScreenToTile(0, c.sx, c.sy, &tx, &ty, c.clamp));
    EXPECT_EQ(tx, c.tx) << c.sx << "," << c.sy;
    EXPECT_EQ(ty, c.ty) << c.sx << "," << c.sy;
  }
  float tx, ty;
  EXPECT_FALSE(world->ScreenToTile(1, 0, 0, &tx, &ty, false));
}

// Every pixel of the diamonds of a block of tiles maps back to its own tile.
TEST_F(WorldTest, ScreenToTileInvertsTheProjectionInsideEveryDiamond) {
  NewMap(0, 8, 8);
  // Starts below zero on purpose: rounding toward zero instead of down would give wrong tiles on
  // the negative side.
  for (int tyi = -2; tyi < 4; ++tyi) {
    for (int txi = -2; txi < 4; ++txi) {
      const int bx = 32 * txi - 32 * tyi, by = 16 * txi + 16 * tyi;
      for (int py = 2; py < 31; ++py) {
        const int half = (py < 16 ? py : 31 - py) * 2;  // half width of the diamond on this row
        // Row 8 has a half width of 16, so px runs from 18 to 45. The two pixels left out at each
        // side keep the test off the edges that neighbouring diamonds share.
        for (int px = 32 - half + 2; px < 32 + half - 2; ++px) {
          float tx, ty;
          ASSERT_TRUE(world->ScreenToTile(0, bx + px, by + py, &tx, &ty, false));
          ASSERT_EQ(tx, float(txi)) << bx + px << "," << by + py;
          ASSERT_EQ(ty, float(tyi)) << bx + px << "," << by + py;
        }
      }
    }
  }
}

TEST_F(WorldTest, TileToScreenProjectsAndClamps) {
  NewMap(0, 4, 3);
  struct Case {
    float tx, ty;
    bool clamp;
    int sx, sy;
  };
  // For (2.5, 1) the result is 32 * 1.5 = 48 and 16 * 3.5 = 56. With clamping, (9, 9) becomes (3,
  // 2), the last tile of the 4 by 3 map. Fractions are cut off: 0.1 gives 3.2 and 1.6, hence 3 and
  // 1.
  for (Case c : {Case{2.5f, 1.0f, false, 48, 56}, Case{0, 0, false, 0, 0}, Case{-1, 0, false, -32, -16},
                 Case{-1, 0, true, 0, 0}, Case{9, 9, true, 32, 80}, Case{0.1f, 0, false, 3, 1}}) {
    int sx = 0, sy = 0;
    ASSERT_TRUE(world->TileToScreen(0, c.tx, c.ty, &sx, &sy, c.clamp));
    EXPECT_EQ(sx, c.sx) << c.tx << "," << c.ty;
    EXPECT_EQ(sy, c.sy) << c.tx << "," << c.ty;
  }
  int sx, sy;
  EXPECT_FALSE(world->TileToScreen(2, 0, 0, &sx, &sy, false));
}

TEST_F(WorldTest, PausedWorldUpdatesNothing) {
  CMap* m = NewMap(0, 4, 4);
  CMapObject* o = Object(0, 0, 1, 1);
  o->animated = 1;
  root->frameTime = 0.025f;
  ASSERT_TRUE(world->SetPaused(true));
  EXPECT_EQ(world->paused, 1);
  // A paused update still answers true, so the return value does not tell that nothing moved.
  EXPECT_TRUE(world->Update());
  EXPECT_EQ(o->animationTimer, 0.0f);
  EXPECT_EQ(o->frame, 0.0f);
  ASSERT_TRUE(world->SetPaused(false));
  EXPECT_EQ(world->paused, 0);
  EXPECT_TRUE(world->Update());
  // Two whole ticks fit into 0.025 seconds and advance the frame by 0.2. Had the paused call
  // stored its time, 0.05 seconds would have been worked off here and the frame would be further
  // on.
  EXPECT_NEAR(o->frame, 0.2f, 1e-6);
  (void)m;
}

}  // namespace
}  // namespace vorn_test
