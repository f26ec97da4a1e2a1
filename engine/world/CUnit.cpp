// Units: a figure's data (the unit record of the map file), its commands (MoveTo, Stop),
// its drawing from the animation tables, and its per-frame behaviour. A unit reaches its
// map, its slot's path finder and the tile queries through the world manager, the
// graphic system for drawing and the sound system for its step and hit sounds.
#include "CUnit.h"

#include "../core/internal/DeletionWatch.h"
#include "CMap.h"
#include "CPathFinder.h"
#include "internal/UnitPlace.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

using internal::Trunc;

CUnit::CUnit()
    : index(0), map(0), pathStep(0), stepSound(-1), hitSound(-1), animFrame(0.0f), reserved1(0), state(Idle),
      direction(0), x(0.0f), y(0.0f), width(0), height(0), offsetX(0), offsetY(0), speed(0.0f), health(100.0f),
      energy(100.0f), stamina(100.0f), attack(0.0f), userValue(-1), name(), reserved2(0), visible(0), padding1(),
      reserved3(0), reserved4(1), padding2(), sightRadius(0.0f), updateTimer(0.0f), hitDone(0), padding3(),
      reserved5(0), level(0), attackExperience(0.0f), defenceExperience(0.0f), energyExperience(0.0f),
      walkExperience(0.0f) {
  for (auto& table : animationTables)
    for (int& entry : table) entry = -1;
  for (UnitItem& item : inventory) item = UnitItem{0, {0, 0, 0}, -1};
  for (UnitItem& item : equipment) item = UnitItem{0, {0, 0, 0}, -1};
}

CUnit::~CUnit() { internal::DeletionWatch::Deleted(this); }

bool CUnit::MoveTo(int targetX, int targetY) {
  if (health < 0.0f) return true;
  const internal::UnitPlace place = internal::PlaceOf(*this);
  if (!place.finder) return true;
  internal::ClampToMap(*place.map, targetX, targetY);
  const int cx = Trunc(x), cy = Trunc(y);
  CPathFinder& pf = *place.finder;
  if (internal::Distance(float(cx), float(cy), float(targetX), float(targetY)) <= 1.0f) {
    // The own cell or a straight neighbour: a two-cell route without searching.
    pf.path->entries[0]->x = cx;
    pf.path->entries[0]->y = cy;
    pf.path->entries[1]->x = targetX;
    pf.path->entries[1]->y = targetY;
    pf.path->count = 2;
    pathStep = 1;
    return true;
  }
  pf.SetStartAndGoal(cx, cy, targetX, targetY);
  if (pf.FindPath(internal::kRouteSearchLimit)) pathStep = 1;
  return true;
}

bool CUnit::Stop() {
  const internal::UnitPlace place = internal::PlaceOf(*this);
  if (place.finder) place.finder->path->count = 0;
  return true;
}

bool CUnit::Draw(int surface) {
  int left, top;
  internal::PictureCorner(x, y, offsetX, offsetY, width, height, 24, &left, &top);
  int table;
  switch (state) {
    case Idle: table = 0; break;
    case Walking: table = 1; break;
    case Attacking: table = 2; break;
    case Dying:
    case Rising: table = 3; break;
    default: return true;
  }
  const long long entry = 8LL * direction + Trunc(animFrame);
  if (entry >= 0 && entry < kAnimationEntries)
    internal::DrawPicture(animationTables[table][entry], left, top, width, height, surface);
  return true;
}

bool CUnit::SetUserValue(int value) {
  userValue = value;
  return true;
}

void CUnit::HandleEvent(int, int, int) {}

}  // namespace Vorn2DEngine
