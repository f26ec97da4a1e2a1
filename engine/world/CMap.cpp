// Maps: the tile grid with two texture layers, walkable and hidden flags, and the unit,
// path-finder and object tables. Update reveals the tiles around the viewer unit, sets
// the visibility of units and objects and advances them; Draw draws the tiles (with fog
// of war), then fallen units, then living units and objects back to front after two
// bubble sorts of a scratch draw list. Depends on the graphic system's DrawTexture and
// render-surface table. Limits: one draw list of 1024 entries and one table of revealed
// tile counts (for footprints wider than 4096 tiles) shared by all maps, so drawing runs
// on the frame-loop thread only; it allocates nothing.
#include "CMap.h"

#include <cstdint>

#include "../common/SlotTable.h"
#include "../core/internal/DeletionWatch.h"
#include "../graphics/CGraphicSystem.h"
#include "CMapObject.h"
#include "CPathFinder.h"
#include "CUnit.h"
#include "internal/DrawOrder.h"
#include "internal/Occupancy.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

using internal::DrawEntry;
using internal::Distance;
using internal::Trunc;

namespace {

DrawEntry g_drawList[internal::kDrawListEntries];

// The viewer unit, or null when viewerUnit names no unit.
CUnit* Viewer(const CMap& map) {
  return map.viewerUnit >= 0 && map.viewerUnit < CMap::kUnitSlots ? map.units[map.viewerUnit] : nullptr;
}

bool InMap(const CMap& map, long long x, long long y) { return x >= 0 && y >= 0 && x < map.width && y < map.height; }

// A tile test outside the map counts as revealed.
bool Hidden(CMap& map, long long x, long long y) {
  return InMap(map, x, y) && internal::TileAt(map, int(x), int(y)).hidden != 0;
}

void DrawTiles(CMap& map, CGraphicSystem& gs, bool useFog, int surface) {
  const CUnit* viewer = Viewer(map);
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      const Tile& t = internal::TileAt(map, x, y);
      if (useFog && t.hidden) continue;
      const int sx = 32 * x - 32 * y, sy = 16 * x + 16 * y;
      if (t.texture0 != -1) gs.DrawTexture(t.texture0, sx, sy, 64, 36, surface);
      if (t.texture1 != -1) gs.DrawTexture(t.texture1, sx, sy, 64, 36, surface);
      if (useFog && viewer && Distance(float(x), float(y), viewer->x, viewer->y) > viewer->sightRadius)
        gs.DrawTexture(map.fogTexture, sx, sy, 64, 36, surface);
    }
  }
}

// Whether a rectangle of tiles inside the map holds a revealed tile. Small rectangles are
// looked at tile by tile. For large ones (footprints spanning much of the map, which a
// map file may give 512 objects) the revealed tiles are counted once per Draw into a
// table of sums over the tiles above and left of each corner, and the anchors revealed
// since are looked at on their own: while a map is drawn, tiles only become revealed.
class RevealedTiles {
 public:
  explicit RevealedTiles(CMap& map) : map_(map) {}
  bool AnyIn(int x0, int y0, int x1, int y1);  // inclusive corners, inside the map
  void Reveal(int x, int y);

 private:
  enum { kScanArea = 4096 };  // rectangles up to this many tiles are scanned
  void Count();
  CMap& map_;
  bool counted_ = false;
  int revealedSince_ = 0;
};

uint32_t g_revealedSums[(internal::kMaxMapSide + 1) * (internal::kMaxMapSide + 1)];
int g_revealedSince[internal::kDrawListEntries][2];

void RevealedTiles::Count() {
  const int stride = map_.width + 1;
  for (int x = 0; x < stride; ++x) g_revealedSums[x] = 0;
  for (int y = 0; y < map_.height; ++y) {
    uint32_t row = 0;
    uint32_t* above = g_revealedSums + size_t(y) * stride;
    uint32_t* here = above + stride;
    here[0] = 0;
    for (int x = 0; x < map_.width; ++x) {
      row += internal::TileAt(map_, x, y).hidden == 0;
      here[x + 1] = above[x + 1] + row;
    }
  }
  counted_ = true;
  revealedSince_ = 0;
}

bool RevealedTiles::AnyIn(int x0, int y0, int x1, int y1) {
  const long long area = (long long)(x1 - x0 + 1) * (y1 - y0 + 1);
  if (area <= kScanArea || map_.width > internal::kMaxMapSide || map_.height > internal::kMaxMapSide) {
    for (int ty = y0; ty <= y1; ++ty)
      for (int tx = x0; tx <= x1; ++tx)
        if (!internal::TileAt(map_, tx, ty).hidden) return true;
    return false;
  }
  if (!counted_) Count();
  const size_t stride = size_t(map_.width) + 1;
  const uint32_t sum = g_revealedSums[(y1 + 1) * stride + x1 + 1] - g_revealedSums[y0 * stride + x1 + 1] -
                       g_revealedSums[(y1 + 1) * stride + x0] + g_revealedSums[y0 * stride + x0];
  if (sum > 0) return true;
  for (int i = 0; i < revealedSince_; ++i) {
    const int x = g_revealedSince[i][0], y = g_revealedSince[i][1];
    if (x >= x0 && x <= x1 && y >= y0 && y <= y1) return true;
  }
  return false;
}

void RevealedTiles::Reveal(int x, int y) {
  internal::TileAt(map_, x, y).hidden = 0;
  if (counted_ && revealedSince_ < internal::kDrawListEntries) {
    g_revealedSince[revealedSince_][0] = x;
    g_revealedSince[revealedSince_][1] = y;
    ++revealedSince_;
  }
}

// An object whose anchor tile (its footprint's first column and row) is still hidden
// while a tile inside its footprint (last column and row left out) is revealed gets its
// anchor revealed. Tiles outside the map count as revealed; a write outside is skipped.
void RevealAnchor(CMap& map, RevealedTiles& revealed, const DrawEntry& e) {
  if (!Hidden(map, Trunc(e.x - float(e.sizeX) + 1.0f), Trunc(e.y - float(e.sizeY) + 1.0f))) return;
  const long long ax = (long long)Trunc(e.x) - e.sizeX + 1, ay = (long long)Trunc(e.y) - e.sizeY + 1;
  const long long lastX = (long long)Trunc(e.x) - 1, lastY = (long long)Trunc(e.y) - 1;
  if (ax > lastX || ay > lastY) return;
  // A part outside the map counts as revealed; otherwise the whole range lies inside.
  const bool any = ax < 0 || ay < 0 || lastX >= map.width || lastY >= map.height ||
                   revealed.AnyIn(int(ax), int(ay), int(lastX), int(lastY));
  if (any && InMap(map, ax, ay)) revealed.Reveal(int(ax), int(ay));
}

void DrawLater(CMap& map, RevealedTiles& revealed, const DrawEntry& e, bool useFog, int surface) {
  RevealAnchor(map, revealed, e);
  const long long ax = (long long)Trunc(e.x) - e.sizeX + 1, ay = (long long)Trunc(e.y) - e.sizeY + 1;
  if (useFog && Hidden(map, ax, ay)) return;
  if (e.x < 0.0f || e.y < 0.0f) return;
  if (e.isUnit) {
    CUnit* u = map.units[e.slot];
    if (u && u->health > 0.0f && (!useFog || u->visible)) u->Draw(surface);
  } else if (CMapObject* o = map.objects[e.slot]) {
    o->Draw(surface);
  }
}

}  // namespace

CMap::CMap()
    : index(0), tiles(nullptr), width(0), height(0), viewerUnit(-1), fogTexture(-1), unitBound(0),
      objectBound(0) {
  for (int i = 0; i < kUnitSlots; ++i) {
    units[i] = nullptr;
    pathFinders[i] = nullptr;
  }
  for (CMapObject*& o : objects) o = nullptr;
}

CMap::~CMap() {
  internal::DeletionWatch::Deleted(this);
  internal::ForgetOccupancy(*this);
  internal::ReleaseAll(units);
  internal::ReleaseAll(pathFinders);
  internal::ReleaseAll(objects);
  delete[] tiles;
}

bool CMap::Update() {
  if (CUnit* viewer = Viewer(*this)) {
    const float vx = viewer->x, vy = viewer->y, sight = viewer->sightRadius;
    const long long cx = Trunc(vx), cy = Trunc(vy);
    for (long long tx = cx - 10; tx <= cx + 9; ++tx) {
      for (long long ty = cy - 10; ty <= cy + 9; ++ty) {
        if (!(Distance(float(tx), float(ty), vx, vy) <= sight)) continue;  // at most the sight: NaN reveals nothing
        // Tiles of the window beyond the edge reveal the nearest edge tile.
        int x = internal::ClampToInt(tx), y = internal::ClampToInt(ty);
        internal::ClampToMap(*this, x, y);
        internal::TileAt(*this, x, y).hidden = 0;
      }
    }
  }
  // The viewer is looked up again for every slot: the units before it may have moved it.
  // A unit's sounds run the game's event handlers, which may delete this map.
  void* watched[1] = {this};
  internal::DeletionWatch watch(watched, 1);
  internal::OccupancySection occupancy(this);
  for (int i = 0; i < internal::Bounded(unitBound, kUnitSlots); ++i) {
    CUnit* viewer = Viewer(*this);
    if (viewer && units[i]) units[i]->visible = Distance(units[i]->x, units[i]->y, viewer->x, viewer->y) <= viewer->sightRadius;
    if (units[i]) units[i]->Update();
    if (!watched[0]) return true;
  }
  for (int i = 0; i < internal::Bounded(objectBound, kObjectSlots); ++i) {
    CUnit* viewer = Viewer(*this);
    CMapObject* o = objects[i];
    if (viewer && o) o->visible = Distance(o->x, o->y, viewer->x, viewer->y) <= viewer->sightRadius;
    if (objects[i]) objects[i]->Update();
  }
  return true;
}

bool CMap::Draw(bool useFog, int surface) {
  CRoot* root = GetRoot();
  CGraphicSystem* gs = root ? root->GetGraphicSystem() : nullptr;
  if (!gs) return false;
  if (surface >= 0 && (surface >= CGraphicSystem::kRenderSurfaceSlots || !gs->renderSurfaces[surface])) return false;
  DrawTiles(*this, *gs, useFog, surface);
  const int count = internal::BuildDrawList(*this, g_drawList);
  internal::SortDrawList(g_drawList, count);
  for (int i = 0; i < count; ++i) {
    const DrawEntry& e = g_drawList[i];
    CUnit* u = e.isUnit ? units[e.slot] : nullptr;
    if (u && u->health <= 0.0f && (!useFog || u->visible)) u->Draw(surface);
  }
  RevealedTiles revealed(*this);
  for (int i = 0; i < count; ++i) DrawLater(*this, revealed, g_drawList[i], useFog, surface);
  return true;
}

}  // namespace Vorn2DEngine
