// The map loader on any bytes: a file it accepts is whole - it saves, loads again into
// another slot and saves to the same bytes - and its units and objects can be updated,
// sent about and queried without fault.
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzInput.h"
#include "core/CRoot.h"
#include "world/CMap.h"
#include "world/CMapObject.h"
#include "world/CUnit.h"
#include "world/CWorldManager.h"

using namespace Vorn2DEngine;

using vorn_fuzz::Check;

namespace {

std::string Contents(const char* name) {
  std::string bytes;
  if (FILE* f = std::fopen(name, "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.append(buffer, n);
    std::fclose(f);
  }
  return bytes;
}

CRoot* Root() {
  static CRoot* root = [] {
    CRoot* r = CreateRoot();
    r->worldManager = new CWorldManager();
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!vorn_fuzz::WriteInput("fuzz.map", data, size)) return 0;

  CWorldManager* world = Root()->worldManager;
  Root()->frameTime = 0.03f;
  if (world->LoadMap(0, "fuzz.map")) {
    Check(world->SaveMap(0, "saved.map"));
    Check(world->LoadMap(1, "saved.map"));
    Check(world->SaveMap(1, "again.map"));
    Check(Contents("saved.map") == Contents("again.map"));
    CMap* m = world->maps[1];
    for (int i = 0; i < m->unitBound; ++i) {
      if (m->units[i]) m->units[i]->MoveTo(int(data[i % size]) - 8, m->height + 2);
    }
    for (int frame = 0; frame < 3; ++frame) world->Update();
    float x, y;
    int sx, sy;
    world->ScreenToTile(1, int(size) * 7 - 200, int(size) * 3 - 100, &x, &y, true);
    Check(x >= 0 && y >= 0 && x < m->width && y < m->height);
    world->TileToScreen(1, x, y, &sx, &sy, true);
  } else {
    Check(!world->IsValidMap(0));
  }
  world->DeleteMap(0);
  world->DeleteMap(1);
  return 0;
}
