#include "CMap.h"

namespace Vorn2DEngine {

CMap::CMap()
    : index(0), tiles(nullptr), width(0), height(0), viewerUnit(-1), fogTexture(-1), unitBound(0),
      objectBound(0) {
  for (int i = 0; i < kUnitSlots; ++i) {
    units[i] = nullptr;
    pathFinders[i] = nullptr;
  }
  for (CMapObject*& o : objects) o = nullptr;
}

CMap::~CMap() { delete[] tiles; }

bool CMap::Draw(bool, int) { return true; }
bool CMap::Update() { return true; }

}  // namespace Vorn2DEngine
