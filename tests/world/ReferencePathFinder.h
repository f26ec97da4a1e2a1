/*
 * Searches a grid for a route, as the yardstick for the path finder tests. SetStartAndGoal clears
 * the lists and must come before each FindPath, which then alternates between opening the
 * neighbours of a closed node and closing the cheapest open one. It ends when the goal is opened,
 * the open list is empty or the limit is reached. New nodes take the lowest free slot and ties go
 * to the lowest slot, so slot order decides the result along with cost.
 */
#pragma once
// The path finder in its plain form: two fixed lists of 1000 nodes, every lookup a
// linear scan in slot order. The engine's path finder must give exactly its results
// (found flag, counters, route cells and the list slots the route's nodes occupy).
#include <cstdlib>
#include <functional>

namespace vorn_test {

class ReferencePathFinder {
 public:
  enum { kSlots = 1000 };
  struct Node {
    Node* parent;
    int g, h, f, inUse, x, y;
  };
  // Step cost of entering a cell (0 = blocked), as the world's walkability query gives it.
  using Walkable = std::function<int(int x, int y)>;

  explicit ReferencePathFinder(Walkable walkable) : walkable_(std::move(walkable)) {
    open = new Node[kSlots]();
    closed = new Node[kSlots]();
  }
  ~ReferencePathFinder() {
    delete[] open;
    delete[] closed;
  }

  // Coordinates keep their old values, which is harmless because they are read only for nodes in
  // use.
  void SetStartAndGoal(int sx, int sy, int gx, int gy) {
    for (int i = 0; i < kSlots; ++i) {
      for (Node* list : {open, closed}) {
        list[i].parent = nullptr;
        list[i].g = list[i].h = list[i].f = list[i].inUse = 0;
      }
    }
    openCount = closedCount = found = 0;
    pathCount = 0;
    startX = sx, startY = sy, goalX = gx, goalY = gy;
  }

  // The start goes straight into closed slot 0 and is not counted in closedCount. With maxClosed 1
  // the search therefore ends after one expansion, unless that one opens the goal.
  bool FindPath(int maxClosed) {
    Node& s = closed[0];
    s.inUse = 1;
    s.x = startX;
    s.y = startY;
    s.h = Estimate(startX, startY, 0);
    s.f = s.h;
    int current = 0;
    for (;;) {
      Expand(closed[current]);
      // Tested after the whole expansion, so neighbours that come after the goal are opened too
      // and count in openCount.
      if (found) {
        BuildPath();
        return true;
      }
      current = CloseBest();
      if (current == -1) return false;
      if (closedCount >= maxClosed) return false;
    }
  }

  Node* open;
  Node* closed;
  // Points into open and closed, so a route is good only until the next SetStartAndGoal.
  Node* path[kSlots];
  int pathCount = 0;
  int openCount = 0, closedCount = 0, found = 0, goalIndex = 0;
  int startX = 0, startY = 0, goalX = 0, goalY = 0;

 private:
  // A diagonal step counts as two here but costs one step, so the estimate can be too high and the
  // first route found need not be the cheapest.
  int Estimate(int x, int y, int factor) const { return (std::abs(goalX - x) + std::abs(goalY - y)) * factor; }
  bool IsIn(const Node* list, int x, int y) const {
    for (int i = 0; i < kSlots; ++i)
      if (list[i].inUse == 1 && list[i].x == x && list[i].y == y) return true;
    return false;
  }
  // Returns the open slot, 0 for a cell already closed, or -1 when no slot is free; Expand looks
  // only for -1.
  int AddOpen(int x, int y, Node& parent, int cost) {
    if (IsIn(closed, x, y)) return 0;
    if (IsIn(open, x, y)) {
      for (int i = 0; i < kSlots; ++i) {
        Node& n = open[i];
        if (n.inUse != 1 || n.x != x || n.y != y) continue;
        const int tentative = parent.g + cost;
        // On equal cost the earlier parent stays.
        if (n.g <= tentative) return i;
        n.parent = &parent;
        n.g = tentative;
        n.f = n.h + n.g;
        return i;
      }
      return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
      Node& n = open[i];
      if (n.inUse != 0) continue;
      n.inUse = 1;
      n.x = x;
      n.y = y;
      n.h = Estimate(x, y, cost);
      n.g = parent.g + cost;
      n.f = n.h + n.g;
      n.parent = &parent;
      // The goal counts as found when it is opened. A goal equal to the start is already closed
      // and never gets here.
      if (x == goalX && y == goalY) {
        found = 1;
        goalIndex = i;
      }
      ++openCount;
      return i;
    }
    return -1;
  }
  // Moving a node breaks no parent link: parents are always closed nodes, and those stay put
  // during a search.
  int Close(Node& n) {
    n.inUse = 0;
    for (int i = 0; i < kSlots; ++i) {
      Node& c = closed[i];
      if (c.inUse != 0) continue;
      c.inUse = 1;
      c.h = n.h;
      c.g = n.g;
      c.f = c.h + c.g;
      c.x = n.x;
      c.y = n.y;
      c.parent = n.parent;
      --openCount;
      ++closedCount;
      return i;
    }
    return -1;
  }
  bool Expand(Node& node) {
    // The order decides which slots the neighbours take, and through that how ties are settled.
    static const int kSteps[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
    bool any = false;
    for (const auto& s : kSteps) {
      const int cost = walkable_(node.x + s[0], node.y + s[1]);
      if (cost == 0) continue;
      any = true;
      if (AddOpen(node.x + s[0], node.y + s[1], node, cost) == -1) return false;
    }
    return any;
  }
  int CloseBest() {
    int best = 9999999, index = -1;
    for (int i = 0; i < kSlots; ++i)
      if (open[i].inUse == 1 && open[i].f < best) best = open[i].f, index = i;
    return index < 0 ? -1 : Close(open[index]);
  }
  void BuildPath() {
    int count = 0;
    // The chain ends at the start, whose parent is null; the second walk fills the path from the
    // back.
    for (Node* n = &open[goalIndex]; n; n = n->parent) ++count;
    pathCount = count;
    Node* n = &open[goalIndex];
    for (int i = count - 1; i >= 0; --i, n = n->parent) path[i] = n;
  }

  Walkable walkable_;
};

}  // namespace vorn_test
