#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to three isometric maps with their units and objects.
class CWorldManager {
 public:
  /// Map slots 0 to 2.
  enum { kMapSlots = 3 };

  /// Makes a world with every map slot empty, not paused.
  CWorldManager();
  /// Deletes the maps still in the table, with their units, path finders and objects.
  virtual ~CWorldManager();
  /// Does nothing; true.
  virtual bool Init();
  /// Does nothing; true. The maps go when the world manager is deleted.
  virtual bool Deinit();
  /// The frame's work, unless paused: updates each map in slot order (`CMap::Update`), which
  /// reveals tiles around its viewer and advances its units and objects by the root's
  /// `frameTime`. True.
  virtual bool Update();
  /// Does nothing: the world reacts to no event.
  virtual void HandleEvent(int type, int a, int b);
  /// Writes the number of occupied map slots to `count`. True.
  virtual bool GetMapCount(int* count);
  /// Writes to `count` the number of units in the slots below the map's `unitBound`. False
  /// when the map is not valid.
  virtual bool GetUnitCount(int* count, int map);
  /// Writes to `count` the number of objects in the slots below the map's `objectBound`.
  /// False when the map is not valid.
  virtual bool GetMapObjectCount(int* count, int map);
  /// Makes an empty map of `width` x `height` tiles in slot `map`, deleting a map already
  /// there: every tile has textures 0 and -1 and is walkable and hidden; `viewerUnit` and
  /// `fogTexture` -1, `unitBound` and `objectBound` 0, no units or objects. False when the
  /// slot is outside 0 to 2 or a side outside 1 to 2048.
  virtual bool CreateMap(int map, int width, int height);
  /// Reads the map file `fileName` into the empty slot `map`, with its units (each given a
  /// path finder) and objects; the file goes through the packs (an open pack's member
  /// first, else the file on disk, "\" read as "/"). Every field comes from the file,
  /// `index` too (the slot it was saved from). False when the slot is outside 0 to 2 or
  /// occupied, or the file is missing, not a regular file, ends early or breaks a limit
  /// (sides 1 to 2048, bounds 0 to 512, counts up to their bound, each slot 0 to 511 named
  /// once, timers under a minute); the slot then stays empty.
  virtual bool LoadMap(int map, const char* fileName);
  /// Deletes the map with its units, path finders and objects, and empties the slot. False
  /// when the map is not valid.
  virtual bool DeleteMap(int map);
  /// Writes the map as a map file to `fileName` on disk ("\" read as "/"): its fields, its
  /// tiles, and the units and objects in the slots below its bounds. The file is written
  /// beside as "NAME.saving" and renamed onto `fileName`, so a failed save leaves an
  /// earlier file intact. False when the map is not valid, `fileName` is null, or the file
  /// cannot be written or renamed.
  virtual bool SaveMap(int map, const char* fileName);
  /// Writes the tile whose diamond holds the point (`screenX`, `screenY`), in the
  /// coordinates the map is drawn in (tile (x, y) has its 64 x 32 diamond box at
  /// (32x - 32y, 16x + 16y)), as whole numbers to `tileX` and `tileY`; with `clamp` moved
  /// onto the map's nearest edge tile, without it possibly outside the map (negative
  /// too). False when the map is not valid.
  virtual bool ScreenToTile(int map, int screenX, int screenY, float* tileX, float* tileY, bool clamp);
  /// Writes the top-left corner of the diamond box of the position (`tileX`, `tileY`):
  /// (32x - 32y, 16x + 16y), fractions included, cut toward zero; with `clamp` the
  /// position is first moved into 0 to width - 1 and 0 to height - 1. False when the map
  /// is not valid.
  virtual bool TileToScreen(int map, float tileX, float tileY, int* screenX, int* screenY, bool clamp);
  /// Sets layer `layer` (0 or 1) of tile (x, y) to the texture slot `texture` (-1 draws
  /// nothing; the slot is not checked). A position outside the map acts on the nearest
  /// edge tile. False when the map is not valid or the layer is not 0 or 1.
  virtual bool SetTileTexture(int map, int x, int y, int layer, int texture);
  /// Writes the texture slot of layer `layer` (0 or 1) of tile (x, y) to `texture`; outside
  /// the map the nearest edge tile answers. False when the map is not valid or the layer
  /// is not 0 or 1.
  virtual bool GetTileTexture(int map, int x, int y, int layer, int* texture);
  /// Sets the walkable byte of tile (x, y) (0: no unit may enter); outside the map the
  /// nearest edge tile is set. False when the map is not valid.
  virtual bool SetTileWalkable(int map, int x, int y, unsigned char walkable);
  /// Writes 1 to `result` when tile (x, y) (outside the map: the nearest edge tile) may be
  /// walked on: its walkable byte is set and, with `checkUnits`, no living unit (health
  /// above 0) of a slot below `unitBound` stands on it (its position cut toward zero); 0
  /// otherwise. False when the map is not valid.
  virtual bool IsTileWalkable(int map, int x, int y, unsigned char* result, bool checkUnits);
  /// Sets the hidden byte of tile (x, y) (not 0: not yet revealed, not drawn with fog);
  /// outside the map the nearest edge tile is set. False when the map is not valid.
  virtual bool SetTileHidden(int map, int x, int y, unsigned char hidden);
  /// Writes the hidden byte of tile (x, y) to `hidden`; outside the map the nearest edge
  /// tile answers. False when the map is not valid.
  virtual bool GetTileHidden(int map, int x, int y, unsigned char* hidden);
  /// Makes a unit in the empty slot `unit` of the map, with the slot's own path finder: at
  /// (0, 0), idle, facing direction 0, health, energy and stamina 100, speed and attack 0,
  /// no sounds, every animation entry -1, no items, `userValue` -1. The map's `unitBound`
  /// is not raised: a unit at or above it is not updated, drawn, counted or saved. False
  /// when the map is not valid, or the slot is outside 0 to 511 or occupied.
  virtual bool CreateUnit(int unit, int map);
  /// Deletes the unit and its path finder and empties the slot. False when the unit is not
  /// valid.
  virtual bool DeleteUnit(int unit, int map);
  /// Puts the unit at (`x`, `y`) in tile units at once; its route stays. False when the unit
  /// is not valid.
  virtual bool SetUnitPosition(int unit, float x, float y, int map);
  /// Writes the unit's position in tile units to `x` and `y`. False when the unit is not
  /// valid.
  virtual bool GetUnitPosition(int unit, float* x, float* y, int map);
  /// Makes a map object in the empty slot `object` of the map: at (0, 0), of size 0 x 0,
  /// every frame texture -1, not animated, `gameField3` -1 and the other fields 0. The
  /// map's `objectBound` is not raised. False when the map is not valid, or the slot is
  /// outside 0 to 511 or occupied.
  virtual bool CreateMapObject(int object, int map);
  /// Deletes the map object and empties the slot. False when the object is not valid.
  virtual bool DeleteMapObject(int object, int map);
  /// Puts the object at (`x`, `y`) in tile units, the tile its footprint ends at; at a negative
  /// position it is not drawn. False when the object is not valid.
  virtual bool SetMapObjectPosition(int object, float x, float y, int map);
  /// Writes the object's position in tile units to `x` and `y`. False when the object is
  /// not valid.
  virtual bool GetMapObjectPosition(int object, float* x, float* y, int map);
  /// True exactly when 0 <= map <= 2 and the slot holds a map.
  virtual bool IsValidMap(int map);
  /// True exactly when the map is valid, 0 <= unit <= 511 and the slot holds a unit
  /// (whatever `unitBound` says).
  virtual bool IsValidUnit(int unit, int map);
  /// True exactly when the map is valid, 0 <= object <= 511 and the slot holds an object
  /// (whatever `objectBound` says).
  virtual bool IsValidMapObject(int object, int map);
  /// Pauses (true) or resumes the world: while paused `Update` updates no map, so units and
  /// objects stand still and their timers do not run; drawing goes on. True.
  virtual bool SetPaused(bool paused);

  /// The maps by slot; null for an empty slot.
  CMap* maps[kMapSlots];
  /// 1 while paused (`SetPaused`), else 0; any value but 0 pauses.
  int paused;
};

}  // namespace Vorn2DEngine
