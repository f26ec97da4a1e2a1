// The depth sort against the plain bubble sort of whole entries, on random lists.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "world/internal/DrawOrder.h"

using Vorn2DEngine::internal::DrawEntry;

namespace vorn_test {
namespace {

// The two sorts as described: bubble passes over the whole entries, rows then columns.
void PlainSort(std::vector<DrawEntry>& list) {
  // Works on one axis: pos is an entry's last tile and pos - size + 1 its first.
  auto pass = [&](auto pos, auto size) {
    // The cast to int matters for an empty list, where n starts at -2 and the loop is skipped.
    for (int n = int(list.size()) - 2; n >= 0; --n) {
      bool exchanged = false;
      for (int j = 0; j <= n; ++j) {
        DrawEntry& a = list[j];
        DrawEntry& b = list[j + 1];
        // Entries swap only if b ends no later than a and starts strictly earlier. With a at 5,
        // size 1, a b at 4 moves ahead; with a of size 3, starting at 3, it stays. Such nested
        // spans have no order between them, so the result depends on the sequence of exchanges.
        if (pos(b) <= pos(a) && pos(b) - size(b) + 1 < pos(a) - size(a) + 1) {
          std::swap(a, b);
          exchanged = true;
        }
      }
      if (!exchanged) break;
    }
  };
  // Columns run second, on the order the rows left.
  pass([](const DrawEntry& e) { return e.y; }, [](const DrawEntry& e) { return float(e.sizeY); });
  pass([](const DrawEntry& e) { return e.x; }, [](const DrawEntry& e) { return float(e.sizeX); });
}

TEST(DrawOrderTest, SortGivesThePlainBubbleSortsOrder) {
  std::mt19937 rng(1024);
  for (int round = 0; round < 300; ++round) {
    std::uniform_int_distribution<int> count(0, round < 290 ? 60 : 1024), size(-1, 4);
    std::uniform_real_distribution<float> pos(-3.0f, 12.0f);
    std::vector<DrawEntry> list(count(rng));
    for (size_t i = 0; i < list.size(); ++i) {
      // Whole and halved positions make ties common.
      const float x = round % 2 ? std::floor(pos(rng)) : std::round(pos(rng) * 2) / 2;
      // The slot records the starting index, so comparing slots later compares whole orders, ties
      // included.
      list[i] = DrawEntry{int(i), x, std::floor(pos(rng)), size(rng), size(rng), static_cast<unsigned char>(i % 2)};
    }
    std::vector<DrawEntry> expected = list;
    PlainSort(expected);
    Vorn2DEngine::internal::SortDrawList(list.data(), int(list.size()));
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) ASSERT_EQ(list[i].slot, expected[i].slot) << "round " << round << " at " << i;
  }
}

TEST(DrawOrderTest, EqualRowsAndSizesKeepTheirOrder) {
  // Only the slot and the last field differ, so neither may influence the order.
  std::vector<DrawEntry> list = {{0, 1, 5, 1, 2, 0}, {1, 1, 5, 1, 2, 1}, {2, 1, 5, 1, 2, 0}};
  Vorn2DEngine::internal::SortDrawList(list.data(), 3);
  EXPECT_EQ(list[0].slot, 0);
  EXPECT_EQ(list[1].slot, 1);
  EXPECT_EQ(list[2].slot, 2);
}

}  // namespace
}  // namespace vorn_test
