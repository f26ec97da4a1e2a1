// A unit's behaviour per frame: the frame time in ticks of 0.01 seconds, each running the
// death check, the state step (idle, walking, attacking, dying, rising), the route walk
// with re-planning, and the bookkeeping of level and pools. Strikes hit every unit on
// the cell in front, with the attacker's weapon and the targets' protections. Step and
// hit sounds go through the sound system; their events run the game's handlers, after
// which the unit goes on only if it (and its map) still exist.
#include <initializer_list>

#include "../core/internal/DeletionWatch.h"
#include "../sound/CSoundSystem.h"
#include "CMap.h"
#include "CMapObject.h"
#include "CPathFinder.h"
#include "CUnit.h"
#include "internal/Occupancy.h"
#include "internal/UnitPlace.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

using internal::Trunc;

namespace internal {

namespace {

// The cell step each direction faces.
const int kFacing[8][2] = {{1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};

// The map object in a slot of the map (any slot, whatever objectBound says), or null.
const CMapObject* ObjectIn(const CMap& map, int slot) {
  return slot >= 0 && slot < CMap::kObjectSlots ? map.objects[slot] : nullptr;
}

// One call of Update: the unit, where it stands, and whether a sound's event handlers
// deleted it or its map.
class UnitTicks {
 public:
  UnitTicks(CUnit& unit, UnitPlace place) : u_(unit), place_(place), watched_{&unit, place.map}, watch_(watched_, 2) {}
  bool Tick();  // false once the unit or its map is gone

 private:
  bool Alive() const { return watched_[0] && (!place_.map || watched_[1]); }
  bool Play(int sound);
  bool StateStep();
  bool Strike();
  void Route();
  void Walk(CPathFinder& pf);
  void Settle();
  void Bookkeeping();
  bool NextCellOpen(const CPathFinder& pf, int cx, int cy) const;
  void Stop() { u_.Stop(); }
  void Moved();  // tells the count of living units where the unit now stands
  // A step and an animation advance per tick, from the speed as it stands (a sound's
  // handler may have changed it).
  float MoveStep() const { return u_.speed / 100.0f; }
  float AnimStep() const { return u_.speed / 40.0f; }

  CUnit& u_;
  UnitPlace place_;
  void* watched_[2];
  DeletionWatch watch_;
};

bool UnitTicks::Play(int sound) {
  CRoot* root = GetRoot();
  CSoundSystem* s = root ? root->GetSoundSystem() : nullptr;
  if (!s || !s->IsValidSound(sound)) return true;  // nothing plays, no handler runs
  SuspendOccupancy();
  s->PlaySound(sound, false);
  ResumeOccupancy();
  return Alive();
}

void UnitTicks::Moved() {
  if (place_.map) UnitChanged(*place_.map, place_.slot);
}

bool UnitTicks::Tick() {
  if (u_.health <= 0.0f && u_.state != CUnit::Dying) {
    u_.state = CUnit::Dying;
    u_.animFrame = 0.0f;
  }
  if (!StateStep()) return false;
  Route();
  Bookkeeping();
  return true;
}

bool UnitTicks::StateStep() {
  switch (u_.state) {
    case CUnit::Idle:
      if (u_.stamina <= 5.0f) Stop();
      u_.animFrame = 0.0f;
      u_.hitDone = 0;
      return true;
    case CUnit::Walking: {
      if (u_.stamina <= 5.0f) {
        Stop();
        u_.state = CUnit::Idle;
      }
      u_.stamina -= 0.03f;
      u_.hitDone = 0;
      const int frame = Trunc(u_.animFrame);
      if ((frame == 3 || frame == 6) && !Play(u_.stepSound)) return false;
      u_.animFrame += AnimStep();
      if (u_.animFrame < 1.0f) u_.animFrame = 1.0f;
      if (u_.animFrame > 7.0f) u_.animFrame = 1.0f;
      return true;
    }
    case CUnit::Attacking:
      Stop();
      if (u_.stamina <= 10.0f) u_.state = CUnit::Idle;  // the swing still finishes this tick
      if (Trunc(u_.animFrame) == 6 && u_.hitDone == 0) {
        u_.hitDone = 1;
        if (!Strike()) return false;
      }
      u_.animFrame += AnimStep();
      if (u_.animFrame > 7.0f) {
        u_.animFrame = 0.0f;
        u_.hitDone = 0;
        u_.state = CUnit::Idle;
      }
      return true;
    case CUnit::Dying:
      Stop();
      u_.animFrame += 0.1f;
      if (u_.animFrame > 7.0f) u_.animFrame = 7.0f;
      return true;
    case CUnit::Rising:
      u_.animFrame -= 0.1f;
      if (u_.animFrame < 0.0f) u_.state = CUnit::Idle;
      return true;
    default:
      return true;
  }
}

// Every unit on the cell in front is struck, the attacker itself too when its direction
// faces none (it strikes its own cell); each gets the damage computed afresh.
bool UnitTicks::Strike() {
  if (!place_.map) return true;
  const bool facing = u_.direction >= 0 && u_.direction < 8;
  const long long cx = (long long)Trunc(u_.x) + (facing ? kFacing[u_.direction][0] : 0);
  const long long cy = (long long)Trunc(u_.y) + (facing ? kFacing[u_.direction][1] : 0);
  CMap& map = *place_.map;
  for (int i = 0; i < Bounded(map.unitBound, CMap::kUnitSlots); ++i) {
    CUnit* target = map.units[i];
    if (!target || Trunc(target->x) != cx || Trunc(target->y) != cy) continue;
    float damage = u_.attack + u_.attackExperience / 100.0f;
    if (u_.equipment[1].present) {
      if (const CMapObject* weapon = ObjectIn(map, u_.equipment[1].object))
        damage = float(weapon->attackBonus) * damage / 100.0f + damage;
    }
    for (int e : {0, 2, 3}) {
      if (!target->equipment[e].present) continue;
      if (const CMapObject* armour = ObjectIn(map, target->equipment[e].object))
        damage = damage - float(armour->defenceBonus) * damage / 100.0f;
    }
    if (damage > 0.0f) {
      target->health -= damage;
      UnitChanged(map, i);
    }
    if (!Play(u_.hitSound)) return false;
    u_.attackExperience += 1.0f;
    if (map.units[i] == target) target->defenceExperience += 1.0f;  // unless a handler deleted it
  }
  return true;
}

// Whether the unit may step onto the cell: the world's walkability, except that the
// unit's own body never blocks its route.
bool UnitTicks::NextCellOpen(const CPathFinder& pf, int cx, int cy) const {
  CWorldManager* world = World();
  unsigned char open = 0;
  if (!world || !world->IsTileWalkable(pf.map, cx, cy, &open, true)) return false;
  if (open || u_.health <= 0.0f) return open != 0;
  CMap* map = WorldMap(pf.map);
  int x = cx, y = cy;
  ClampToMap(*map, x, y);
  if (Trunc(u_.x) != x || Trunc(u_.y) != y) return false;
  return TileOpen(*map, x, y, false) && !LivingUnitOn(*map, x, y, &u_);
}

void UnitTicks::Route() {
  CPathFinder* pf = place_.finder;
  if (pf) {
    if (u_.pathStep < 0) u_.pathStep = 0;  // a step the game set below the route's start
    if (pf->path->count > CPath::kEntries) pf->path->count = CPath::kEntries;
  }
  if (pf && u_.pathStep < pf->path->count) {
    const CPathNode& next = *pf->path->entries[u_.pathStep];
    if (!NextCellOpen(*pf, next.x, next.y)) {
      const int goalX = pf->goalX, goalY = pf->goalY;
      pf->SetStartAndGoal(Trunc(u_.x), Trunc(u_.y), goalX, goalY);
      u_.pathStep = 0;
      if (pf->FindPath(kRouteSearchLimit)) u_.pathStep = 1;
    }
  }
  if (!pf || u_.pathStep >= pf->path->count || u_.health < 0.0f) {
    Settle();
  } else {
    Walk(*pf);
  }
}

void UnitTicks::Walk(CPathFinder& pf) {
  const CPathNode& cell = *pf.path->entries[u_.pathStep];
  const int cx = cell.x, cy = cell.y;
  u_.state = CUnit::Walking;
  if (u_.pathStep > 0) {
    const CPathNode& prev = *pf.path->entries[u_.pathStep - 1];
    const int px = prev.x, py = prev.y;
    if (px < cx) u_.direction = 7;
    if (cx < px) u_.direction = 3;
    if (py < cy) u_.direction = 1;
    if (cy < py) u_.direction = 5;
    if (px < cx && py < cy) u_.direction = 0;
    if (cx < px && py < cy) u_.direction = 2;
    if (cx < px && cy < py) u_.direction = 4;
    if (px < cx && cy < py) u_.direction = 6;
  }
  if (float(cx) < u_.x) u_.x -= MoveStep();
  if (float(cx) > u_.x) u_.x += MoveStep();
  if (float(cy) < u_.y) u_.y -= MoveStep();
  if (float(cy) > u_.y) u_.y += MoveStep();
  Moved();
  if (Trunc(u_.x) == cx && Trunc(u_.y) == cy) ++u_.pathStep;
  u_.walkExperience += 0.001f;
}

// Slides toward the whole-number position along each axis; there it becomes idle.
void UnitTicks::Settle() {
  auto slide = [&](float& v) {
    if (v - float(Trunc(v)) > 0.1f) {
      u_.state = CUnit::Walking;
      v -= MoveStep();
      u_.walkExperience += 0.001f;
    }
    if (v - float(Trunc(v)) < -0.1f) {
      u_.state = CUnit::Walking;
      v += MoveStep();
      u_.walkExperience += 0.001f;
    }
  };
  slide(u_.x);
  slide(u_.y);
  const float fx = u_.x - float(Trunc(u_.x)), fy = u_.y - float(Trunc(u_.y));
  if (-0.1f < fx && fx < 0.1f && -0.1f < fy && fy < 0.1f && u_.state == CUnit::Walking) {
    u_.x = float(Trunc(u_.x));
    u_.y = float(Trunc(u_.y));
    u_.state = CUnit::Idle;
  }
  Moved();
}

void UnitTicks::Bookkeeping() {
  // Experience a record brought in beyond the int range gives a level at its end.
  u_.level = ClampToInt((long long)Trunc(u_.attackExperience) + Trunc(u_.walkExperience) +
                        Trunc(u_.defenceExperience) + Trunc(u_.energyExperience));
  if (100.0f - u_.energy <= 0.1f) {
    u_.energy = 100.0f;
  } else {
    u_.energy += u_.energyExperience * 40.0f / 100.0f / 100.0f + 0.05f;
  }
  if (100.0f - u_.stamina <= 0.1f) {
    u_.stamina = 100.0f;
  } else {
    u_.stamina += u_.walkExperience * 40.0f / 100.0f / 100.0f + 0.03f;
  }
  if (u_.health > 100.0f) u_.health = 100.0f;
  if (u_.energy < 0.0f) u_.energy = 0.0f;
  if (u_.stamina < 0.0f) u_.stamina = 0.0f;
  if (u_.health < 0.0f) u_.health = 0.0f;
}

}  // namespace

}  // namespace internal

bool CUnit::Update() {
  internal::UnitTicks ticks(*this, internal::PlaceOf(*this));
  // After a tick in which a sound's handlers deleted the unit, nothing of it is touched.
  internal::RunTicks(updateTimer, internal::FrameTime(), [&] { return ticks.Tick(); });
  return true;
}

}  // namespace Vorn2DEngine
