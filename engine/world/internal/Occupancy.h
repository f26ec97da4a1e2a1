#pragma once
// The living units per cell of the map being updated, so that walkability queries during
// the update need not look at every unit. The count is only trusted while nothing but
// the engine's own code has run since it was taken: from the start of a map's update or
// of a route search, kept up to date by the units' own moves and strikes, and set aside
// while a sound's event handlers (the game's code) run; it is taken afresh at the next
// query after them. Elsewhere, and in an update or search started from inside a
// handler, queries look at the units themselves.
#include "../CMap.h"
#include "../CUnit.h"

namespace Vorn2DEngine::internal {

// Holds the count for `map` from construction to destruction (a map's update, a route
// search); nothing when `map` is null.
class OccupancySection {
 public:
  explicit OccupancySection(const CMap* map);
  ~OccupancySection();
  OccupancySection(const OccupancySection&) = delete;
  OccupancySection& operator=(const OccupancySection&) = delete;

 private:
  bool active_;
};

// Game code may run from here until ResumeOccupancy (calls nest).
void SuspendOccupancy();
void ResumeOccupancy();

// The engine moved, struck or otherwise changed the unit in this slot of the map.
void UnitChanged(const CMap& map, int slot);

// Living units standing on the cell (x, y) of the map, or -1 when the count cannot be
// trusted now and the caller must look at the units.
int LivingUnitsOn(const CMap& map, int x, int y);

// Whether a living unit other than `except` stands on the cell (x, y), looked at unit by
// unit (below the unit bound).
bool LivingUnitOn(const CMap& map, int x, int y, const CUnit* except = nullptr);

// Whether the tile (x, y), moved onto the map, may be walked on: its walkable byte and,
// with `checkUnits`, no living unit on it (from the count where it can be trusted).
bool TileOpen(const CMap& map, int x, int y, bool checkUnits);

// The map is being destroyed.
void ForgetOccupancy(const CMap& map);

// Tests compare the engine with and without the count.
void SetOccupancyEnabled(bool enabled);

}  // namespace Vorn2DEngine::internal
