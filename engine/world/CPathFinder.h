#pragma once
// The A* route finder of one unit slot. Internal to the world: the game never sees it.

namespace Vorn2DEngine {

namespace internal {
class PathSearch;
}

// One node of the open or closed list.
struct CPathNode {
  CPathNode* parent;  // the node this cell was reached from; null for the start
  int g;              // cost from the start
  int h;              // estimate to the goal
  int f;              // g + h, the order of expansion
  int inUse;          // 1 while the slot holds a node
  int x;
  int y;
};

// The result of the last search: entries 0 to count - 1, start first.
struct CPath {
  enum { kEntries = 1000 };
  CPathNode* entries[kEntries];
  int count;
};

// Finds a route of cells between two cells of one world map. The nodes live in two fixed
// lists of 1000 slots; a new node always takes the lowest free slot, the node expanded
// next is the open one of lowest f (the lowest slot among equals), and the goal counts as
// found as soon as it enters the open list. A search allocates nothing.
class CPathFinder {
 public:
  enum { kListSlots = 1000 };

  CPathFinder();
  ~CPathFinder();
  CPathFinder(const CPathFinder&) = delete;
  CPathFinder& operator=(const CPathFinder&) = delete;

  // Clears both lists, the counters, start, goal and found flag, and empties the path.
  void Reset();
  void SetStartAndGoal(int startX, int startY, int goalX, int goalY);
  void SetMap(int map);
  int Estimate(int x, int y, int factor) const;
  static int AddCost(int a, int b);
  // Searches from start to goal, giving up once maxClosed nodes were closed; true when a
  // route was found, which then stands in `path`.
  bool FindPath(int maxClosed);

  CPathNode* openList;
  CPathNode* closedList;
  CPath* path;
  int openCount;
  int closedCount;
  int startX, startY;
  int goalX, goalY;
  int found;
  int goalIndex;
  int map;

 private:
  friend class internal::PathSearch;
  CPathNode spare_[2];  // the entries of a two-cell route before the first search
  int openHigh_;        // slots at and above these were never used since the last clear
  int closedHigh_;
};

}  // namespace Vorn2DEngine
