#pragma once
// The A* route finder of one unit slot. Internal to the world: the game never sees it.

namespace Vorn2DEngine {

namespace internal {
class PathSearch;
}

// One node of the open or closed list.
struct CPathNode {
  /// The node this cell was reached from; null for the start.
  CPathNode* parent;  // the node this cell was reached from; null for the start
  /// The cost from the start: one a step.
  int g;              // cost from the start
  /// The estimate to the goal (`CPathFinder::Estimate`).
  int h;              // estimate to the goal
  /// g + h, the order of expansion.
  int f;              // g + h, the order of expansion
  /// 1 while the slot holds a node.
  int inUse;          // 1 while the slot holds a node
  /// The node's cell.
  int x;
  /// The node's cell.
  int y;
};

// The result of the last search: entries 0 to count - 1, start first.
struct CPath {
  /// The longest route stored: 1000 cells.
  enum { kEntries = 1000 };
  /// The route's cells, start first; they point into the path finder's lists.
  CPathNode* entries[kEntries];
  /// The cells of the route; 0: none.
  int count;
};

// Finds a route of cells between two cells of one world map. The nodes live in two fixed
// lists of 1000 slots; a new node always takes the lowest free slot, the node expanded
// next is the open one of lowest f (the lowest slot among equals), and the goal counts as
// found as soon as it enters the open list. A search allocates nothing.
class CPathFinder {
 public:
  /// The slots of each node list.
  enum { kListSlots = 1000 };

  /// Makes a path finder of map 0 with empty lists and an empty route, whose first two
  /// entries are spare nodes for the two-cell routes of `CUnit::MoveTo`.
  CPathFinder();
  /// Deletes its lists and its route.
  ~CPathFinder();
  /// Not copied: the route points into the path finder's own lists.
  CPathFinder(const CPathFinder&) = delete;
  /// Not copied: the route points into the path finder's own lists.
  CPathFinder& operator=(const CPathFinder&) = delete;

  /// Clears both lists, the counters, start, goal and found flag, and empties the path.
  void Reset();
  /// `Reset`, then sets the start and goal cells of the next search.
  void SetStartAndGoal(int startX, int startY, int goalX, int goalY);
  /// Sets the world map slot the searches look at (`map`).
  void SetMap(int map);
  /// The estimate from (x, y) to the goal: the distance along the axes times `factor` (the
  /// step's cost), stopping at the int range.
  int Estimate(int x, int y, int factor) const;
  /// a + b, stopping at the int range.
  static int AddCost(int a, int b);
  /// Searches from start to goal over the cells of `map`: eight neighbours a cell, a cell
  /// entered when the world's walkability with units allows it (a cell outside the map is
  /// answered by the nearest edge tile; the start is not asked); gives up once `maxClosed`
  /// nodes were closed, the closed list is full or no open node is left (a full open list
  /// takes no more nodes). True when a route was found, which then stands
  /// in `path`, start first; a route of more than 1000 cells counts as not found. On the
  /// frame-loop thread only.
  bool FindPath(int maxClosed);

  /// The open list: kListSlots nodes, owned.
  CPathNode* openList;
  /// The closed list: kListSlots nodes, owned; slot 0 holds the start.
  CPathNode* closedList;
  /// The route of the last search that found one (or a two-cell route of `CUnit::MoveTo`),
  /// owned.
  CPath* path;
  /// The nodes in the open list.
  int openCount;
  /// The nodes closed since the last `Reset`, the start not counted.
  int closedCount;
  /// The start cell.
  int startX, startY;
  /// The goal cell.
  int goalX, goalY;
  /// 1 once the goal entered the open list.
  int found;
  /// The open-list slot of the goal, once found.
  int goalIndex;
  /// The world map slot searched.
  int map;

 private:
  friend class internal::PathSearch;
  CPathNode spare_[2];  // the entries of a two-cell route before the first search
  int openHigh_;        // slots at and above these were never used since the last clear
  int closedHigh_;
};

}  // namespace Vorn2DEngine
