#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One tile of a map, 12 bytes, the same as its record in the map file.
struct Tile {
  int texture0;
  int texture1;
  unsigned char walkable;
  unsigned char hidden;
  unsigned char reserved[2];
};
static_assert(sizeof(Tile) == 12, "tile is 12 bytes");

// One isometric tile map with its units, their path finders and its objects.
class CMap {
 public:
  enum { kUnitSlots = 512, kObjectSlots = 512 };

  CMap();
  virtual ~CMap();
  virtual bool Draw(bool useFog, int surface);
  virtual bool Update();

  int index;
  Tile* tiles;
  int width, height;
  int viewerUnit;
  int fogTexture;
  int unitBound;
  int objectBound;
  CUnit* units[kUnitSlots];
  CPathFinder* pathFinders[kUnitSlots];
  CMapObject* objects[kObjectSlots];
};

}  // namespace Vorn2DEngine
