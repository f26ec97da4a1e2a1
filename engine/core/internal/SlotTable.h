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

// True when the slot number lies inside the table and the slot is empty: a slot an
// object may be placed in.
template <typename T, int N>
bool Vacant(T* const (&table)[N], int slot) {
  return slot >= 0 && slot < N && table[slot] == nullptr;
}

// Deletes the object in the slot and empties it; false when the slot number lies
// outside the table or the slot is empty. The tables are public, so a game may have
// put one object into more slots than one: every slot holding it is emptied, and it is
// deleted once.
template <typename T, int N>
bool ReleaseSlot(T* (&table)[N], int slot) {
  if (!Occupied(table, slot)) return false;
  T* entry = table[slot];
  // Emptied first, so a destructor that looks sees it gone.
  for (T*& other : table) {
    if (other == entry) other = nullptr;
  }
  delete entry;
  return true;
}

// Deletes every object of the table and empties every slot.
template <typename T, int N>
void ReleaseAll(T* (&table)[N]) {
  for (int slot = 0; slot < N; ++slot) ReleaseSlot(table, slot);
}

}  // namespace Vorn2DEngine::internal
