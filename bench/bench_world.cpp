// The world: the path finder against its plain linear-scan form on 300-closed-node
// searches over 128 x 128 maps (every route compared, "speedup" = plain / engine), and
// DrawMap of a 64 x 64 map with 512 units and 512 objects on screen, with the share of
// the frame taken by the two depth sorts ("sort_share"); and 512 units walking and
// fighting for 10 simulated seconds ("simulated_per_wall_second", "search_share").
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "core/Vorn2DEngine.h"
#include "fixtures/Bitmaps.h"
#include "world/CPathFinder.h"
#include "world/ReferencePathFinder.h"
#include "world/internal/DrawOrder.h"
#include "world/internal/PathStats.h"

using namespace Vorn2DEngine;

namespace {

// The best of seven runs of `reps` calls, in microseconds per call (the machine may be
// shared: the best run is the one least disturbed).
double MicrosPerCall(const std::function<void()>& work, int reps) {
  double best = 1e30;
  for (int run = 0; run < 7; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < reps; ++i) work();
    const auto t1 = std::chrono::steady_clock::now();
    best = std::min(best, std::chrono::duration<double, std::micro>(t1 - t0).count() / reps);
  }
  return best;
}

struct Search {
  int sx, sy, gx, gy;
};

// A 128 x 128 map with a fifth of its cells walled and searches whose goals are walled
// in, so that each closes its 300 nodes.
struct PathWorld {
  CRoot* root = CreateRoot();
  CWorldManager world;
  std::vector<Search> searches;
  PathWorld() {
    root->worldManager = &world;
    world.CreateMap(0, 128, 128);
    std::mt19937 rng(128);
    std::bernoulli_distribution wall(0.2);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (wall(rng)) world.SetTileWalkable(0, x, y, 0);
    std::uniform_int_distribution<int> cell(2, 125);
    for (int i = 0; i < 64; ++i) {
      Search s{cell(rng), cell(rng), cell(rng), cell(rng)};
      world.SetTileWalkable(0, s.sx, s.sy, 1);
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) world.SetTileWalkable(0, s.gx + dx, s.gy + dy, dx || dy ? 0 : 1);
      searches.push_back(s);
    }
    // A later goal's ring may have closed an earlier start in; only searches that really
    // close 300 nodes stay.
    CPathFinder pf;
    pf.SetMap(0);
    std::vector<Search> kept;
    for (const Search& s : searches) {
      pf.SetStartAndGoal(s.sx, s.sy, s.gx, s.gy);
      if (!pf.FindPath(300) && pf.closedCount == 300) kept.push_back(s);
    }
    searches.swap(kept);
  }
  ~PathWorld() {
    root->worldManager = nullptr;
    delete root;
  }
  int Walkable(int x, int y) {
    unsigned char r = 0;
    return world.IsTileWalkable(0, x, y, &r, true) ? r : 0;
  }
};

void BM_PathFinder300Closed(benchmark::State& state) {
  PathWorld w;
  CPathFinder pf;
  pf.SetMap(0);
  vorn_test::ReferencePathFinder ref([&](int x, int y) { return w.Walkable(x, y); });
  // Identical outcomes first, on these searches and on reachable goals of the same map.
  bool same = true;
  for (const Search& s : w.searches) {
    for (bool reachable : {false, true}) {
      const int gx = reachable ? s.sx + 9 : s.gx, gy = reachable ? s.sy - 7 : s.gy;
      pf.SetStartAndGoal(s.sx, s.sy, gx, gy);
      ref.SetStartAndGoal(s.sx, s.sy, gx, gy);
      const bool a = pf.FindPath(300), b = ref.FindPath(300);
      same = same && a == b && pf.closedCount == ref.closedCount && pf.path->count == ref.pathCount;
      for (int i = 0; same && i < pf.path->count; ++i)
        same = pf.path->entries[i]->x == ref.path[i]->x && pf.path->entries[i]->y == ref.path[i]->y;
      if (!reachable && (a || pf.closedCount != 300)) same = false;
    }
  }
  size_t next = 0;
  for (auto _ : state) {
    const Search& s = w.searches[next++ % w.searches.size()];
    pf.SetStartAndGoal(s.sx, s.sy, s.gx, s.gy);
    benchmark::DoNotOptimize(pf.FindPath(300));
  }
  auto run = [&](auto& finder) {
    return [&] {
      for (const Search& s : w.searches) {
        finder.SetStartAndGoal(s.sx, s.sy, s.gx, s.gy);
        benchmark::DoNotOptimize(finder.FindPath(300));
      }
    };
  };
  const double engine = MicrosPerCall(run(pf), 5) / w.searches.size();
  const double plain = MicrosPerCall(run(ref), 1) / w.searches.size();
  state.counters["engine_us"] = engine;
  state.counters["plain_us"] = plain;
  state.counters["speedup"] = plain / engine;
  state.counters["identical"] = same ? 1 : 0;
  state.counters["searches"] = double(w.searches.size());
}
BENCHMARK(BM_PathFinder300Closed)->Unit(benchmark::kMicrosecond);

// A 64 x 64 map of two layers with fog, 512 units and 512 objects standing where the
// 800 x 600 screen shows them.
void BM_DrawMap512Units512Objects(benchmark::State& state) {
  CRoot* root = CreateRoot();
  if (!root->Init("bench_world.log", 800, 600, 32)) {
    state.SkipWithError("no display");
    return;
  }
  CGraphicSystem* gs = root->GetGraphicSystem();
  CWorldManager* world = root->GetWorldManager();
  const uint32_t colours[] = {0x406020, 0x3050A0, 0x202020, 0xC08040, 0x80C0E0};
  for (int t = 0; t < 5; ++t) {
    char name[260];
    std::snprintf(name, sizeof name, "bench_world_%d.bmp", t);
    const int w = t < 3 ? 64 : 24, h = t < 3 ? 36 : 40;
    vorn_test::WriteBmp(name, vorn_test::MakePicture(w, h, [&](int x, int y) {
      return (t < 3 && std::abs(x - 32) * 16 + std::abs(y - 16) * 32 >= 512) ? 0xFF00FFu : colours[t];
    }));
    gs->LoadTexture(t, name, w, h);
  }
  world->CreateMap(0, 64, 64);
  CMap* m = world->maps[0];
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      world->SetTileTexture(0, x, y, 1, (x * 7 + y * 3) % 5 == 0 ? 1 : -1);
      world->SetTileHidden(0, x, y, (x + y) % 11 == 0);
    }
  m->fogTexture = 2;
  std::mt19937 rng(64);
  // Tiles that land on screen: 32 (x - y) + 32 in [0, 800), 16 (x + y) in [0, 560).
  auto onScreen = [&](float& x, float& y) {
    std::uniform_real_distribution<float> d(0.0f, 34.0f);
    do {
      x = d(rng);
      y = d(rng);
    } while (32.0f * (x - y) < 0.0f || 32.0f * (x - y) > 760.0f || 16.0f * (x + y) > 560.0f);
  };
  for (int i = 0; i < 512; ++i) {
    world->CreateUnit(i, 0);
    world->CreateMapObject(i, 0);
    CUnit* u = m->units[i];
    CMapObject* o = m->objects[i];
    onScreen(u->x, u->y);
    onScreen(o->x, o->y);
    u->width = 24, u->height = 40, u->visible = 1;
    u->health = i % 16 == 0 ? 0.0f : 100.0f;
    for (auto& table : u->animationTables)
      for (int& e : table) e = 3;
    o->width = 24, o->height = 40;
    o->sizeX = 1 + i % 3, o->sizeY = 1 + i % 2;
    for (int& f : o->frameTextures) f = 4;
  }
  m->unitBound = m->objectBound = 512;
  m->viewerUnit = 1;
  m->units[1]->sightRadius = 12.0f;
  for (auto _ : state) {
    gs->Clear(0, -1);
    benchmark::DoNotOptimize(gs->DrawMap(0, true, -1));
  }
  static internal::DrawEntry list[internal::kDrawListEntries];
  const double frame = MicrosPerCall([&] { gs->DrawMap(0, true, -1); }, 20);
  const double sort = MicrosPerCall([&] {
    const int n = internal::BuildDrawList(*m, list);
    internal::SortDrawList(list, n);
  }, 20);
  state.counters["frame_us"] = frame;
  state.counters["sort_us"] = sort;
  state.counters["sort_share"] = sort / frame;
  root->Shutdown();
  delete root;
}
BENCHMARK(BM_DrawMap512Units512Objects)->Unit(benchmark::kMicrosecond);

// A 2048 x 2048 map, every tile hidden, under 512 objects whose footprints cover it: each
// object's hidden anchor makes the draw look for a revealed tile in its footprint.
void BM_DrawMapWideFootprints(benchmark::State& state) {
  CRoot* root = CreateRoot();
  if (!root->Init("bench_world.log", 800, 600, 32)) {
    state.SkipWithError("no display");
    return;
  }
  CWorldManager* world = root->GetWorldManager();
  world->CreateMap(0, 2048, 2048);
  CMap* m = world->maps[0];
  for (int i = 0; i < 512; ++i) {
    world->CreateMapObject(i, 0);
    CMapObject* o = m->objects[i];
    o->x = o->y = 2047.0f - float(i);
    o->sizeX = o->sizeY = 2048 - i;
  }
  m->objectBound = 512;
  for (auto _ : state) benchmark::DoNotOptimize(root->GetGraphicSystem()->DrawMap(0, true, -1));
  root->Shutdown();
  delete root;
}
BENCHMARK(BM_DrawMapWideFootprints)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// 512 units on a 128 x 128 map with walls, walking to random cells, re-planning around
// each other and fighting, for 10 simulated seconds at 60 frames a second. Reports
// simulated seconds per wall-clock second and the share of the time spent searching.
void BM_Units512TenSeconds(benchmark::State& state) {
  CRoot* root = CreateRoot();
  CWorldManager world;
  root->worldManager = &world;
  internal::PathStats& stats = internal::PathSearchStats();
  double wall = 0, searching = 0;
  int64_t searches = 0;
  for (auto _ : state) {
    state.PauseTiming();
    world.CreateMap(0, 128, 128);
    CMap* m = world.maps[0];
    std::mt19937 rng(512);
    std::bernoulli_distribution wallCell(0.12);
    for (int y = 0; y < 128; ++y)
      for (int x = 0; x < 128; ++x)
        if (wallCell(rng) || (x % 16 == 8 && y % 32 < 24)) world.SetTileWalkable(0, x, y, 0);
    std::uniform_int_distribution<int> cell(0, 127), dir(0, 7), percent(0, 99);
    std::uniform_real_distribution<float> speed(1.0f, 3.0f);
    for (int i = 0; i < 512; ++i) {
      world.CreateUnit(i, 0);
      CUnit* u = m->units[i];
      int x, y;
      unsigned char open = 0;
      do {
        x = cell(rng), y = cell(rng);
        world.IsTileWalkable(0, x, y, &open, true);
      } while (!open);
      u->x = float(x), u->y = float(y);
      u->speed = speed(rng);
      u->attack = 2.0f;
    }
    m->unitBound = 512;
    for (int i = 0; i < 512; ++i) m->units[i]->MoveTo(cell(rng), cell(rng));
    root->frameTime = 1.0f / 60;
    stats = internal::PathStats{};
    stats.timing = true;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 600; ++frame) {
      if (frame % 30 == 0) {  // the game's orders, twice a second
        for (int i = 0; i < 512; ++i) {
          CUnit* u = m->units[i];
          if (u->health <= 0.0f) {
            u->health = 100.0f;
            u->state = CUnit::Rising;
          } else if (u->state == CUnit::Idle) {
            if (percent(rng) < 30) {
              u->direction = dir(rng);
              u->state = CUnit::Attacking;
            } else {
              u->MoveTo(cell(rng), cell(rng));
            }
          }
        }
      }
      world.Update();
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    searching += stats.nanoseconds * 1e-9;
    searches += stats.searches;
    stats.timing = false;
  }
  state.counters["simulated_per_wall_second"] = 10.0 * state.iterations() / wall;
  state.counters["search_share"] = searching / wall;
  state.counters["searches_per_run"] = double(searches) / state.iterations();
  root->worldManager = nullptr;
  world.DeleteMap(0);
  delete root;
}
BENCHMARK(BM_Units512TenSeconds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
