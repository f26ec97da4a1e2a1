#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One tile of a map, 12 bytes, the same as its record in the map file.
struct Tile {
  /// The texture slot of the lower layer, drawn first; -1 draws nothing.
  int texture0;
  /// The texture slot of the upper layer, drawn over the lower; -1 draws nothing.
  int texture1;
  /// Not 0: units may enter the tile.
  unsigned char walkable;
  /// Not 0: not yet revealed, and not drawn with fog; the viewer's sight clears it.
  unsigned char hidden;
  /// Kept, loaded and saved; the engine never reads them.
  unsigned char reserved[2];
};
static_assert(sizeof(Tile) == 12, "tile is 12 bytes");

// One isometric tile map with its units, their path finders and its objects.
class CMap {
 public:
  /// Unit slots 0 to 511, each with its path finder; object slots 0 to 511.
  enum { kUnitSlots = 512, kObjectSlots = 512 };

  /// Makes a map without tiles (0 x 0), every slot empty, `viewerUnit` and `fogTexture` -1
  /// and both bounds 0; `CWorldManager::CreateMap` and `LoadMap` make the maps a game uses.
  CMap();
  /// Deletes the tiles and every unit, path finder and object of the map, whatever the
  /// bounds.
  virtual ~CMap();
  /// Draws the map onto the target `surface` (-1 the back buffer, 0 to 511 a render
  /// surface): the tiles row by row, both layers at 64 x 36 from (32x - 32y, 16x + 16y),
  /// then the fallen units (health 0 or below), then the living units and the objects from
  /// back to front; only slots below the bounds. With `useFog` hidden tiles are not drawn,
  /// nor units that are not `visible`, nor living units and objects whose tile (an
  /// object's first footprint tile) is hidden, and revealed tiles out of the viewer's
  /// `sightRadius` get `fogTexture` drawn over them. A unit or object at a negative
  /// position is not drawn. An object showing a revealed tile of its footprint reveals
  /// its first tile. False when there is no graphic system or the render surface is not
  /// valid. `CGraphicSystem::DrawMap` calls it; on the frame-loop thread only.
  virtual bool Draw(bool useFog, int surface);
  /// The frame's work (the world's `Update` calls it): clears `hidden` of the tiles within
  /// the viewer's `sightRadius` of its position (in a window of 20 x 20 tiles around it;
  /// beyond the edge the nearest edge tile), then, for each unit below `unitBound`, sets
  /// its `visible` (within the viewer's sight) and updates it (`CUnit::Update`), then does
  /// the same for the objects below `objectBound`. Without a viewer nothing is revealed
  /// and `visible` stays as it is. When a unit's sound runs game code that deletes the
  /// map, the update stops there. True.
  virtual bool Update();

  /// The slot the map was made in; for a loaded map, the slot it was saved from. Saved.
  int index;
  /// The width x height tiles row by row, tile (x, y) at `tiles[x + y * width]`; owned.
  Tile* tiles;
  /// The map's size in tiles, 1 to 2048 each.
  int width, height;
  /// The unit slot whose position and `sightRadius` reveal tiles each frame and decide
  /// what is `visible`; -1, or a slot without a unit: none.
  int viewerUnit;
  /// The texture drawn with fog over revealed tiles out of the viewer's sight; -1: none.
  int fogTexture;
  /// Only unit slots below it are updated, drawn, counted, saved, struck and looked at by
  /// walkability tests; 0 to 512 (beyond, the nearest of them counts). Creating a unit
  /// does not raise it; a loaded map brings its own.
  int unitBound;
  /// Only object slots below it are updated, drawn, counted and saved; 0 to 512 (beyond,
  /// the nearest of them counts). Creating an object does not raise it.
  int objectBound;
  /// The units by slot; null for an empty slot.
  CUnit* units[kUnitSlots];
  /// The path finder of each unit slot, owned, made with its unit; null for an empty slot.
  CPathFinder* pathFinders[kUnitSlots];
  /// The map objects by slot; null for an empty slot.
  CMapObject* objects[kObjectSlots];
};

}  // namespace Vorn2DEngine
