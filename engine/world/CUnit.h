#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One inventory or equipment entry of a unit: whether it is held and the map object
// slot it refers to.
struct UnitItem {
  unsigned char present;
  unsigned char padding[3];
  int object;
};
static_assert(sizeof(UnitItem) == 8, "unit item is 8 bytes");

// A figure on a map: it walks along the routes of its slot's path finder, fights the
// unit in front of it and is drawn from per-state, per-direction animation tables.
// The fields after the virtual table are, in order, the unit record of the map file
// from its byte 4 on.
class CUnit {
 public:
  enum { kAnimationTables = 4, kAnimationEntries = 64, kInventoryItems = 15, kEquipmentItems = 4 };
  enum State { Idle = 0, Walking = 1, Attacking = 2, Dying = 3, Rising = 4 };

  CUnit();
  virtual ~CUnit();
  virtual bool MoveTo(int targetX, int targetY);
  virtual bool Stop();
  virtual bool Draw(int surface);
  virtual bool SetUserValue(int value);
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);

  int index;
  int map;
  int pathStep;
  int animationTables[kAnimationTables][kAnimationEntries];  // [state table][direction * 8 + frame]
  int stepSound;
  int hitSound;
  float animFrame;
  int reserved1;
  UnitItem inventory[kInventoryItems];
  UnitItem equipment[kEquipmentItems];  // 1 is the weapon; 0, 2 and 3 protect
  int state;
  int direction;
  float x;
  float y;
  int width;
  int height;
  int offsetX;
  int offsetY;
  float speed;
  float health;
  float energy;
  float stamina;
  float attack;
  int userValue;
  char name[260];
  unsigned char reserved2;
  unsigned char visible;
  unsigned char padding1[2];
  int reserved3;
  unsigned char reserved4;
  unsigned char padding2[3];
  float sightRadius;
  float updateTimer;
  unsigned char hitDone;
  unsigned char padding3[3];
  int reserved5;
  int level;
  float attackExperience;
  float defenceExperience;
  float energyExperience;
  float walkExperience;
};

}  // namespace Vorn2DEngine
