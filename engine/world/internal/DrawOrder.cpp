#include "DrawOrder.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "../../common/SlotTable.h"
#include "../CMapObject.h"
#include "../CUnit.h"

namespace Vorn2DEngine::internal {

namespace {

// The keys of one sort, in list order, with the entry each row stands for. Exchanging
// three small values instead of whole entries keeps the passes inside the cache.
struct SortKeys {
  float pos[kDrawListEntries];   // y (or x)
  float near[kDrawListEntries];  // y - sizeY + 1 (or the same along x)
  uint16_t entry[kDrawListEntries];
};
SortKeys g_keys;

// One pass carries the element being compared along in registers: at each step the
// following element either goes before it (an exchange) or becomes the carried one. The
// choice is made without branches, which random orders would mispredict half the time.
void BubbleSort(SortKeys& k, int count) {
  for (int n = count - 2; n >= 0; --n) {
    float pos = k.pos[0], near = k.near[0];
    uint16_t entry = k.entry[0];
    int exchanged = 0;
    for (int j = 0; j <= n; ++j) {
      const float nextPos = k.pos[j + 1], nextNear = k.near[j + 1];
      const uint16_t nextEntry = k.entry[j + 1];
      const int swap = (nextPos <= pos) & (nextNear < near);
      exchanged |= swap;
      k.pos[j] = swap ? nextPos : pos;
      k.near[j] = swap ? nextNear : near;
      k.entry[j] = swap ? nextEntry : entry;
      pos = swap ? pos : nextPos;
      near = swap ? near : nextNear;
      entry = swap ? entry : nextEntry;
    }
    k.pos[n + 1] = pos;
    k.near[n + 1] = near;
    k.entry[n + 1] = entry;
    if (!exchanged) break;
  }
}

}  // namespace

int BuildDrawList(const CMap& map, DrawEntry* list) {
  int n = 0;
  const auto object = [&](int i, const CMapObject* o) { list[n++] = DrawEntry{i, o->x, o->y, o->sizeX, o->sizeY, 0}; };
  const auto unit = [&](int i, const CUnit* u) { list[n++] = DrawEntry{i, u->x, u->y, 1, 1, 1}; };
  ForEachOccupied(map.objects, object, map.objectBound);
  ForEachOccupied(map.units, unit, map.unitBound);
  return n;
}

void SortDrawList(DrawEntry* list, int count) {
  static DrawEntry sorted[kDrawListEntries];
  SortKeys& k = g_keys;
  if (count > kDrawListEntries) count = kDrawListEntries;
  for (int i = 0; i < count; ++i) {
    k.entry[i] = static_cast<uint16_t>(i);
    k.pos[i] = list[i].y;
    k.near[i] = list[i].y - float(list[i].sizeY) + 1.0f;
  }
  BubbleSort(k, count);
  for (int i = 0; i < count; ++i) {
    const DrawEntry& e = list[k.entry[i]];
    k.pos[i] = e.x;
    k.near[i] = e.x - float(e.sizeX) + 1.0f;
  }
  BubbleSort(k, count);
  for (int i = 0; i < count; ++i) sorted[i] = list[k.entry[i]];
  std::copy(sorted, sorted + count, list);
}

}  // namespace Vorn2DEngine::internal
