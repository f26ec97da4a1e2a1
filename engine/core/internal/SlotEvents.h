#pragma once
// Events an object of a slot table raises about itself, with a = its slot.
#include "DeletionWatch.h"
#include "RootAccess.h"

namespace Vorn2DEngine::internal {

// Raises (type, slot, b) once for every slot of an N-slot table that holds `object`,
// slot 0 first. `table()` gives the table, or null when its owner is gone; it is asked
// again before each slot, since a handler may shut the owner down. The handlers run
// before this returns and may delete the object: false when they did, so the caller
// touches nothing of it any more.
template <int N, typename Object, typename Table>
bool RaiseForEachSlotHolding(Object* object, int type, int b, Table table) {
  void* self = object;
  DeletionWatch watch(&self, 1);
  for (int slot = 0; slot < N; ++slot) {
    Object* const* slots = table();
    if (!slots) break;
    if (slots[slot] != self) continue;
    RaiseEvent(type, slot, b);
    if (!self) return false;
  }
  return true;
}

}  // namespace Vorn2DEngine::internal
