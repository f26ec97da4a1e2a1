#include "CWorldManager.h"

#include "CMap.h"
#include "../core/internal/SlotTable.h"

namespace Vorn2DEngine {

CWorldManager::CWorldManager() : paused(0) {
  for (CMap*& m : maps) m = nullptr;
}

CWorldManager::~CWorldManager() {
  for (CMap*& m : maps) {
    delete m;
    m = nullptr;
  }
}

bool CWorldManager::Init() { return true; }
bool CWorldManager::Deinit() { return true; }

bool CWorldManager::Update() {
  if (paused) return true;
  for (CMap* m : maps) {
    if (m) m->Update();
  }
  return true;
}

void CWorldManager::HandleEvent(int, int, int) {}

bool CWorldManager::GetMapCount(int* count) {
  *count = internal::CountOccupied(maps);
  return true;
}

bool CWorldManager::GetUnitCount(int*, int) { return false; }
bool CWorldManager::GetMapObjectCount(int*, int) { return false; }
bool CWorldManager::CreateMap(int, int, int) { return false; }
bool CWorldManager::LoadMap(int, const char*) { return false; }

bool CWorldManager::DeleteMap(int map) {
  if (!IsValidMap(map)) return false;
  delete maps[map];
  maps[map] = nullptr;
  return true;
}

bool CWorldManager::SaveMap(int, const char*) { return false; }
bool CWorldManager::ScreenToTile(int, int, int, float*, float*, bool) { return false; }
bool CWorldManager::TileToScreen(int, float, float, int*, int*, bool) { return false; }
bool CWorldManager::SetTileTexture(int, int, int, int, int) { return false; }
bool CWorldManager::GetTileTexture(int, int, int, int, int*) { return false; }
bool CWorldManager::SetTileWalkable(int, int, int, unsigned char) { return false; }
bool CWorldManager::IsTileWalkable(int, int, int, unsigned char*, bool) { return false; }
bool CWorldManager::SetTileHidden(int, int, int, unsigned char) { return false; }
bool CWorldManager::GetTileHidden(int, int, int, unsigned char*) { return false; }
bool CWorldManager::CreateUnit(int, int) { return false; }
bool CWorldManager::DeleteUnit(int, int) { return false; }
bool CWorldManager::SetUnitPosition(int, float, float, int) { return false; }
bool CWorldManager::GetUnitPosition(int, float*, float*, int) { return false; }
bool CWorldManager::CreateMapObject(int, int) { return false; }
bool CWorldManager::DeleteMapObject(int, int) { return false; }
bool CWorldManager::SetMapObjectPosition(int, float, float, int) { return false; }
bool CWorldManager::GetMapObjectPosition(int, float*, float*, int) { return false; }

bool CWorldManager::IsValidMap(int map) { return internal::Occupied(maps, map); }
bool CWorldManager::IsValidUnit(int, int) { return false; }
bool CWorldManager::IsValidMapObject(int, int) { return false; }

bool CWorldManager::SetPaused(bool value) {
  paused = value ? 1 : 0;
  return true;
}

}  // namespace Vorn2DEngine
