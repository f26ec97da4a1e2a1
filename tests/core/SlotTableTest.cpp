// The subsystems' slot tables: which slots are free and taken, releasing a slot, and
// every slot, when a game has put one object into more slots than one; and the passes
// over them: the empty check and the visit of occupied slots, with objects in every lane
// of the wide loads, in the slots after the last whole block, and passes that stop below
// the table's end.
#include <gtest/gtest.h>

#include <vector>

#include "core/internal/RootAccess.h"
#include "common/SlotTable.h"
#include "core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {

int g_deleted = 0;

struct Counted {
  ~Counted() { ++g_deleted; }
};

}  // namespace

// A slot takes an object when its number lies inside the table and it is empty; it
// holds one when it lies inside and is not.
TEST(SlotTable, VacantAndOccupiedSlots) {
  Counted* table[8] = {};
  table[2] = new Counted();
  const struct {
    int slot;
    bool vacant, occupied;
  } cases[] = {{-1, false, false}, {0, true, false}, {2, false, true}, {7, true, false}, {8, false, false},
               {-2147483647 - 1, false, false}, {2147483647, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(internal::Vacant(table, c.slot), c.vacant);
    EXPECT_EQ(internal::Occupied(table, c.slot), c.occupied);
  }
  internal::ReleaseAll(table);
}

TEST(SlotTable, AnObjectInTwoSlotsIsDeletedOnceAndLeavesBothEmpty) {
  struct Case {
    const char* what;
    void (*release)(Counted* (&table)[8]);
    bool othersStay;
  };
  const Case cases[] = {
      {"the slot released", [](Counted* (&table)[8]) { EXPECT_TRUE(internal::ReleaseSlot(table, 2)); }, true},
      {"the other slot released", [](Counted* (&table)[8]) { EXPECT_TRUE(internal::ReleaseSlot(table, 5)); }, true},
      {"every slot released", [](Counted* (&table)[8]) { internal::ReleaseAll(table); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Counted* table[8] = {};
    table[2] = new Counted();
    table[5] = table[2];
    table[7] = new Counted();
    g_deleted = 0;
    c.release(table);
    EXPECT_EQ(g_deleted, c.othersStay ? 1 : 2);
    EXPECT_FALSE(internal::Occupied(table, 2));
    EXPECT_FALSE(internal::Occupied(table, 5));
    EXPECT_FALSE(internal::ReleaseSlot(table, 5));
    EXPECT_EQ(internal::Occupied(table, 7), c.othersStay);
    internal::ReleaseAll(table);
    EXPECT_EQ(g_deleted, 2);
  }
}

namespace {

// Objects of the engine's documented kinds that count their deletion, as a game's own
// subclasses may.
struct CountedStream : CVideoStream {
  ~CountedStream() override { ++g_deleted; }
};
struct CountedWindow : CGUIWindow {
  ~CountedWindow() override { ++g_deleted; }
};
struct CountedRenderSurface : CRenderSurface {
  ~CountedRenderSurface() override { ++g_deleted; }
};

template <typename Counted, typename T, int N>
void PlaceTwice(T* (&table)[N]) {
  table[3] = new Counted();
  table[4] = table[3];
}

}  // namespace

// A game that writes one object into two slots of a public table and then frees one of
// the slots, or all of them, or shuts the engine down, has it deleted once.
TEST(SlotTable, AGameObjectInTwoSlotsOfAPublicTableIsDeletedOnce) {
  struct Case {
    const char* what;
    void (*place)(CRoot& root);
    bool (*freeSlots)(CRoot& root);  // null: the shutdown releases it
  };
  const Case cases[] = {
      {"video streams", [](CRoot& r) { PlaceTwice<CountedStream>(r.videoSystem->videos); }, nullptr},
      {"windows, all deleted", [](CRoot& r) { PlaceTwice<CountedWindow>(r.guiManager->windows); },
       [](CRoot& r) { return r.guiManager->DeleteAllWindows(); }},
      {"windows, one deleted", [](CRoot& r) { PlaceTwice<CountedWindow>(r.guiManager->windows); },
       [](CRoot& r) { return r.guiManager->DeleteWindow(4); }},
      {"render surfaces", [](CRoot& r) { PlaceTwice<CountedRenderSurface>(r.graphicSystem->renderSurfaces); },
       nullptr},
      {"render surfaces, one freed",
       [](CRoot& r) { PlaceTwice<CountedRenderSurface>(r.graphicSystem->renderSurfaces); },
       [](CRoot& r) { return r.graphicSystem->FreeRenderSurface(3); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRoot* root = CreateRoot();
    ASSERT_TRUE(root->Init("slots.log", 320, 240, 32));
    g_deleted = 0;
    c.place(*root);
    if (c.freeSlots) {
      EXPECT_TRUE(c.freeSlots(*root));
      EXPECT_EQ(g_deleted, 1);
    }
    root->Shutdown();
    EXPECT_EQ(g_deleted, 1);
    delete root;
  }
}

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
