#pragma once
// The order in which a map draws its objects and units: a list built in slot order
// (objects, then units) and put back to front by two bubble sorts, by rows and then by
// columns.
#include "../CMap.h"
#include "WorldAccess.h"

namespace Vorn2DEngine::internal {

struct DrawEntry {
  int slot;
  float x, y;
  int sizeX, sizeY;  // footprint in tiles; 1 x 1 for a unit
  unsigned char isUnit;
};

enum { kDrawListEntries = CMap::kUnitSlots + CMap::kObjectSlots };

// Fills `list` (kDrawListEntries entries) with the present objects below objectBound and
// the present units below unitBound; returns the count.
int BuildDrawList(const CMap& map, DrawEntry* list);

// Row sort, then column sort. Neighbours are exchanged when the later one lies no further
// along the axis and its footprint's near edge (position - size + 1) is nearer; a pass
// without exchange ends the sort.
void SortDrawList(DrawEntry* list, int count);

}  // namespace Vorn2DEngine::internal
