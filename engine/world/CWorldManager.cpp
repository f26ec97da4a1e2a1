// The world manager: up to three isometric maps with their units, path finders and map
// objects; creating, loading, saving and deleting maps, tile reads and writes (clamped to
// the nearest edge tile), screen and tile conversions, unit and object slots, and the
// pause switch that stops every map's update. It depends on the root (pack manager for
// loading, frame time), the graphic system through the maps' drawing, and the sound
// system through the units. Limits: maps of 1 to 2048 tiles a side; no log lines.
#include "CWorldManager.h"

#include <memory>

#include "../common/SlotTable.h"
#include "../packs/internal/ResourcePath.h"
#include "CMap.h"
#include "CMapObject.h"
#include "CPathFinder.h"
#include "CUnit.h"
#include "internal/MapFile.h"
#include "internal/Occupancy.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

using internal::ClampToMap;
using internal::TileAt;

namespace {

// Floor division, so that cells left of or above the origin are numbered -1, -2, ...
int FloorDiv(int a, int b) {
  // C++ division cuts toward zero, so a negative value that does not divide evenly needs one less:
  // -1 / 64 gives 0 with remainder -1 and becomes -1, while -64 / 64 is exact and stays -1. This
  // holds for a positive b only.
  const int q = a / b;
  return (a % b != 0 && a < 0) ? q - 1 : q;
}

}  // namespace

CWorldManager::CWorldManager() : paused(0) {
  // The table has no initial value of its own, and a slot counts as empty only when it is null, so
  // it is cleared before anything can test it.
  for (CMap*& m : maps) m = nullptr;
}

CWorldManager::~CWorldManager() { internal::ReleaseAll(maps); }

bool CWorldManager::Init() { return true; }
bool CWorldManager::Deinit() { return true; }

bool CWorldManager::Update() {
  // Tested once a frame: a pause set while a map updates still lets the remaining maps finish this
  // frame.
  if (paused) return true;
  // A slot is read only when its turn comes, so a map deleted during an earlier map's update is
  // not touched.
  for (CMap* m : maps) {
    if (m) m->Update();
  }
  return true;
}

void CWorldManager::HandleEvent(int, int, int) {}

bool CWorldManager::GetMapCount(int* count) {
  *count = internal::CountOccupied(maps);
  return true;
}

bool CWorldManager::GetUnitCount(int* count, int map) {
  if (!IsValidMap(map)) return false;
  *count = internal::CountOccupied(maps[map]->units, maps[map]->unitBound);
  return true;
}

bool CWorldManager::GetMapObjectCount(int* count, int map) {
  if (!IsValidMap(map)) return false;
  *count = internal::CountOccupied(maps[map]->objects, maps[map]->objectBound);
  return true;
}

bool CWorldManager::CreateMap(int map, int width, int height) {
  if (map < 0 || map >= kMapSlots) return false;
  // The upper limit also keeps the tile count in int range for the loop below: 2048 * 2048 is
  // 4194304.
  if (width < 1 || height < 1 || width > internal::kMaxMapSide || height > internal::kMaxMapSide) return false;
  // Released only after the arguments have passed, so a refused call leaves the old map standing.
  internal::ReleaseSlot(maps, map);
  CMap* m = new CMap();
  m->index = map;
  m->width = width;
  m->height = height;
  m->tiles = new Tile[static_cast<size_t>(width) * height];
  for (int i = 0; i < width * height; ++i) m->tiles[i] = Tile{0, -1, 1, 1, {0, 0}};
  maps[map] = m;
  return true;
}

bool CWorldManager::LoadMap(int map, const char* fileName) {
  // Unlike CreateMap, loading never replaces a map; the caller has to delete the old one first.
  if (!internal::Vacant(maps, map)) return false;
  char path[260];
  internal::ResourcePath(fileName, path);
  std::unique_ptr<CMap> loaded = internal::ReadMapFile(path, map);
  if (!loaded) return false;
  // The table takes over ownership here, once the whole file has been read; until then the smart
  // pointer holds the map and the slot stays null.
  maps[map] = loaded.release();
  return true;
}

bool CWorldManager::DeleteMap(int map) { return internal::ReleaseSlot(maps, map); }

bool CWorldManager::SaveMap(int map, const char* fileName) {
  if (!IsValidMap(map) || !fileName) return false;
  char path[260];
  internal::DiskPath(fileName, path);
  return internal::WriteMapFile(*maps[map], path);
}

bool CWorldManager::ScreenToTile(int map, int screenX, int screenY, float* tileX, float* tileY, bool clamp) {
  if (!IsValidMap(map)) return false;
  // The plane is cut into 64 x 32 boxes. Box (cx, cy) is the diamond box of tile (cy + cx, cy -
  // cx), because TileToScreen puts that tile at 32 * 2cx, 16 * 2cy.
  const int cx = FloorDiv(screenX, 64), cy = FloorDiv(screenY, 32);
  int tx = cy + cx, ty = cy - cx;
  // The offsets inside the box: rx runs from 0 to 63, and the height is doubled to 0 to 62 so that
  // the diamond's edges become plain sums and differences.
  const int rx = screenX - 64 * cx, r2 = 2 * (screenY - 32 * cy);
  // The box's four corners lie outside its diamond and belong to neighbouring tiles; at most one
  // of the four tests can hold. Point (70, 40) has cx = 1 and cy = 1, so it starts at tile (2, 0);
  // rx = 6 and r2 = 16 sum to 22, below 31, which gives tile (1, 0).
  if (rx + r2 < 31) tx -= 1;       // upper left
  if (rx - r2 > 32) ty -= 1;       // upper right
  if (r2 - rx > 32) ty += 1;       // lower left
  if (rx + r2 > 96) tx += 1;       // lower right, mirroring the upper right and lower left
  if (clamp) {
    const CMap& m = *maps[map];
    if (tx < 0) tx = 0;
    if (ty < 0) ty = 0;
    if (tx >= m.width) tx = m.width - 1;
    if (ty >= m.height) ty = m.height - 1;
  }
  *tileX = static_cast<float>(tx);
  *tileY = static_cast<float>(ty);
  return true;
}

bool CWorldManager::TileToScreen(int map, float tileX, float tileY, int* screenX, int* screenY, bool clamp) {
  if (!IsValidMap(map)) return false;
  if (clamp) {
    const CMap& m = *maps[map];
    if (tileX < 0.0f) tileX = 0.0f;
    if (tileY < 0.0f) tileY = 0.0f;
    // The limit is the last tile's own position, not its far edge: on a map 10 wide, 9.5 becomes
    // 9.
    if (tileX > static_cast<float>(m.width - 1)) tileX = static_cast<float>(m.width - 1);
    if (tileY > static_cast<float>(m.height - 1)) tileY = static_cast<float>(m.height - 1);
  }
  *screenX = internal::Trunc(32.0f * tileX - 32.0f * tileY);
  *screenY = internal::Trunc(16.0f * tileX + 16.0f * tileY);
  return true;
}

// The clamped tile of a valid map, or null.
static Tile* ClampedTile(CWorldManager& world, int map, int x, int y) {
  if (!world.IsValidMap(map)) return nullptr;
  CMap& m = *world.maps[map];
  // Must come before the lookup, which indexes the tiles with x and y; only this function's copies
  // change.
  ClampToMap(m, x, y);
  return &TileAt(m, x, y);
}

bool CWorldManager::SetTileTexture(int map, int x, int y, int layer, int texture) {
  Tile* t = ClampedTile(*this, map, x, y);
  if (!t || (layer != 0 && layer != 1)) return false;
  (layer == 0 ? t->texture0 : t->texture1) = texture;
  return true;
}

bool CWorldManager::GetTileTexture(int map, int x, int y, int layer, int* texture) {
  Tile* t = ClampedTile(*this, map, x, y);
  // On failure the caller's value is left as it was.
  if (!t || (layer != 0 && layer != 1)) return false;
  *texture = layer == 0 ? t->texture0 : t->texture1;
  return true;
}

bool CWorldManager::SetTileWalkable(int map, int x, int y, unsigned char walkable) {
  Tile* t = ClampedTile(*this, map, x, y);
  if (!t) return false;
  t->walkable = walkable;
  return true;
}

bool CWorldManager::IsTileWalkable(int map, int x, int y, unsigned char* result, bool checkUnits) {
  if (!IsValidMap(map)) return false;
  *result = internal::TileOpen(*maps[map], x, y, checkUnits) ? 1 : 0;
  return true;
}

bool CWorldManager::SetTileHidden(int map, int x, int y, unsigned char hidden) {
  Tile* t = ClampedTile(*this, map, x, y);
  if (!t) return false;
  t->hidden = hidden;
  return true;
}

bool CWorldManager::GetTileHidden(int map, int x, int y, unsigned char* hidden) {
  Tile* t = ClampedTile(*this, map, x, y);
  if (!t) return false;
  *hidden = t->hidden;
  return true;
}

bool CWorldManager::CreateUnit(int unit, int map) {
  if (!IsValidMap(map) || unit < 0 || unit >= CMap::kUnitSlots) return false;
  CMap& m = *maps[map];
  if (m.units[unit]) return false;
  CUnit* u = new CUnit();
  u->index = unit;
  u->map = map;
  m.units[unit] = u;
  // Frees a path finder still in the slot, which the next line would otherwise leak; deleting null
  // does nothing.
  delete m.pathFinders[unit];
  m.pathFinders[unit] = new CPathFinder();
  // A new path finder searches map 0, so without this a unit of another map would be routed over
  // the wrong tiles.
  m.pathFinders[unit]->SetMap(map);
  // Only the count is cleared: CUnit::MoveTo writes through entries 0 and 1 even before a first
  // search, so they must stay valid.
  m.pathFinders[unit]->path->count = 0;
  return true;
}

bool CWorldManager::DeleteUnit(int unit, int map) {
  if (!IsValidUnit(unit, map)) return false;
  CMap& m = *maps[map];
  // The unit's destructor reports to DeletionWatch, which lets an update of that unit still under
  // way stop.
  internal::ReleaseSlot(m.units, unit);
  internal::ReleaseSlot(m.pathFinders, unit);
  return true;
}

bool CWorldManager::SetUnitPosition(int unit, float x, float y, int map) {
  if (!IsValidUnit(unit, map)) return false;
  // Neither the map's bounds nor walkability is checked, so a unit can be put on a blocked cell or
  // outside the map.
  maps[map]->units[unit]->x = x;
  maps[map]->units[unit]->y = y;
  return true;
}

bool CWorldManager::GetUnitPosition(int unit, float* x, float* y, int map) {
  if (!IsValidUnit(unit, map)) return false;
  *x = maps[map]->units[unit]->x;
  *y = maps[map]->units[unit]->y;
  return true;
}

bool CWorldManager::CreateMapObject(int object, int map) {
  if (!IsValidMap(map) || object < 0 || object >= CMap::kObjectSlots) return false;
  CMap& m = *maps[map];
  if (m.objects[object]) return false;
  CMapObject* o = new CMapObject();
  // The object carries its own slot and map numbers, which have to match its place in the table.
  o->index = object;
  o->map = map;
  m.objects[object] = o;
  return true;
}

bool CWorldManager::DeleteMapObject(int object, int map) {
  if (!IsValidMapObject(object, map)) return false;
  return internal::ReleaseSlot(maps[map]->objects, object);
}

bool CWorldManager::SetMapObjectPosition(int object, float x, float y, int map) {
  if (!IsValidMapObject(object, map)) return false;
  maps[map]->objects[object]->x = x;
  maps[map]->objects[object]->y = y;
  return true;
}

bool CWorldManager::GetMapObjectPosition(int object, float* x, float* y, int map) {
  if (!IsValidMapObject(object, map)) return false;
  *x = maps[map]->objects[object]->x;
  *y = maps[map]->objects[object]->y;
  return true;
}

bool CWorldManager::IsValidMap(int map) { return internal::Occupied(maps, map); }

bool CWorldManager::IsValidUnit(int unit, int map) {
  // The order matters: the map's table may be reached only once the map is known to exist.
  return IsValidMap(map) && internal::Occupied(maps[map]->units, unit);
}

bool CWorldManager::IsValidMapObject(int object, int map) {
  return IsValidMap(map) && internal::Occupied(maps[map]->objects, object);
}

bool CWorldManager::SetPaused(bool value) {
  paused = value ? 1 : 0;
  return true;
}

}  // namespace Vorn2DEngine
