#include "Occupancy.h"

#include <cstdint>

#include "../CUnit.h"
#include "WorldAccess.h"

namespace Vorn2DEngine::internal {

namespace {

struct State {
  bool disabled;   // by a test
  int suspended;   // handlers running
  bool dirty;      // to be taken afresh before the next answer
  const CMap* map;
  int counted[CMap::kUnitSlots];  // 1 + the cell each slot is counted on, 0 for none
};
State g_state;  // zero-initialised, as is the count below (no bytes in the library file)
uint16_t g_living[kMaxMapSide * kMaxMapSide];

void ClearCounts() {
  for (int& c : g_state.counted) {
    if (c > 0) --g_living[c - 1];
    c = 0;
  }
}

bool Living(const CUnit& u) { return u.health > 0.0f; }

void Count(const CMap& map, int slot) {
  const CUnit* u = slot < Bounded(map.unitBound, CMap::kUnitSlots) ? map.units[slot] : nullptr;
  if (!u || !Living(*u)) return;
  const int x = Trunc(u->x), y = Trunc(u->y);
  if (x < 0 || y < 0 || x >= map.width || y >= map.height) return;  // never matches a clamped query
  const int cell = x + y * map.width;
  g_state.counted[slot] = cell + 1;
  ++g_living[cell];
}

void Retake(const CMap& map) {
  ClearCounts();
  for (int slot = 0; slot < CMap::kUnitSlots; ++slot) Count(map, slot);
  g_state.dirty = false;
}

bool Trusted(const CMap& map) { return g_state.map == &map && g_state.suspended == 0; }

}  // namespace

OccupancySection::OccupancySection(const CMap* map) : active_(false) {
  // A section inside another one (a search during a map's update) uses the count that
  // is already there; one opened while handlers run uses none.
  if (map && !g_state.map && g_state.suspended == 0 && !g_state.disabled && map->tiles && map->width >= 1 &&
      map->height >= 1 && map->width <= kMaxMapSide && map->height <= kMaxMapSide) {
    ClearCounts();
    g_state.map = map;
    g_state.dirty = true;
    active_ = true;
  }
}

OccupancySection::~OccupancySection() {
  if (active_ && g_state.map) {
    ClearCounts();
    g_state.map = nullptr;
  }
}

void SuspendOccupancy() { ++g_state.suspended; }

void ResumeOccupancy() {
  --g_state.suspended;
  g_state.dirty = true;
}

void UnitChanged(const CMap& map, int slot) {
  if (!Trusted(map) || g_state.dirty || slot < 0 || slot >= CMap::kUnitSlots) return;
  int& cell = g_state.counted[slot];
  if (cell > 0) --g_living[cell - 1];
  cell = 0;
  Count(map, slot);
}

int LivingUnitsOn(const CMap& map, int x, int y) {
  if (!Trusted(map)) return -1;
  if (g_state.dirty) Retake(map);
  return g_living[x + y * map.width];
}

bool LivingUnitOn(const CMap& map, int x, int y, const CUnit* except) {
  for (int i = 0; i < Bounded(map.unitBound, CMap::kUnitSlots); ++i) {
    const CUnit* u = map.units[i];
    if (u && u != except && Living(*u) && Trunc(u->x) == x && Trunc(u->y) == y) return true;
  }
  return false;
}

bool TileOpen(const CMap& map, int x, int y, bool checkUnits) {
  ClampToMap(map, x, y);
  if (TileAt(map, x, y).walkable == 0) return false;
  if (!checkUnits) return true;
  const int living = LivingUnitsOn(map, x, y);
  return living < 0 ? !LivingUnitOn(map, x, y) : living == 0;
}

void ForgetOccupancy(const CMap& map) {
  if (g_state.map != &map) return;
  ClearCounts();
  g_state.map = nullptr;
}

void SetOccupancyEnabled(bool enabled) { g_state.disabled = !enabled; }

}  // namespace Vorn2DEngine::internal
