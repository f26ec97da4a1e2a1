// The path finder: an A* search over the cells of one world map, asking the world
// manager cell by cell whether a unit may enter. Its results are those of the plain form
// of the search - two fixed lists of 1000 nodes scanned linearly, lowest free slot for a
// new node, lowest f (then lowest slot) expanded next, goal found when it enters the open
// list - but the scans are replaced by a cell table, a heap ordered by (f, slot) and
// bitsets of free slots, all in one scratch area shared by every path finder (searches
// run one at a time on the frame-loop thread). Each cell's walkability is asked once per
// search. Limits: a route of more than 1000 cells cannot be stored and counts as not found.
#include "CPathFinder.h"

#include <chrono>
#include <cstdint>
#include <cstring>

#include "../core/internal/RootAccess.h"
#include "CWorldManager.h"
#include "internal/Occupancy.h"
#include "internal/PathStats.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

namespace internal {

namespace {

enum : int {
  kSlots = CPathFinder::kListSlots,
  kNoF = 9999999,            // a node of this f or more is never expanded
  kCellTableSize = 1 << 14,  // 128 x 128; more than the cells one search can look at (8 per closed node)
  kHeapSize = 8 * (kSlots + 1) + kSlots,
  kWords = (kSlots + 63) / 64,
};

// What one search knows about a cell.
struct CellEntry {
  int x, y;
  uint32_t generation;  // the entry is empty unless it equals the current search's
  int16_t openSlot;     // -1 when the cell is not in the open list
  uint8_t closed : 1;
  uint8_t known : 1;    // the walkability was asked; it is in cost
  uint8_t cost;
};
static_assert(sizeof(CellEntry) == 16, "cell entries are 16 bytes");

// An open node's (f, slot) as one key whose unsigned order is that of f, then slot.
struct HeapEntry {
  uint64_t key;
  int f() const { return static_cast<int>(static_cast<uint32_t>(key >> 32) ^ 0x80000000u); }
  int slot() const { return static_cast<int>(key & 0xFFFFFFFFu); }
};

HeapEntry MakeEntry(int f, int slot) {
  return HeapEntry{uint64_t(static_cast<uint32_t>(f) ^ 0x80000000u) << 32 | static_cast<uint32_t>(slot)};
}

// Free-slot bookkeeping of one list: bit set = slot in use.
struct SlotBits {
  uint64_t words[kWords];
  void Clear() { std::memset(words, 0, sizeof words); }
  void Set(int slot) { words[slot >> 6] |= uint64_t(1) << (slot & 63); }
  void Unset(int slot) { words[slot >> 6] &= ~(uint64_t(1) << (slot & 63)); }
  int LowestFree() const {
    for (int w = 0; w < kWords; ++w) {
      if (words[w] != ~uint64_t(0)) {
        const int slot = w * 64 + __builtin_ctzll(~words[w]);
        return slot < kSlots ? slot : -1;
      }
    }
    return -1;
  }
};

// Zero-initialised static storage: no search ever allocates.
struct Scratch {
  CellEntry cells[kCellTableSize];
  HeapEntry heap[kHeapSize];
  int heapSize;
  uint32_t generation;
  SlotBits open, closed;
};
Scratch g_scratch;

bool Before(const HeapEntry& a, const HeapEntry& b) { return a.key < b.key; }

// h + g; far beyond the map's cells the sum stops at the int range.
int Sum(int a, int b) { return ClampToInt(static_cast<long long>(a) + b); }

}  // namespace

// One run of FindPath over a path finder's lists.
class PathSearch {
 public:
  explicit PathSearch(CPathFinder& finder) : pf_(finder), s_(g_scratch) { Begin(); }
  bool Run(int maxClosed);

 private:
  void Begin();
  CellEntry& Cell(int x, int y);
  int StepCost(CellEntry& cell);
  bool Expand(CPathNode& node);
  int Add(CellEntry& cell, CPathNode& parent, int cost);
  int CloseBest();
  bool BuildPath();
  void Push(int f, int slot);
  HeapEntry Pop();
  void TrackOpenHigh(int slot) { if (slot >= pf_.openHigh_) pf_.openHigh_ = slot + 1; }
  void TrackClosedHigh(int slot) { if (slot >= pf_.closedHigh_) pf_.closedHigh_ = slot + 1; }

  CPathFinder& pf_;
  Scratch& s_;
  CWorldManager* world_ = nullptr;
  const CMap* map_ = nullptr;  // the searched map, while the count of living units answers for it
};

void PathSearch::Begin() {
  if (++s_.generation == 0) {  // after 2^32 searches the stamps start again from clean
    for (CellEntry& c : s_.cells) c.generation = 0;
    s_.generation = 1;
  }
  s_.heapSize = 0;
  s_.open.Clear();
  s_.closed.Clear();
  CRoot* root = GetRoot();
  world_ = root ? root->GetWorldManager() : nullptr;
  map_ = world_ && world_->IsValidMap(pf_.map) ? world_->maps[pf_.map] : nullptr;
  if (map_ && LivingUnitsOn(*map_, 0, 0) < 0) map_ = nullptr;
  // Whatever the lists already hold (normally nothing after SetStartAndGoal) is taken in,
  // the lowest slot first, so that the search goes on exactly as over the plain lists.
  for (int i = 1; i < pf_.closedHigh_; ++i) {  // slot 0 is about to take the start
    const CPathNode& n = pf_.closedList[i];
    if (!n.inUse) continue;
    s_.closed.Set(i);
    Cell(n.x, n.y).closed = 1;
  }
  for (int i = 0; i < pf_.openHigh_; ++i) {
    const CPathNode& n = pf_.openList[i];
    if (!n.inUse) continue;
    s_.open.Set(i);
    CellEntry& c = Cell(n.x, n.y);
    if (c.openSlot < 0) c.openSlot = static_cast<int16_t>(i);
    Push(n.f, i);
  }
}

// Cells are placed by their position modulo 128 x 128, so that neighbouring cells share
// cache lines; cells 128 apart meet by linear probing.
CellEntry& PathSearch::Cell(int x, int y) {
  const uint32_t h = (static_cast<uint32_t>(x) & 127u) | (static_cast<uint32_t>(y) & 127u) << 7;
  for (uint32_t i = h;; i = (i + 1) & (kCellTableSize - 1)) {
    CellEntry& c = s_.cells[i];
    if (c.generation != s_.generation) {
      c.x = x;
      c.y = y;
      c.generation = s_.generation;
      c.openSlot = -1;
      c.closed = 0;
      c.known = 0;
      c.cost = 0;
      return c;
    }
    if (c.x == x && c.y == y) return c;
  }
}

int PathSearch::StepCost(CellEntry& cell) {
  if (!cell.known) {
    unsigned char result = 0;
    if (map_) {
      // The world manager's query, without its calls.
      result = TileOpen(*map_, cell.x, cell.y, true) ? 1 : 0;
    } else if (!world_ || !world_->IsTileWalkable(pf_.map, cell.x, cell.y, &result, true)) {
      result = 0;
    }
    cell.known = 1;
    cell.cost = result;
  }
  return cell.cost;
}

void PathSearch::Push(int f, int slot) {
  int i = s_.heapSize++;
  const HeapEntry e = MakeEntry(f, slot);
  while (i > 0) {
    const int parent = (i - 1) / 4;
    if (!Before(e, s_.heap[parent])) break;
    s_.heap[i] = s_.heap[parent];
    i = parent;
  }
  s_.heap[i] = e;
}

HeapEntry PathSearch::Pop() {
  const HeapEntry top = s_.heap[0];
  const HeapEntry last = s_.heap[--s_.heapSize];
  int i = 0;
  for (;;) {
    const int first = 4 * i + 1;  // four children a node: a shallower heap
    if (first >= s_.heapSize) break;
    int child = first;
    const int end = first + 4 < s_.heapSize ? first + 4 : s_.heapSize;
    for (int c = first + 1; c < end; ++c)
      if (Before(s_.heap[c], s_.heap[child])) child = c;
    if (!Before(s_.heap[child], last)) break;
    s_.heap[i] = s_.heap[child];
    i = child;
  }
  if (s_.heapSize > 0) s_.heap[i] = last;
  return top;
}

int PathSearch::Add(CellEntry& cell, CPathNode& parent, int cost) {
  if (cell.closed) return 0;
  const int x = cell.x, y = cell.y;
  if (cell.openSlot >= 0) {
    CPathNode& n = pf_.openList[cell.openSlot];
    const int tentative = CPathFinder::AddCost(parent.g, cost);
    if (n.g <= tentative) return cell.openSlot;
    n.parent = &parent;
    n.g = tentative;
    n.f = Sum(n.h, n.g);
    Push(n.f, cell.openSlot);
    return cell.openSlot;
  }
  const int slot = s_.open.LowestFree();
  if (slot < 0) return -1;
  CPathNode& n = pf_.openList[slot];
  n.inUse = 1;
  n.x = x;
  n.y = y;
  n.h = pf_.Estimate(x, y, cost);
  n.g = CPathFinder::AddCost(parent.g, cost);
  n.f = Sum(n.h, n.g);
  n.parent = &parent;
  if (x == pf_.goalX && y == pf_.goalY) {
    pf_.found = 1;
    pf_.goalIndex = slot;
  }
  ++pf_.openCount;
  s_.open.Set(slot);
  TrackOpenHigh(slot);
  cell.openSlot = static_cast<int16_t>(slot);
  Push(n.f, slot);
  return slot;
}

bool PathSearch::Expand(CPathNode& node) {
  static const int kSteps[8][2] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  bool any = false;
  for (const auto& step : kSteps) {
    const long long nx = (long long)node.x + step[0], ny = (long long)node.y + step[1];
    if (nx < INT32_MIN || nx > INT32_MAX || ny < INT32_MIN || ny > INT32_MAX) continue;  // no such cell
    CellEntry& cell = Cell(int(nx), int(ny));
    const int cost = StepCost(cell);
    if (cost == 0) continue;
    any = true;
    if (Add(cell, node, cost) == -1) return false;
  }
  return any;
}

int PathSearch::CloseBest() {
  // Entries left behind by a later, lower f of the same node (or by a closed node) are
  // dropped; what remains on top is the lowest f, lowest slot among equals.
  while (s_.heapSize > 0) {
    const HeapEntry top = s_.heap[0];
    const CPathNode& n = pf_.openList[top.slot()];
    if (n.inUse && n.f == top.f()) break;
    Pop();
  }
  if (s_.heapSize == 0 || s_.heap[0].f() >= kNoF) return -1;
  const int from = Pop().slot();
  CPathNode& open = pf_.openList[from];
  open.inUse = 0;
  s_.open.Unset(from);
  CellEntry& cell = Cell(open.x, open.y);
  if (cell.openSlot == from) cell.openSlot = -1;
  const int slot = s_.closed.LowestFree();
  if (slot < 0) return -1;
  CPathNode& closed = pf_.closedList[slot];
  closed.inUse = 1;
  closed.h = open.h;
  closed.g = open.g;
  closed.f = Sum(closed.h, closed.g);
  closed.x = open.x;
  closed.y = open.y;
  closed.parent = open.parent;
  s_.closed.Set(slot);
  TrackClosedHigh(slot);
  cell.closed = 1;
  --pf_.openCount;
  ++pf_.closedCount;
  return slot;
}

bool PathSearch::BuildPath() {
  CPathNode* goal = &pf_.openList[pf_.goalIndex];
  int count = 0;
  for (CPathNode* n = goal; n; n = n->parent) {
    if (++count > CPath::kEntries) return false;
  }
  pf_.path->count = count;
  CPathNode* n = goal;
  for (int i = count - 1; i >= 0; --i, n = n->parent) pf_.path->entries[i] = n;
  return true;
}

bool PathSearch::Run(int maxClosed) {
  CPathNode& start = pf_.closedList[0];
  start.inUse = 1;
  start.x = pf_.startX;
  start.y = pf_.startY;
  start.h = pf_.Estimate(pf_.startX, pf_.startY, 0);
  start.f = start.h;
  s_.closed.Set(0);
  TrackClosedHigh(0);
  Cell(start.x, start.y).closed = 1;
  int current = 0;
  for (;;) {
    Expand(pf_.closedList[current]);
    if (pf_.found) return BuildPath();
    current = CloseBest();
    if (current == -1) return false;
    if (pf_.closedCount >= maxClosed) return false;
  }
}

PathStats& PathSearchStats() {
  static PathStats stats;
  return stats;
}

}  // namespace internal

namespace {
// Clears parent, g, h, f and inUse of the first `count` nodes; x and y stay.
void ClearNodes(CPathNode* list, int count) {
  for (int i = 0; i < count; ++i) {
    CPathNode& n = list[i];
    n.parent = nullptr;
    n.g = n.h = n.f = n.inUse = 0;
  }
}
}  // namespace

CPathFinder::CPathFinder()
    : openList(new CPathNode[kListSlots]()),
      closedList(new CPathNode[kListSlots]()),
      path(new CPath()),
      openCount(0),
      closedCount(0),
      startX(0),
      startY(0),
      goalX(0),
      goalY(0),
      found(0),
      goalIndex(0),
      map(0),
      spare_(),
      openHigh_(0),
      closedHigh_(0) {
  path->entries[0] = &spare_[0];
  path->entries[1] = &spare_[1];
}

CPathFinder::~CPathFinder() {
  delete[] openList;
  delete[] closedList;
  delete path;
}

void CPathFinder::Reset() {
  // Slots at and above the high marks are already clear.
  ClearNodes(openList, openHigh_);
  ClearNodes(closedList, closedHigh_);
  openHigh_ = closedHigh_ = 0;
  openCount = closedCount = 0;
  startX = startY = goalX = goalY = 0;
  found = 0;
  path->count = 0;
}

void CPathFinder::SetStartAndGoal(int sx, int sy, int gx, int gy) {
  Reset();
  startX = sx;
  startY = sy;
  goalX = gx;
  goalY = gy;
}

void CPathFinder::SetMap(int value) { map = value; }

int CPathFinder::AddCost(int a, int b) { return internal::Sum(a, b); }

int CPathFinder::Estimate(int x, int y, int factor) const {
  const long long dx = static_cast<long long>(goalX) - x, dy = static_cast<long long>(goalY) - y;
  return internal::ClampToInt(((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy)) * factor);
}

bool CPathFinder::FindPath(int maxClosed) {
  // No game code runs during a search: the living units may be counted once for it.
  internal::OccupancySection occupancy(internal::WorldMap(map));
  internal::PathStats& stats = internal::PathSearchStats();
  if (!stats.timing) {
    internal::PathSearch search(*this);
    return search.Run(maxClosed);
  }
  const auto start = std::chrono::steady_clock::now();
  internal::PathSearch search(*this);
  const bool found = search.Run(maxClosed);
  ++stats.searches;
  stats.nanoseconds += std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start).count();
  return found;
}

}  // namespace Vorn2DEngine
