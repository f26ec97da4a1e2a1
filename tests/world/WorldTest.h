#pragma once
// A root holding only a world manager, for the world's tests that draw nothing and play
// nothing; helpers that place units, objects and walls.
#include <gtest/gtest.h>

#include "core/CRoot.h"
#include "world/CMap.h"
#include "world/CMapObject.h"
#include "world/CPathFinder.h"
#include "world/CUnit.h"
#include "world/CWorldManager.h"

namespace vorn_test {

// Places units, objects and walls on a world's maps; unit and object bounds grow to
// cover the slots used.
struct WorldBuilder {
  Vorn2DEngine::CWorldManager* world = nullptr;

  Vorn2DEngine::CUnit* Unit(int map, int slot, float x, float y) {
    EXPECT_TRUE(world->CreateUnit(slot, map));
    Vorn2DEngine::CMap* m = world->maps[map];
    if (m->unitBound < slot + 1) m->unitBound = slot + 1;
    m->units[slot]->x = x;
    m->units[slot]->y = y;
    return m->units[slot];
  }
  Vorn2DEngine::CMapObject* Object(int map, int slot, float x, float y, int sizeX = 1, int sizeY = 1) {
    EXPECT_TRUE(world->CreateMapObject(slot, map));
    Vorn2DEngine::CMap* m = world->maps[map];
    if (m->objectBound < slot + 1) m->objectBound = slot + 1;
    Vorn2DEngine::CMapObject* o = m->objects[slot];
    o->x = x;
    o->y = y;
    o->sizeX = sizeX;
    o->sizeY = sizeY;
    return o;
  }
  void Wall(int map, int x, int y) { world->SetTileWalkable(map, x, y, 0); }
};

class WorldTest : public ::testing::Test, protected WorldBuilder {
 protected:
  void SetUp() override {
    root = Vorn2DEngine::CreateRoot();
    world = new Vorn2DEngine::CWorldManager();
    root->worldManager = world;
    root->frameTime = 0.0f;
  }
  void TearDown() override {
    root->worldManager = nullptr;
    delete world;
    delete root;
  }
  Vorn2DEngine::CMap* NewMap(int slot, int width, int height) {
    EXPECT_TRUE(world->CreateMap(slot, width, height));
    return world->maps[slot];
  }

  Vorn2DEngine::CRoot* root = nullptr;
};

}  // namespace vorn_test
