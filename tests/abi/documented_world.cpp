// A documented game of the world: the world manager, a map with its tiles, a unit and
// map objects. Members the game writes are read back through the world manager's
// queries, the map's update and drawing, and the map file the engine writes.
#include <cstddef>

#include "DocumentedGame.h"

using namespace Vorn2DEngine;

// The declarations against the documented record offsets: in memory a unit or object
// holds its record without the first reserved word, after the table pointer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
static_assert(offsetof(CUnit, index) == 4 + 4 && offsetof(CUnit, stepSound) == 1040 + 4 &&
                  offsetof(CUnit, inventory) == 1056 + 4 && offsetof(CUnit, equipment) == 1176 + 4 &&
                  offsetof(CUnit, state) == 1208 + 4 && offsetof(CUnit, name) == 1264 + 4 &&
                  offsetof(CUnit, visible) == 1525 + 4 && offsetof(CUnit, reserved3) == 1528 + 4 &&
                  offsetof(CUnit, sightRadius) == 1536 + 4 && offsetof(CUnit, reserved5) == 1548 + 4 &&
                  offsetof(CUnit, walkExperience) == 1568 + 4,
              "CUnit as documented");
// The + 4 is the 8-byte table pointer less the 4-byte reserved word left out in memory: record
// offset 12 lands at 16. A member added, resized or moved shifts those after it and stops the
// build here, before a game could read a wrong field.
static_assert(offsetof(CMapObject, frameTextures) == 12 + 4 && offsetof(CMapObject, gameField52) == 52 + 4 &&
                  offsetof(CMapObject, x) == 64 + 4 && offsetof(CMapObject, name) == 104 + 4 &&
                  offsetof(CMapObject, visible) == 365 + 4 && offsetof(CMapObject, animationTimer) == 368 + 4 &&
                  offsetof(CMapObject, defenceBonus) == 384 + 4,
              "CMapObject as documented");
#pragma GCC diagnostic pop

namespace {

// Slot 2 is taken while main expects 3 to be refused. Width and height differ, so a swapped tile
// index shows: (3, 4) is 3 + 4 * 12 = 51, while 4 + 3 * 12 would be 40.
constexpr int kMap = 2, kWidth = 12, kHeight = 10;
// Record sizes in the map file, reserved word included: walkExperience ends at 1568 + 4 = 1572 and
// defenceBonus at 384 + 4 = 388.
constexpr int kUnitRecord = 1572, kObjectRecord = 388;

// Copies the bytes in the machine's own order; memcpy is needed because a file offset need not be
// aligned for an int. An offset too near the end gives 0, so a check for a nonzero value fails on
// a short file, while a check for 0 relies on the size check in MapFile.
int IntAt(const std::string& bytes, size_t offset) {
  int v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}
float FloatAt(const std::string& bytes, size_t offset) {
  float v = 0;
  if (offset + 4 <= bytes.size()) std::memcpy(&v, bytes.data() + offset, 4);
  return v;
}

// Checks tile members in both directions: set through the manager and read from memory, then
// written in memory and read by a query. Tiles lie row by row, (x, y) at x + y * kWidth. The 77
// put into tile (3, 4) has to stay, as MapFile looks for it in the written file.
void Tiles(documented::Game& g, CWorldManager* wm, CMap* map) {
  g.Expect(map->index == kMap && map->width == kWidth && map->height == kHeight, "CMap::index/width/height after CreateMap");
  g.Expect(map->viewerUnit == -1 && map->fogTexture == -1, "CMap::viewerUnit/fogTexture after CreateMap");
  g.Expect(map->unitBound == 0 && map->objectBound == 0, "CMap::unitBound/objectBound after CreateMap");
  if (!g.Expect(map->tiles != nullptr, "CMap::tiles after CreateMap")) return;
  const Tile& first = map->tiles[0];
  g.Expect(first.texture0 == 0 && first.texture1 == -1 && first.walkable == 1 && first.hidden == 1, "Tile at creation");

  g.Expect(wm->SetTileTexture(kMap, 3, 4, 1, 77) && map->tiles[3 + 4 * kWidth].texture1 == 77, "CWorldManager::SetTileTexture / Tile::texture1");
  map->tiles[5 + 6 * kWidth].texture0 = 33;
  int texture = 0;
  g.Expect(wm->GetTileTexture(kMap, 5, 6, 0, &texture) && texture == 33, "Tile::texture0 as GetTileTexture reads it");
  map->tiles[5 + 6 * kWidth].walkable = 0;
  // Starts at 9, neither 0 nor 1, so a query that returns true without writing its result is
  // caught.
  unsigned char walkable = 9;
  g.Expect(wm->IsTileWalkable(kMap, 5, 6, &walkable, false) && walkable == 0, "Tile::walkable as IsTileWalkable reads it");
  g.Expect(wm->SetTileWalkable(kMap, 5, 6, 1) && map->tiles[5 + 6 * kWidth].walkable == 1, "CWorldManager::SetTileWalkable");
  // (99, 99) lies outside the 12 by 10 map, yet the call has to succeed and reach index 119, tile
  // (11, 9): coordinates past the edge are brought back to it, not refused.
  g.Expect(wm->SetTileHidden(kMap, 99, 99, 0) && map->tiles[kWidth * kHeight - 1].hidden == 0, "CWorldManager::SetTileHidden on the last tile");
  map->tiles[1 + kWidth].hidden = 0;
  unsigned char hidden = 9;
  g.Expect(wm->GetTileHidden(kMap, 1, 1, &hidden) && hidden == 0, "Tile::hidden as GetTileHidden reads it");

  int sx = 0, sy = 0;
  // The expected values fit (x - y) * 32 and (x + y) * 16: tile (3, 2) gives 32 and 80.
  g.Expect(wm->TileToScreen(kMap, 3.0f, 2.0f, &sx, &sy, false) && sx == 32 && sy == 80, "CWorldManager::TileToScreen");
  float tx = 0, ty = 0;
  // The way back starts from the tile's point moved by 32 and 16, that is (64, 96), and has to
  // give exactly 3 and 2.
  g.Expect(wm->ScreenToTile(kMap, 32 + 32, 80 + 16, &tx, &ty, false) && tx == 3.0f && ty == 2.0f, "CWorldManager::ScreenToTile");
}

// Takes one unit from creation to the state the later steps build on. It returns null if the slot
// stayed empty, which makes main skip Update and MapFile. The unit is left at (4.25, 1.5) with
// health 100 and with unitBound at 0; Update's distances and MapFile's expected values depend on
// that position.
CUnit* Unit(documented::Game& g, CWorldManager* wm, CMap* map) {
  g.Expect(wm->CreateUnit(511, kMap) && !wm->CreateUnit(511, kMap), "CWorldManager::CreateUnit(511)");
  g.Expect(wm->IsValidUnit(511, kMap) && !wm->IsValidUnit(510, kMap), "CWorldManager::IsValidUnit");
  CUnit* u = map->units[511];
  if (!g.Expect(u != nullptr, "CMap::units[511] after CreateUnit")) return nullptr;
  g.Expect(map->pathFinders[511] != nullptr, "CMap::pathFinders[511] after CreateUnit");
  g.Expect(u->index == 511 && u->map == kMap && u->pathStep == 0, "CUnit::index/map/pathStep at creation");
  g.Expect(u->animationTables[0][0] == -1 && u->animationTables[1][63] == -1, "CUnit::animationTables at creation");
  g.Expect(u->stepSound == -1 && u->hitSound == -1 && u->animFrame == 0.0f, "CUnit::stepSound/hitSound/animFrame at creation");
  g.Expect(u->inventory[0].present == 0 && u->inventory[0].object == -1 && u->inventory[14].object == -1,
           "CUnit::inventory at creation");
  g.Expect(u->equipment[0].object == -1 && u->equipment[3].present == 0 && u->equipment[3].object == -1, "CUnit::equipment at creation");
  g.Expect(u->state == 0 && u->direction == 0 && u->offsetX == 0 && u->offsetY == 0, "CUnit::state/direction/offsets at creation");
  g.Expect(u->health == 100.0f && u->energy == 100.0f && u->stamina == 100.0f, "CUnit::health/energy/stamina at creation");
  g.Expect(u->userValue == -1 && u->name[0] == '\0' && u->visible == 0, "CUnit::userValue/name/visible at creation");
  g.Expect(u->sightRadius == 0.0f && u->updateTimer == 0.0f && u->hitDone == 0 && u->level == 0, "CUnit::sightRadius/updateTimer/hitDone/level at creation");
  g.Expect(u->attackExperience == 0.0f && u->walkExperience == 0.0f, "CUnit experiences at creation");

  g.Expect(wm->SetUnitPosition(511, 2.5f, 3.5f, kMap) && u->x == 2.5f && u->y == 3.5f, "CWorldManager::SetUnitPosition / CUnit::x,y");
  u->x = 4.25f;
  u->y = 1.5f;
  float x = 0, y = 0;
  g.Expect(wm->GetUnitPosition(511, &x, &y, kMap) && x == 4.25f && y == 1.5f, "CUnit::x,y as GetUnitPosition reads them");

  // MoveTo (first operation): a neighbour cell without a search, a dead unit not at all.
  g.Expect(u->MoveTo(5, 1) && u->pathStep == 1, "CUnit::MoveTo a neighbour / CUnit::pathStep");
  // Set back by hand, so the next check can tell a MoveTo that did nothing from one that started a
  // path.
  u->pathStep = 0;
  u->health = -1.0f;
  // MoveTo returns true for a dead unit as well, so its result does not say whether the unit will
  // move; pathStep staying 0 does.
  g.Expect(u->MoveTo(5, 1) && u->pathStep == 0, "CUnit::health as MoveTo reads it");
  u->health = 100.0f;
  // Seen from cell (4, 1), the target (9, 7) is no neighbour, and the search needs the health
  // restored above.
  g.Expect(u->MoveTo(9, 7) && u->pathStep == 1, "CUnit::MoveTo with a search");
  g.Expect(u->Stop() && u->x == 4.25f && u->y == 1.5f, "CUnit::Stop");
  g.Expect(u->Draw(-1) && u->Draw(7), "CUnit::Draw");

  // A living unit blocks its cell for the walkability query within the unit bound.
  unsigned char walkable = 9;
  // unitBound is still 0, so the query considers no unit and reports the cell as free although the
  // unit stands there at (4.25, 1.5).
  g.Expect(wm->IsTileWalkable(kMap, 4, 1, &walkable, true) && walkable == 1, "CWorldManager::IsTileWalkable outside unitBound");
  // The bound is one past the highest slot in use, so unit 511 needs 512. CreateUnit did not raise
  // it, as the check above shows; the game has to.
  map->unitBound = 512;
  g.Expect(wm->IsTileWalkable(kMap, 4, 1, &walkable, true) && walkable == 0, "CMap::unitBound / CUnit::x,y,health as IsTileWalkable reads them");
  int count = -1;
  g.Expect(wm->GetUnitCount(&count, kMap) && count == 1, "CMap::unitBound as GetUnitCount reads it");
  map->unitBound = 0;
  g.Expect(wm->GetUnitCount(&count, kMap) && count == 0, "CWorldManager::GetUnitCount below unitBound");
  return u;
}

CMapObject* Object(documented::Game& g, CWorldManager* wm, CMap* map, int slot, float x, float y) {
  g.Expect(wm->CreateMapObject(slot, kMap), "CWorldManager::CreateMapObject(" + std::to_string(slot) + ")");
  CMapObject* o = map->objects[slot];
  if (!g.Expect(o != nullptr, "CMap::objects[" + std::to_string(slot) + "] after CreateMapObject")) return nullptr;
  g.Expect(o->index == slot && o->map == kMap, "CMapObject::index/map at creation");
  g.Expect(o->frame == 0.0f && o->animated == 0 && o->animationTimer == 0.0f, "CMapObject::frame/animated/animationTimer at creation");
  g.Expect(o->gameField56 == 0 && o->gameField60 == -1 && o->gameField88 == 0 && o->gameField92 == 0,
           "CMapObject game fields at creation");
  g.Expect(o->offsetX == 0 && o->offsetY == 0 && o->sizeX == 0 && o->sizeY == 0 && o->name[0] == '\0',
           "CMapObject::offsets/size/name at creation");
  g.Expect(o->gameField364 == 0 && o->gameField372 == 0 && o->gameField376 == 0 && o->attackBonus == 0 && o->defenceBonus == 0,
           "CMapObject last fields at creation");
  g.Expect(wm->SetMapObjectPosition(slot, x, y, kMap) && o->x == x && o->y == y, "CWorldManager::SetMapObjectPosition / CMapObject::x,y");
  float rx = 0, ry = 0;
  // Moved by a quarter tile so that the query has to read the member itself; the value given to
  // SetMapObjectPosition would no longer pass. It is set back below because Update relies on the
  // place main chose.
  o->y = y + 0.25f;
  g.Expect(wm->GetMapObjectPosition(slot, &rx, &ry, kMap) && rx == x && ry == y + 0.25f, "CMapObject::x,y as GetMapObjectPosition reads them");
  o->y = y;
  return o;
}

// Steps the world by hand in place of the root's loop. The order matters: first the setup, then a
// paused update that has to change nothing, then a running one whose effects are measured.
// unitBound is 0 throughout, yet the viewer still counts, as it is found through viewerUnit.
void Update(documented::Game& g, CWorldManager* wm, CMap* map, CUnit* u, CMapObject* near, CMapObject* far) {
  // The viewer reveals tiles and decides visibility; objects animate by the root's frame time.
  map->viewerUnit = 511;
  map->objectBound = 512;
  // From the viewer at (4.25, 1.5), near at (5, 2) is about 0.9 tiles away and inside the radius;
  // far at (6.5, 6.5) is about 5.5 away and outside.
  u->sightRadius = 3.0f;
  near->animated = 1;
  far->animated = 0;
  // Starts visible, so the 0 expected below has to be written by the update.
  far->visible = 1;
  g.root->frameTime = 0.05f;

  wm->paused = 1;  // written by the game, read by the world's update
  g.Expect(wm->Update(), "CWorldManager::Update while paused");
  g.Expect(near->frame == 0.0f && near->animationTimer == 0.0f, "CWorldManager::paused as Update reads it");
  g.Expect(wm->SetPaused(false) && wm->paused == 0, "CWorldManager::SetPaused / paused");
  g.Expect(wm->Update(), "CWorldManager::Update");
  // A band in place of one value: 0.4 and 0.5 both pass, while a frame that did not move or went
  // twice as far does not.
  g.Expect(near->frame > 0.35f && near->frame < 0.55f, "CMapObject::animated/frame and CRoot::frameTime as Update reads them (frame " +
                                                          std::to_string(near->frame) + ")");
  // 0.05 went in and less than 0.01 may be left, so the time has to be used up by the animation
  // and not just added to the timer.
  g.Expect(near->animationTimer >= 0.0f && near->animationTimer < 0.01f, "CMapObject::animationTimer after Update");
  g.Expect(far->frame == 0.0f && far->animationTimer < 0.01f, "CMapObject::animated 0 keeps the frame");
  g.Expect(near->visible == 1 && far->visible == 0, "CMapObject::visible after the map's update (CUnit::sightRadius, CMap::viewerUnit)");
  unsigned char hidden = 9;
  g.Expect(wm->GetTileHidden(kMap, 4, 1, &hidden) && hidden == 0, "CMap::Update reveals the viewer's tile");
  // Row 5 is 3.5 away from the viewer's y of 1.5, more than the radius of 3, so the tile keeps its
  // 1 from creation.
  g.Expect(wm->GetTileHidden(kMap, 4, 5, &hidden) && hidden == 1, "CMap::Update keeps a tile beyond sightRadius hidden");
  const float before = near->frame;
  g.Expect(map->Update() && near->frame > before, "CMap::Update");
  int count = -1;
  g.Expect(wm->GetMapObjectCount(&count, kMap) && count == 2, "CMap::objectBound as GetMapObjectCount reads it");

  g.Expect(near->Draw(-1) && near->Draw(7), "CMapObject::Draw");
  near->HandleEvent(1, 2, 3);
  g.Expect(near->frame > before && near->index == 0, "CMapObject::HandleEvent changes nothing");
  g.Expect(map->Draw(true, -1) && !map->Draw(false, 7), "CMap::Draw");
  g.Expect(g.root->graphicSystem->DrawMap(kMap, false, -1) && !g.root->graphicSystem->DrawMap(1, false, -1),
           "CGraphicSystem::DrawMap");
}

// The map file the engine writes holds what the game put into the members.
void MapFile(documented::Game& g, CWorldManager* wm, CMap* map, CUnit* u, CMapObject* far) {
  map->fogTexture = 9;
  // Unit left this at 0; 512 takes slot 511 in again before the map is saved.
  map->unitBound = 512;
  std::strcpy(u->name, "Walker");
  u->userValue = 1234;
  u->equipment[1].present = 1;
  u->equipment[1].object = 42;
  u->inventory[14].object = 7;
  u->hitDone = 1;
  u->level = 6;
  u->walkExperience = 2.5f;
  std::strcpy(far->name, "Stone");
  far->frameTextures[7] = 17;
  far->gameField52 = 52;
  far->sizeY = 3;
  far->attackBonus = 11;
  far->defenceBonus = 22;
  g.Expect(wm->SaveMap(kMap, "abi.map"), "CWorldManager::SaveMap");
  const std::string file = documented::ReadFile("abi.map");
  g.Expect(IntAt(file, 12) == 511 && IntAt(file, 16) == 9 && IntAt(file, 20) == 512 && IntAt(file, 24) == 512,
           "CMap::viewerUnit/fogTexture/unitBound/objectBound in the map file");
  // A tile takes 12 bytes, so the 120 tiles end at 28 + 1440 = 1468, where the unit count stands.
  // texture1 of tile (3, 4) is at 28 + 12 * 51 + 4 = 644.
  const size_t tiles = 28, units = tiles + 12 * kWidth * kHeight;
  g.Expect(IntAt(file, tiles + 12 * (3 + 4 * kWidth) + 4) == 77, "Tile::texture1 in the map file");
  g.Expect(IntAt(file, units) == 1 && IntAt(file, units + 4) == 511, "unit count and slot in the map file");
  // Count and slot number take four bytes each, so the unit record starts at 1476. Offsets from
  // here on lack the + 4 of the asserts, because the file keeps the reserved word and has no table
  // pointer.
  const size_t unit = units + 8;
  g.Expect(std::strcmp(file.c_str() + unit + 1264, "Walker") == 0, "CUnit::name in the unit record");
  g.Expect(IntAt(file, unit + 1260) == 1234, "CUnit::userValue in the unit record");
  g.Expect(file[unit + 1176 + 8] == 1 && IntAt(file, unit + 1176 + 12) == 42, "CUnit::equipment[1] in the unit record");
  // Entry 14 starts at 1056 + 112 = 1168 and its object at 1172, the last four bytes before
  // equipment at 1176.
  g.Expect(IntAt(file, unit + 1056 + 14 * 8 + 4) == 7, "CUnit::inventory[14] in the unit record");
  g.Expect(FloatAt(file, unit + 1216) == 4.25f && FloatAt(file, unit + 1536) == 3.0f, "CUnit::x/sightRadius in the unit record");
  g.Expect(file[unit + 1544] == 1 && IntAt(file, unit + 1552) == 6, "CUnit::hitDone/level in the unit record");
  g.Expect(FloatAt(file, unit + 1568) == 2.5f, "CUnit::walkExperience in the unit record");
  // The object count follows the unit record, at 1476 + 1572 = 3048. Slot 0 stands at 3052 with
  // its record behind it, and slot 511 at 3056 + 388 = 3444.
  const size_t objects = unit + kUnitRecord;
  g.Expect(IntAt(file, objects) == 2 && IntAt(file, objects + 4) == 0 && IntAt(file, objects + 8 + kObjectRecord) == 511,
           "object count and slots in the map file");
  const size_t object = objects + 8 + kObjectRecord + 4;
  g.Expect(std::strcmp(file.c_str() + object + 104, "Stone") == 0, "CMapObject::name in the object record");
  g.Expect(IntAt(file, object + 12 + 7 * 4) == 17 && IntAt(file, object + 52) == 52, "CMapObject::frameTextures[7]/game field 52 in the object record");
  g.Expect(IntAt(file, object + 100) == 3 && IntAt(file, object + 380) == 11 && IntAt(file, object + 384) == 22,
           "CMapObject::sizeY/attackBonus/defenceBonus in the object record");
  // 3448 + 388 = 3836 bytes: nothing may follow the last object, and a file cut short inside it
  // fails here too.
  g.Expect(file.size() == object + kObjectRecord, "map file size");

  // The map is deleted first, so what is found after LoadMap has to come from the file. From here
  // on map, u and far belong to the deleted map and must not be used; loaded takes their place.
  g.Expect(wm->DeleteMap(kMap) && wm->maps[kMap] == nullptr && !wm->IsValidMap(kMap), "CWorldManager::DeleteMap");
  g.Expect(wm->LoadMap(kMap, "abi.map"), "CWorldManager::LoadMap");
  CMap* loaded = wm->maps[kMap];
  if (!g.Expect(loaded && loaded->units[511] && loaded->objects[511], "CWorldManager::LoadMap tables")) return;
  g.ExpectText(loaded->units[511]->name, "Walker", "CUnit::name after LoadMap");
  g.Expect(loaded->units[511]->equipment[1].object == 42 && loaded->units[511]->walkExperience == 2.5f, "CUnit fields after LoadMap");
  g.Expect(loaded->objects[511]->defenceBonus == 22 && loaded->fogTexture == 9, "CMapObject/CMap fields after LoadMap");
  loaded->unitBound = 0;  // unit updates are not this game's business
}

}  // namespace

int main(int argc, char** argv) {
  documented::Game g("documented_world", argc, argv);
  if (!g.Ready()) return g.Finish();
  CWorldManager* wm = g.root->GetWorldManager();
  if (!g.Expect(wm && wm == g.root->worldManager, "CRoot::GetWorldManager")) return g.Finish();
  g.Expect(wm->Init() && wm->Deinit(), "CWorldManager::Init/Deinit");
  g.Expect(!wm->maps[0] && !wm->maps[1] && !wm->maps[2] && wm->paused == 0, "CWorldManager members at creation");
  g.Expect(wm->CreateMap(kMap, kWidth, kHeight) && !wm->CreateMap(3, 1, 1), "CWorldManager::CreateMap");
  int count = -1;
  g.Expect(wm->GetMapCount(&count) && count == 1, "CWorldManager::GetMapCount");
  g.Expect(wm->IsValidMap(kMap) && !wm->IsValidMap(1) && !wm->IsValidMap(3), "CWorldManager::IsValidMap");
  CMap* map = wm->maps[kMap];
  if (!g.Expect(map != nullptr, "CWorldManager::maps[2] after CreateMap")) return g.Finish();
  wm->HandleEvent(1, 2, 3);

  Tiles(g, wm, map);
  CUnit* u = Unit(g, wm, map);
  CMapObject* near = Object(g, wm, map, 0, 5.0f, 2.0f);
  CMapObject* far = Object(g, wm, map, 511, 6.5f, 6.5f);
  g.Expect(wm->IsValidMapObject(511, kMap) && !wm->IsValidMapObject(1, kMap), "CWorldManager::IsValidMapObject");
  if (u && near && far) {
    Update(g, wm, map, u, near, far);
    MapFile(g, wm, map, u, far);
  }
  // Works by slot numbers and not by the pointers above: once MapFile has run, slot 2 holds the
  // loaded map with its own unit and object 511.
  g.Expect(wm->DeleteMapObject(511, kMap) && !wm->IsValidMapObject(511, kMap), "CWorldManager::DeleteMapObject");
  g.Expect(wm->DeleteUnit(511, kMap) && !wm->IsValidUnit(511, kMap), "CWorldManager::DeleteUnit");
  return g.Finish();
}
