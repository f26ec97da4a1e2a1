#pragma once
// Where a unit stands in the world: its map and its slot's path finder.
#include "../CMap.h"
#include "../CUnit.h"
#include "WorldAccess.h"

namespace Vorn2DEngine::internal {

enum { kRouteSearchLimit = 300 };  // closed nodes a unit's route search may use

struct UnitPlace {
  CMap* map;
  CPathFinder* finder;
  int slot;
};

// The map and path finder of the slot that holds the unit: the one its map and index
// fields name, or else (a unit loaded into another map slot keeps the numbers of its
// record) the slot of whichever world map holds it. Both null when no map holds it.
inline UnitPlace PlaceOf(const CUnit& unit) {
  CMap* map = WorldMap(unit.map);
  int slot = unit.index;
  if (!map || slot < 0 || slot >= CMap::kUnitSlots || map->units[slot] != &unit) {
    map = nullptr;
    CWorldManager* world = World();
    for (int m = 0; world && !map && m < CWorldManager::kMapSlots; ++m) {
      CMap* candidate = world->maps[m];
      for (int i = 0; candidate && i < CMap::kUnitSlots; ++i) {
        if (candidate->units[i] == &unit) {
          map = candidate;
          slot = i;
          break;
        }
      }
    }
    if (!map) return {nullptr, nullptr, -1};
  }
  CPathFinder* finder = map->pathFinders[slot];
  return {finder ? map : nullptr, finder, slot};
}

// The world slot of a map (its index field may name the slot it was saved from).
inline int SlotOf(const CMap& map) {
  CWorldManager* world = World();
  for (int m = 0; world && m < CWorldManager::kMapSlots; ++m)
    if (world->maps[m] == &map) return m;
  return -1;
}

}  // namespace Vorn2DEngine::internal
