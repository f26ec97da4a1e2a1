#pragma once
// The fixed slot tables of the subsystems: arrays of owning pointers, null = empty.

namespace Vorn2DEngine::internal {

// The number of slots that hold an object; every slot is looked at.
template <typename T, int N>
int CountOccupied(T* const (&table)[N]) {
  int n = 0;
  for (T* entry : table) n += entry != nullptr;
  return n;
}

// True when the slot number lies inside the table and the slot holds an object.
template <typename T, int N>
bool Occupied(T* const (&table)[N], int slot) {
  return slot >= 0 && slot < N && table[slot] != nullptr;
}

}  // namespace Vorn2DEngine::internal
