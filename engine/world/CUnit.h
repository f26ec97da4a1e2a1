#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// One inventory or equipment entry of a unit: whether it is held and the map object
// slot it refers to.
struct UnitItem {
  /// Not 0: the entry is held.
  unsigned char present;
  /// Padding; loaded and saved.
  unsigned char padding[3];
  /// The map object slot the entry refers to; -1: none.
  int object;
};
static_assert(sizeof(UnitItem) == 8, "unit item is 8 bytes");

// A figure on a map: it walks along the routes of its slot's path finder, fights the
// unit in front of it and is drawn from per-state, per-direction animation tables.
// The fields after the virtual table are, in order, the unit record of the map file
// from its byte 4 on.
class CUnit {
 public:
  /// Four animation tables of 64 entries each, 15 inventory entries, 4 equipment entries.
  enum { kAnimationTables = 4, kAnimationEntries = 64, kInventoryItems = 15, kEquipmentItems = 4 };
  /// The values of `state`: idle, walking, attacking (a swing), dying (fallen, and staying down)
  /// and rising.
  enum State { Idle = 0, Walking = 1, Attacking = 2, Dying = 3, Rising = 4 };

  /// Makes a unit at (0, 0) of map 0, slot 0: idle, facing direction 0, health, energy and
  /// stamina 100, speed, attack and the experience 0, no sounds (-1), every animation entry
  /// -1, no items (object -1), `userValue` -1. `CWorldManager::CreateUnit` makes the units
  /// of a map.
  CUnit();
  /// Deletes the unit. When game code run by one of its sounds deletes it during its own
  /// update, the update touches it no more.
  virtual ~CUnit();
  /// Plans a route from the unit's cell (its position cut toward zero) to the tile (`targetX`,
  /// `targetY`), moved onto the map's nearest edge tile: to its own cell or a straight
  /// neighbour (distance at most 1) a two-cell route at once, otherwise an A* search of its
  /// slot's path finder (at most 300 nodes closed) around unwalkable tiles and living units.
  /// The unit walks the route in its `Update`, plans again when its next cell becomes
  /// occupied, and slides onto the whole-number cell at the end. When no route is found the
  /// old one is gone too and the unit stays. Nothing happens at health below 0 or for a unit
  /// no map slot holds. Always true.
  virtual bool MoveTo(int targetX, int targetY);
  /// Drops the route: the unit's update slides it onto its whole-number cell, where a
  /// walking unit becomes idle. Nothing for a unit no map slot holds. True.
  virtual bool Stop();
  /// Draws the picture `animationTables[table][direction * 8 + frame]` onto the target
  /// `surface` (table 0 idle, 1 walking, 2 attacking, 3 dying and rising; frame the whole
  /// part of `animFrame`) at `width` x `height`, centred on its position's diamond with its
  /// bottom edge 24 pixels below the top of the tile's box, moved by `offsetX`, `offsetY`.
  /// Nothing is drawn for another state, an entry outside the table or an entry of -1.
  /// Always true. The map's `Draw` calls it for the units it shows.
  virtual bool Draw(int surface);
  /// Sets `userValue`. True.
  virtual bool SetUserValue(int value);
  /// The unit's behaviour, in ticks of 0.01 seconds of the root's `frameTime` (`updateTimer`
  /// keeps the rest): at health 0 or below it falls (state 3); it walks its route at `speed`
  /// tiles a second, facing along it, spending stamina and playing `stepSound` in each tick
  /// its frame is 3 or 6; in state 2 it swings and, at frame 6, strikes every unit below
  /// `unitBound` on the cell it faces, playing `hitSound` for each: damage `attack +
  /// attackExperience / 100`, raised by the weapon's `attackBonus` percent, lowered by each
  /// protection's `defenceBonus` percent; in state 4 it rises back to idle. At stamina 5 or
  /// below it stops walking, at 10 or below the attack ends after the swing. Energy and
  /// stamina regain by themselves, health stays within 0 to 100, `level` is kept. When game
  /// code run by a sound deletes the unit or its map, the update stops there. True.
  virtual bool Update();
  /// Does nothing.
  virtual void HandleEvent(int type, int a, int b);

  /// The unit's slot in its map.
  int index;
  /// The map slot it was made in (for a loaded unit, the one it was saved from).
  int map;
  /// The entry of its path finder's route it walks to next; 1 after a new route.
  int pathStep;
  /// The texture slots it is drawn from: [0] idle, [1] walking, [2] attacking, [3] dying and
  /// rising, each entry direction * 8 + frame; -1 draws nothing.
  int animationTables[kAnimationTables][kAnimationEntries];  // [state table][direction * 8 + frame]
  /// The sound slot played while it walks; -1: none.
  int stepSound;
  /// The sound slot played for each unit its blow hits; -1: none.
  int hitSound;
  /// The animation frame, 0 to 7; its whole part picks the picture. The states advance it.
  float animFrame;
  /// Loaded and saved; the engine never reads it.
  int reserved1;
  /// The game's inventory; the engine only loads and saves it.
  UnitItem inventory[kInventoryItems];
  /// [1] the weapon (its object's `attackBonus`), [0], [2] and [3] protections (their
  /// `defenceBonus`); an entry counts when `present` is set and it names an object slot of
  /// the map.
  UnitItem equipment[kEquipmentItems];  // 1 is the weapon; 0, 2 and 3 protect
  /// One of `State`: the game sets 2 to swing and 4 to raise a fallen unit (with health above
  /// 0); the update sets the others.
  int state;
  /// 0 to 7, the cell step it faces: (+1,+1), (0,+1), (-1,+1), (-1,0), (-1,-1), (0,-1),
  /// (+1,-1), (+1,0); walking sets it. Any other value draws nothing and strikes its own
  /// cell.
  int direction;
  /// The position in tile units; its whole part is the cell it stands on.
  float x;
  /// The position in tile units; its whole part is the cell it stands on.
  float y;
  /// The width its pictures are drawn at, in pixels.
  int width;
  /// The height its pictures are drawn at, in pixels.
  int height;
  /// Pixels its pictures are moved right by.
  int offsetX;
  /// Pixels its pictures are moved down by.
  int offsetY;
  /// Tiles a second it walks; its walking animation runs at 2.5 frames a second per tile a
  /// second.
  float speed;
  /// 100 at most; at 0 or below the unit falls (state 3). Blows take from it.
  float health;
  /// 0 to 100; regains by itself, the engine spends none.
  float energy;
  /// 0 to 100: walking spends it and it regains by itself; an attack needs more than 10.
  float stamina;
  /// The damage of its blows before experience and weapon.
  float attack;
  /// The game's own value (`SetUserValue`); -1 at first.
  int userValue;
  /// The unit's name, at most 259 characters; the engine only loads and saves it.
  char name[260];
  /// Loaded and saved; the engine never reads it.
  unsigned char reserved2;
  /// 1 while within the sight of the map's viewer (set each frame while there is one); with
  /// fog only visible units are drawn.
  unsigned char visible;
  /// Padding; loaded and saved.
  unsigned char padding1[2];
  /// Loaded and saved; the engine never reads it.
  int reserved3;
  /// Loaded and saved (1 at first); the engine never reads it.
  unsigned char reserved4;
  /// Padding; loaded and saved.
  unsigned char padding2[3];
  /// The distance in tiles within which the unit, as its map's viewer, reveals tiles and
  /// sees units and objects.
  float sightRadius;
  /// Frame time not yet run as ticks; a loaded record must hold less than a minute.
  float updateTimer;
  /// 1 once the swing under way has struck; cleared when it ends.
  unsigned char hitDone;
  /// Padding; loaded and saved.
  unsigned char padding3[3];
  /// Loaded and saved; the engine never reads it.
  int reserved5;
  /// The sum of the whole parts of the four experience counters, kept by the update.
  int level;
  /// Raised by 1 for each unit its blows hit; a hundredth of it adds to the damage.
  float attackExperience;
  /// Raised by 1 each time a blow hits the unit.
  float defenceExperience;
  /// Quickens the regaining of energy; the engine never raises it.
  float energyExperience;
  /// Raised by 0.001 a tick of walking; quickens the regaining of stamina.
  float walkExperience;
};

}  // namespace Vorn2DEngine
