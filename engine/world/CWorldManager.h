/*
 * Holds the map slots and is the way in to everything on them: callers name a map by slot number,
 * and its units, objects and tiles by a further slot or position. A map has to be created or
 * loaded first; queries on an empty slot return false and leave their outputs unwritten. Creating
 * a unit also gives its slot the path finder that CUnit::MoveTo searches with, and that search
 * reaches the map through this class. Update advances the held maps unless paused.
 */
#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to three isometric maps with their units and objects.
class CWorldManager {
 public:
  enum { kMapSlots = 3 };

  CWorldManager();
  virtual ~CWorldManager();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);
  virtual bool GetMapCount(int* count);
  virtual bool GetUnitCount(int* count, int map);
  virtual bool GetMapObjectCount(int* count, int map);
  virtual bool CreateMap(int map, int width, int height);
  virtual bool LoadMap(int map, const char* fileName);
  virtual bool DeleteMap(int map);
  virtual bool SaveMap(int map, const char* fileName);
  virtual bool ScreenToTile(int map, int screenX, int screenY, float* tileX, float* tileY, bool clamp);
  virtual bool TileToScreen(int map, float tileX, float tileY, int* screenX, int* screenY, bool clamp);
  virtual bool SetTileTexture(int map, int x, int y, int layer, int texture);
  virtual bool GetTileTexture(int map, int x, int y, int layer, int* texture);
  virtual bool SetTileWalkable(int map, int x, int y, unsigned char walkable);
  virtual bool IsTileWalkable(int map, int x, int y, unsigned char* result, bool checkUnits);
  virtual bool SetTileHidden(int map, int x, int y, unsigned char hidden);
  virtual bool GetTileHidden(int map, int x, int y, unsigned char* hidden);
  virtual bool CreateUnit(int unit, int map);
  virtual bool DeleteUnit(int unit, int map);
  virtual bool SetUnitPosition(int unit, float x, float y, int map);
  virtual bool GetUnitPosition(int unit, float* x, float* y, int map);
  virtual bool CreateMapObject(int object, int map);
  virtual bool DeleteMapObject(int object, int map);
  virtual bool SetMapObjectPosition(int object, float x, float y, int map);
  virtual bool GetMapObjectPosition(int object, float* x, float* y, int map);
  virtual bool IsValidMap(int map);
  virtual bool IsValidUnit(int unit, int map);
  virtual bool IsValidMapObject(int object, int map);
  virtual bool SetPaused(bool paused);

  // Null marks a free slot. Other classes read this array directly, so test IsValidMap before
  // indexing it.
  CMap* maps[kMapSlots];
  int paused;
};

}  // namespace Vorn2DEngine
