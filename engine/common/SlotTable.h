#pragma once
// The fixed slot tables of the subsystems: arrays of owning pointers, null = empty.
// Passes over a whole table look at it eight slots (four 16-byte loads) at a time, so a
// table with few or no objects costs a quick look over its pointers and nothing more.
#include <emmintrin.h>

namespace Vorn2DEngine::internal {

namespace slot_table {

enum { kBlock = 8 };  // slots looked at together: 64 bytes of pointers

// True when none of the kBlock slots from `slots` holds an object: four 16-byte loads
// and one test, where a plain loop takes a load and a branch a slot.
template <typename T>
bool BlockIsEmpty(T* const* slots) {
  static_assert(sizeof(T*) * kBlock == 4 * sizeof(__m128i), "a block is four 16-byte loads");
  const __m128i* p = reinterpret_cast<const __m128i*>(slots);
  const __m128i any = _mm_or_si128(_mm_or_si128(_mm_loadu_si128(p), _mm_loadu_si128(p + 1)),
                                   _mm_or_si128(_mm_loadu_si128(p + 2), _mm_loadu_si128(p + 3)));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

}  // namespace slot_table

// True when no slot of the table holds an object: the whole table in one pass of wide
// loads into independent accumulators, with a single test at the end (the slots after
// the last whole block one by one).
template <typename T, int N>
bool TableIsEmpty(T* const (&table)[N]) {
  constexpr int kWhole = N / slot_table::kBlock * slot_table::kBlock;
  const __m128i* p = reinterpret_cast<const __m128i*>(table);
  __m128i a0 = _mm_setzero_si128(), a1 = a0, a2 = a0, a3 = a0;
  for (int i = 0; i < kWhole / 2; i += 4) {
    a0 = _mm_or_si128(a0, _mm_loadu_si128(p + i));
    a1 = _mm_or_si128(a1, _mm_loadu_si128(p + i + 1));
    a2 = _mm_or_si128(a2, _mm_loadu_si128(p + i + 2));
    a3 = _mm_or_si128(a3, _mm_loadu_si128(p + i + 3));
  }
  const __m128i any = _mm_or_si128(_mm_or_si128(a0, a1), _mm_or_si128(a2, a3));
  bool empty = _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
  for (int slot = kWhole; slot < N; ++slot) empty = empty && !table[slot];
  return empty;
}

// Calls visit(slot, object) for each slot below `end` (at most N) that holds an object,
// in slot order; runs of empty slots are passed over a block at a time.
template <typename T, int N, typename Visit>
void ForEachOccupied(T* const (&table)[N], Visit visit, int end = N) {
  const int n = end < 0 ? 0 : end > N ? N : end;
  int slot = 0;
  for (; slot + slot_table::kBlock <= n; slot += slot_table::kBlock) {
    if (slot_table::BlockIsEmpty(table + slot)) continue;
    for (int s = slot; s < slot + slot_table::kBlock; ++s)
      if (table[s]) visit(s, table[s]);
  }
  for (; slot < n; ++slot)
    if (table[slot]) visit(slot, table[slot]);
}

// The number of slots below `end` (at most N) that hold an object.
template <typename T, int N>
int CountOccupied(T* const (&table)[N], int end = N) {
  int n = 0;
  ForEachOccupied(table, [&n](int, T*) { ++n; }, end);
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
