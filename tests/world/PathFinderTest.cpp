// The path finder: its edge cases, and its results against the plain linear-scan form
// on many random maps.
#include <random>

#include "ReferencePathFinder.h"
#include "WorldTest.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

class PathFinderTest : public WorldTest {
 protected:
  CPathFinder* Finder(int map = 0) {
    finder_ = std::make_unique<CPathFinder>();
    finder_->SetMap(map);
    return finder_.get();
  }
  // The route as cells.
  static std::vector<std::pair<int, int>> Route(const CPathFinder& pf) {
    std::vector<std::pair<int, int>> cells;
    for (int i = 0; i < pf.path->count; ++i) cells.emplace_back(pf.path->entries[i]->x, pf.path->entries[i]->y);
    return cells;
  }
  std::unique_ptr<CPathFinder> finder_;
};

TEST_F(PathFinderTest, NewFinderIsClearAndHoldsTwoSpareEntries) {
  CPathFinder* pf = Finder();
  EXPECT_EQ(pf->openCount, 0);
  EXPECT_EQ(pf->closedCount, 0);
  EXPECT_EQ(pf->found, 0);
  for (int i = 0; i < CPathFinder::kListSlots; ++i) {
    ASSERT_EQ(pf->openList[i].inUse, 0);
    ASSERT_EQ(pf->closedList[i].inUse, 0);
  }
  ASSERT_NE(pf->path->entries[0], nullptr);
  ASSERT_NE(pf->path->entries[1], nullptr);
  EXPECT_NE(pf->path->entries[0], pf->path->entries[1]);
  EXPECT_EQ(pf->Estimate(3, -4, 10), 70);
  EXPECT_EQ(CPathFinder::AddCost(7, 1), 8);
}

TEST_F(PathFinderTest, GoalEqualToStartIsNeverFound) {
  NewMap(0, 8, 8);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(3, 3, 3, 3);
  EXPECT_FALSE(pf->FindPath(300));
  EXPECT_EQ(pf->closedCount, 300);
  EXPECT_EQ(pf->path->count, 0);
  // On a walled-in cell the open list runs dry first.
  for (int x = 2; x <= 4; ++x)
    for (int y = 2; y <= 4; ++y)
      if (x != 3 || y != 3) Wall(0, x, y);
  pf->SetStartAndGoal(3, 3, 3, 3);
  EXPECT_FALSE(pf->FindPath(300));
  EXPECT_EQ(pf->closedCount, 0);
  EXPECT_EQ(pf->openCount, 0);
}

TEST_F(PathFinderTest, GoalNextToStartIsFoundInTheFirstExpansion) {
  NewMap(0, 8, 8);
  CPathFinder* pf = Finder();
  for (auto goal : {std::pair{4, 3}, std::pair{2, 2}, std::pair{3, 4}}) {
    pf->SetStartAndGoal(3, 3, goal.first, goal.second);
    ASSERT_TRUE(pf->FindPath(300));
    EXPECT_EQ(pf->closedCount, 0);
    EXPECT_EQ(Route(*pf), (std::vector<std::pair<int, int>>{{3, 3}, goal}));
    EXPECT_EQ(pf->path->entries[0], &pf->closedList[0]);
    EXPECT_EQ(pf->path->entries[1], &pf->openList[pf->goalIndex]);
  }
}

TEST_F(PathFinderTest, MaxClosedOneStopsAtTheFirstClosedNode) {
  NewMap(0, 8, 8);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(0, 0, 3, 0);
  EXPECT_FALSE(pf->FindPath(1));
  EXPECT_EQ(pf->closedCount, 1);
  EXPECT_EQ(pf->path->count, 0);
  pf->SetStartAndGoal(0, 0, 3, 0);
  EXPECT_FALSE(pf->FindPath(2));  // (2, 0) is closed second, before its expansion reaches the goal
  pf->SetStartAndGoal(0, 0, 3, 0);
  ASSERT_TRUE(pf->FindPath(3));
  EXPECT_EQ(Route(*pf), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
}

TEST_F(PathFinderTest, EqualCostsExpandTheLowerSlotFirst) {
  // From (0, 0) to (3, 3) past a wall on (1, 1): the first expansion opens (1, 0) in slot 1
  // and (0, 1) in slot 2, both of f 6, the lowest; slot 1 is closed first.
  NewMap(0, 8, 8);
  Wall(0, 1, 1);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(0, 0, 3, 3);
  ASSERT_TRUE(pf->FindPath(300));
  EXPECT_EQ(pf->closedList[1].x, 1);
  EXPECT_EQ(pf->closedList[1].y, 0);
  EXPECT_EQ(pf->closedList[1].f, 6);
  EXPECT_EQ(Route(*pf).at(1), (std::pair<int, int>{1, 0}));
}

TEST_F(PathFinderTest, FreedOpenSlotsAreTakenAgainLowestFirst) {
  // (5, 6) leaves open slot 2 when it is closed; (5, 7) takes it, then the goal does.
  NewMap(0, 12, 12);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(5, 5, 5, 8);
  ASSERT_TRUE(pf->FindPath(300));
  EXPECT_EQ(pf->goalIndex, 2);
  EXPECT_EQ(pf->closedList[1].y, 6);
  EXPECT_EQ(pf->closedList[2].y, 7);
  EXPECT_EQ(Route(*pf), (std::vector<std::pair<int, int>>{{5, 5}, {5, 6}, {5, 7}, {5, 8}}));
}

TEST_F(PathFinderTest, AnOpenCellKeepsItsParentUnlessReachedMoreCheaply) {
  // (1, -1) is opened from the start with g 1; from (1, 0) it would cost 2: it keeps the start.
  NewMap(0, 8, 8);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(0, 0, 3, 0);
  ASSERT_TRUE(pf->FindPath(3));
  for (int i = 0; i < CPathFinder::kListSlots; ++i) {
    const CPathNode& n = pf->openList[i];
    if (n.inUse && n.x == 1 && n.y == -1) {
      EXPECT_EQ(n.parent, &pf->closedList[0]);
      EXPECT_EQ(n.g, 1);
    }
  }
}

TEST_F(PathFinderTest, BlockedGoalAndLivingUnitsFindNoRoute) {
  NewMap(0, 8, 8);
  CPathFinder* pf = Finder();
  Wall(0, 6, 6);
  pf->SetStartAndGoal(1, 1, 6, 6);
  EXPECT_FALSE(pf->FindPath(300));
  EXPECT_EQ(pf->path->count, 0);
  CUnit* standing = Unit(0, 0, 4.0f, 1.0f);
  pf->SetStartAndGoal(1, 1, 4, 1);
  EXPECT_FALSE(pf->FindPath(300));
  standing->health = 0.0f;  // a fallen unit blocks nothing
  pf->SetStartAndGoal(1, 1, 4, 1);
  EXPECT_TRUE(pf->FindPath(300));
  Finder(2);  // a map slot without a map: every cell is closed
  finder_->SetStartAndGoal(1, 1, 2, 1);
  EXPECT_FALSE(finder_->FindPath(300));
}

TEST_F(PathFinderTest, RoutesMayPassBeyondTheEdge) {
  // Cells left of column 0 take column 0's walkability, so the search may walk there.
  NewMap(0, 3, 6);
  for (int y = 0; y < 6; ++y) Wall(0, 1, y);
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(0, 0, -1, 5);
  ASSERT_TRUE(pf->FindPath(300));
  EXPECT_EQ(Route(*pf).back(), (std::pair<int, int>{-1, 5}));
  int beyond = 0;
  for (auto cell : Route(*pf)) beyond += cell.first == -1;
  EXPECT_GE(beyond, 2);
  // A wall on the edge blocks the cells beyond it too.
  Wall(0, 0, 5);
  pf->SetStartAndGoal(0, 0, -1, 5);
  EXPECT_FALSE(pf->FindPath(300));
  Wall(0, 0, 3);
  pf->SetStartAndGoal(0, 0, 0, 4);
  EXPECT_FALSE(pf->FindPath(300));  // neither column 0 nor -1 leads past row 3
}

TEST_F(PathFinderTest, ARouteFoundFirstIsNotAlwaysTheCheapest) {
  // The goal is taken when it is first opened. Here the estimate (straight steps only)
  // pulls the search right along the top row, and the goal is opened from (3, 3): four
  // steps, where the way down the left side takes three.
  const char* rows[] = {
      "######",
      "#S...#",
      "#.#..#",
      "##...#",
      "#..G.#",
      "######",
  };
  NewMap(0, 6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      if (rows[y][x] == '#') Wall(0, x, y);
  const std::vector<std::pair<int, int>> found = {{1, 1}, {2, 1}, {3, 2}, {3, 3}, {3, 4}};
  const std::vector<std::pair<int, int>> cheapest = {{1, 1}, {1, 2}, {2, 3}, {3, 4}};
  CPathFinder* pf = Finder();
  pf->SetStartAndGoal(1, 1, 3, 4);
  ASSERT_TRUE(pf->FindPath(300));
  EXPECT_EQ(Route(*pf), found);
  // Both are routes: each step goes to one of the eight neighbours, onto an enterable cell.
  for (const auto& route : {found, cheapest}) {
    for (size_t i = 1; i < route.size(); ++i) {
      EXPECT_LE(std::abs(route[i].first - route[i - 1].first), 1);
      EXPECT_LE(std::abs(route[i].second - route[i - 1].second), 1);
      unsigned char walkable = 0;
      ASSERT_TRUE(world->IsTileWalkable(0, route[i].first, route[i].second, &walkable, true));
      EXPECT_EQ(walkable, 1) << route[i].first << "," << route[i].second;
    }
  }
  EXPECT_GT(Route(*pf).size(), cheapest.size());
}

// The two forms agree on everything a caller can see: result, counters, the route's
// cells and the list slots its nodes occupy.
void ExpectSameSearch(CPathFinder& pf, ReferencePathFinder& ref, bool found, bool refFound, const char* what) {
  ASSERT_EQ(found, refFound) << what;
  ASSERT_EQ(pf.found, ref.found) << what;
  ASSERT_EQ(pf.closedCount, ref.closedCount) << what;
  ASSERT_EQ(pf.openCount, ref.openCount) << what;
  ASSERT_EQ(pf.path->count, ref.pathCount) << what;
  if (found) {
    ASSERT_EQ(pf.goalIndex, ref.goalIndex) << what;
  }
  for (int i = 0; i < pf.path->count; ++i) {
    const CPathNode* n = pf.path->entries[i];
    const ReferencePathFinder::Node* r = ref.path[i];
    ASSERT_EQ(n->x, r->x) << what << " entry " << i;
    ASSERT_EQ(n->y, r->y) << what << " entry " << i;
    const bool inOpen = n >= pf.openList && n < pf.openList + CPathFinder::kListSlots;
    ASSERT_EQ(inOpen, r >= ref.open && r < ref.open + ReferencePathFinder::kSlots) << what << " entry " << i;
    ASSERT_EQ(n - (inOpen ? pf.openList : pf.closedList), r - (inOpen ? ref.open : ref.closed)) << what;
    ASSERT_EQ(n->g, r->g) << what;
  }
}

TEST_F(PathFinderTest, AgreesWithThePlainListsOnRandomMaps) {
  std::mt19937 rng(20261220);
  ReferencePathFinder ref([this](int x, int y) {
    unsigned char r = 0;
    return world->IsTileWalkable(0, x, y, &r, true) ? int(r) : 0;
  });
  const int sizes[][2] = {{4, 4}, {16, 9}, {32, 32}, {64, 20}, {1, 40}};
  const double densities[] = {0.0, 0.15, 0.3, 0.45};
  int maps = 0, foundCount = 0;
  CPathFinder pf;  // one finder for every search: each starts from what the last left
  pf.SetMap(0);
  const int limits[] = {300, 40, 300, 5, 300, 1, 120, 300, 60, 1000};
  for (int round = 0; round < 30; ++round) {
    for (auto size : sizes) {
      for (double density : densities) {
        if (maps >= 500) break;
        ++maps;
        NewMap(0, size[0], size[1]);
        std::bernoulli_distribution wall(density);
        for (int y = 0; y < size[1]; ++y)
          for (int x = 0; x < size[0]; ++x)
            if (wall(rng)) Wall(0, x, y);
        std::uniform_int_distribution<int> col(-1, size[0]), row(-1, size[1]);
        for (int u = 0; u < 3; ++u) Unit(0, u, float(col(rng)), float(row(rng)))->health = u == 2 ? 0.0f : 50.0f;
        for (int search = 0; search < 3; ++search) {  // several searches on each map
          const int maxClosed = limits[(maps + search) % 10];
          const int sx = col(rng), sy = row(rng), gx = col(rng), gy = row(rng);
          pf.SetStartAndGoal(sx, sy, gx, gy);
          ref.SetStartAndGoal(sx, sy, gx, gy);
          const bool found = pf.FindPath(maxClosed);
          const bool refFound = ref.FindPath(maxClosed);
          foundCount += found;
          char what[128];
          std::snprintf(what, sizeof what, "map %d %dx%d density %.2f search %d (%d,%d)->(%d,%d) max %d", maps, size[0],
                        size[1], density, search, sx, sy, gx, gy, maxClosed);
          ExpectSameSearch(pf, ref, found, refFound, what);
        }
      }
    }
  }
  EXPECT_GE(maps, 500);
  EXPECT_GT(foundCount, 450);  // the comparison covers found routes, not only failures
}

}  // namespace
}  // namespace vorn_test
