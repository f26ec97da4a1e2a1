// The passes over slot tables: the empty check and the visit of occupied slots, with
// objects in every lane of the wide loads, in the slots after the last whole block, and
// passes that stop below the table's end.
#include <gtest/gtest.h>

#include <vector>

#include "core/internal/SlotTable.h"

namespace vorn_test {
namespace {

using Vorn2DEngine::internal::CountOccupied;
using Vorn2DEngine::internal::ForEachOccupied;
using Vorn2DEngine::internal::TableIsEmpty;

constexpr int kSlots = 37;  // four whole blocks of eight and five slots after them

struct Table {
  int objects[kSlots] = {};
  int* slots[kSlots] = {};
  explicit Table(const std::vector<int>& occupied) {
    for (int s : occupied) slots[s] = &objects[s];
  }
};

TEST(SlotTable, AnObjectInAnySlotMakesTheTableNotEmpty) {
  EXPECT_TRUE(TableIsEmpty(Table({}).slots));
  for (int slot = 0; slot < kSlots; ++slot) {
    EXPECT_FALSE(TableIsEmpty(Table({slot}).slots)) << "slot " << slot;
  }
}

TEST(SlotTable, OccupiedSlotsAreVisitedInOrderBelowTheEnd) {
  struct Case {
    std::vector<int> occupied;
    int end;
    std::vector<int> visited;
  };
  const Case cases[] = {
      {{}, kSlots, {}},
      {{0, 7, 8, 15, 31, 32, 36}, kSlots, {0, 7, 8, 15, 31, 32, 36}},
      {{3, 20, 33, 35}, kSlots, {3, 20, 33, 35}},
      {{0, 7, 8, 15, 31, 32, 36}, 32, {0, 7, 8, 15, 31}},  // an end on a block's edge
      {{5, 6, 7, 8, 9}, 7, {5, 6}},                        // an end inside a block
      {{33, 34, 35, 36}, 35, {33, 34}},                    // an end among the last slots
      {{1, 36}, 1000, {1, 36}},                            // an end past the table: all of it
      {{0, 1}, 0, {}},
      {{0, 1}, -5, {}},
  };
  for (const Case& c : cases) {
    Table t(c.occupied);
    std::vector<int> visited;
    ForEachOccupied(t.slots, [&](int slot, int* object) {
      EXPECT_EQ(object, &t.objects[slot]);
      visited.push_back(slot);
    }, c.end);
    EXPECT_EQ(visited, c.visited) << "end " << c.end;
    EXPECT_EQ(CountOccupied(t.slots, c.end), static_cast<int>(c.visited.size())) << "end " << c.end;
  }
  EXPECT_EQ(CountOccupied(Table({0, 9, 36}).slots), 3);
}

}  // namespace
}  // namespace vorn_test
