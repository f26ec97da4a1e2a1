// The demo's world: the meadow map, the hero and the goblins with their animation
// tables, the objects (trees, torches, a sword, a shield and a helmet), and the game's
// rules on top of the engine's unit behaviour: goblins come for the hero when they see
// him, neighbours fight, the fallen rise again, the hero picks up what he walks over.
#include <cmath>
#include <cstdio>

#include "../Assets.h"
#include "Demo.h"

using namespace Vorn2DEngine;

namespace demo {
namespace {

constexpr int kHeroSlot = 0;
constexpr int kFirstGoblinSlot = 1;
constexpr float kFixedStep = 1.0f / 60.0f;
constexpr float kGoblinSight = 4.5f;
constexpr int kRiseAfterFrames = 360;

int DirectionTo(int dx, int dy) {
  for (int d = 0; d < 8; ++d)
    if (kDirectionDx[d] == dx && kDirectionDy[d] == dy) return d;
  return -1;
}

int Cell(float v) { return static_cast<int>(v); }

bool Neighbours(const CUnit* a, const CUnit* b) {
  const int dx = Cell(b->x) - Cell(a->x), dy = Cell(b->y) - Cell(a->y);
  return (dx || dy) && std::abs(dx) <= 1 && std::abs(dy) <= 1;
}

float Distance(const CUnit* a, const CUnit* b) { return std::hypot(a->x - b->x, a->y - b->y); }

// What a kind of unit is: its pictures and its figures, when placed and when it rises.
struct Kind {
  int firstPicture;
  float speed, attack, health, sightRadius;
  const char* name;
};
constexpr Kind kKinds[] = {
    {kHeroBase, 3.0f, 12.0f, 100.0f, 5.0f, "hero"},   // kHero
    {kGoblinBase, 2.0f, 7.0f, 40.0f, 0.0f, "goblin"},  // kGoblin
};

struct Placement {
  int slot, firstTexture, frames;
  float x, y;
  int attackBonus, defenceBonus;
};

// Equipment entries: 1 is the weapon, 0, 2 and 3 protect.
int EquipmentEntry(int texture) {
  if (texture == kObjectSword) return 1;
  if (texture == kObjectShield) return 0;
  if (texture == kObjectHelmet) return 2;
  return -1;
}

const char* ObjectName(int texture) {
  if (texture == kObjectSword) return "sword";
  if (texture == kObjectShield) return "shield";
  return "helmet";
}

}  // namespace

CMap* Demo::Map() const { return root_->GetWorldManager()->maps[kMap]; }

CUnit* Demo::Unit(int slot) const {
  return root_->GetWorldManager()->IsValidUnit(slot, kMap) ? Map()->units[slot] : nullptr;
}

bool Demo::BuildWorld() {
  CWorldManager* world = root_->GetWorldManager();
  if (!world->LoadMap(kMap, kMapFile)) {
    std::fprintf(stderr, "demo: cannot load the map %s\n", kMapFile);
    return false;
  }
  hero_.slot = kHeroSlot;
  hero_.kind = kHero;
  PlaceUnit(hero_.slot, hero_.kind, 2, 9);
  const float goblinPlaces[3][2] = {{8, 14}, {14, 5}, {16, 12}};
  for (int i = 0; i < 3; ++i) {
    goblins_[i].slot = kFirstGoblinSlot + i;
    goblins_[i].kind = kGoblin;
    PlaceUnit(goblins_[i].slot, goblins_[i].kind, goblinPlaces[i][0], goblinPlaces[i][1]);
  }
  const Placement objects[] = {
      {0, kObjectTree, 1, 1, 3, 0, 0},     {1, kObjectTree, 1, 7, 6, 0, 0},
      {2, kObjectTree, 1, 3, 15, 0, 0},    {3, kObjectTree, 1, 13, 16, 0, 0},
      {4, kObjectTorch, kTorchFrames, 9, 4, 0, 0}, {5, kObjectTorch, kTorchFrames, 9, 6, 0, 0},
      {6, kObjectSword, 1, 5, 11, 50, 0},  {7, kObjectShield, 1, 12, 7, 0, 30},
      {8, kObjectHelmet, 1, 15, 3, 0, 20},
  };
  for (const Placement& o : objects) {
    PlaceObject(o.slot, o.firstTexture, o.frames, o.x, o.y, o.attackBonus, o.defenceBonus);
    if (o.firstTexture == kObjectTree) world->SetTileWalkable(kMap, Cell(o.x), Cell(o.y), 0);
  }
  // In a run played from a file the world moves by a fixed step per frame, so that the
  // same input gives the same game: the game then updates the map itself.
  if (scripted_.Active()) world->SetPaused(true);
  return true;
}

// The animation tables map every state's frame of every direction to a picture.
void Demo::PlaceUnit(int slot, int kind, float x, float y) {
  CWorldManager* world = root_->GetWorldManager();
  world->CreateUnit(slot, kMap);
  world->SetUnitPosition(slot, x, y, kMap);
  CUnit* u = Unit(slot);
  if (!u) return;
  const Kind& k = kKinds[kind];
  const int base = k.firstPicture;
  for (int d = 0; d < 8; ++d) {
    for (int f = 0; f < 8; ++f) {
      u->animationTables[0][d * 8 + f] = base + kIdleFrames + d;
      u->animationTables[1][d * 8 + f] = base + kWalkFrames + d * 4 + (f + 3) % 4;
      u->animationTables[2][d * 8 + f] = base + kAttackFrames + d * 4 + f / 2;
      u->animationTables[3][d * 8 + f] = base + kDyingFrames + (f < 6 ? f / 2 : 3);
    }
  }
  u->width = kUnitWidth;
  u->height = kUnitHeight;
  u->stepSound = kSoundStep;
  u->hitSound = kSoundHit;
  u->speed = k.speed;
  u->attack = k.attack;
  u->health = k.health;
  u->sightRadius = k.sightRadius;
  std::snprintf(u->name, sizeof(u->name), "%s", k.name);
}

void Demo::PlaceObject(int slot, int firstTexture, int frames, float x, float y, int attackBonus, int defenceBonus) {
  CWorldManager* world = root_->GetWorldManager();
  world->CreateMapObject(slot, kMap);
  world->SetMapObjectPosition(slot, x, y, kMap);
  if (!world->IsValidMapObject(slot, kMap)) return;
  CMapObject* o = Map()->objects[slot];
  for (int f = 0; f < CMapObject::kFrames; ++f) o->frameTextures[f] = firstTexture + f % frames;
  o->animated = frames > 1;
  const Size size = ObjectSize(firstTexture);
  o->width = size.width;
  o->height = size.height;
  o->sizeX = o->sizeY = 1;
  o->attackBonus = attackBonus;
  o->defenceBonus = defenceBonus;
  o->gameField2 = EquipmentEntry(firstTexture);  // which equipment entry it fills, or -1
}

void Demo::UpdateWorld() {
  if (scripted_.Active() && Map()) {
    const float measured = root_->frameTime;
    root_->frameTime = kFixedStep;
    Map()->Update();
    root_->frameTime = measured;
  }
  UpdateHero();
  for (Fighter& g : goblins_) UpdateGoblin(g);
  NoteFalls();
  PickUpObjects();
}

void Demo::UpdateHero() {
  CUnit* hero = Unit(hero_.slot);
  if (!hero) return;
  if (moveOrdered_ && hero->state == CUnit::Idle && Cell(hero->x) == clickedX_ && Cell(hero->y) == clickedY_) {
    moveOrdered_ = false;
    Say("The hero reached " + std::to_string(clickedX_) + "," + std::to_string(clickedY_), 0x00C0FFC0);
    char line[64];
    std::snprintf(line, sizeof(line), "demo: hero reached %d,%d", clickedX_, clickedY_);
    root_->GetLogManager()->Log(line);
  }
  if (hero->health <= 0 || moveOrdered_ || hero->state != CUnit::Idle) return;
  for (const Fighter& g : goblins_) {
    const CUnit* goblin = Unit(g.slot);
    if (goblin && goblin->health > 0 && Neighbours(hero, goblin)) {
      Attack(hero, goblin);
      return;
    }
  }
}

// A goblin that sees the living hero walks to the free cell beside him nearest to it,
// and strikes once it stands there.
void Demo::UpdateGoblin(Fighter& g) {
  CUnit* goblin = Unit(g.slot);
  const CUnit* hero = Unit(hero_.slot);
  if (!goblin || !hero || goblin->health <= 0 || hero->health <= 0 || screen_ == Screen::Lan) return;
  if (Neighbours(goblin, hero)) {
    if (goblin->state == CUnit::Idle) Attack(goblin, hero);
    return;
  }
  if (Distance(goblin, hero) > kGoblinSight || frame_ - g.orderFrame < 30) return;
  int bestX = -1, bestY = -1;
  float best = 1e9f;
  for (int d = 0; d < 8; ++d) {
    const int cx = Cell(hero->x) + kDirectionDx[d], cy = Cell(hero->y) + kDirectionDy[d];
    unsigned char free = 0;
    root_->GetWorldManager()->IsTileWalkable(kMap, cx, cy, &free, true);
    const float dist = std::hypot(cx - goblin->x, cy - goblin->y);
    if (free && cx >= 0 && cy >= 0 && cx < kMapSide && cy < kMapSide && dist < best) best = dist, bestX = cx, bestY = cy;
  }
  if (bestX < 0) return;
  g.orderFrame = frame_;
  if (bestX != g.targetX || bestY != g.targetY || goblin->state == CUnit::Idle) goblin->MoveTo(bestX, bestY);
  g.targetX = bestX;
  g.targetY = bestY;
}

void Demo::Attack(CUnit* unit, const CUnit* target) {
  if (unit->stamina <= 10) return;
  const int d = DirectionTo(Cell(target->x) - Cell(unit->x), Cell(target->y) - Cell(unit->y));
  if (d < 0) return;
  unit->direction = d;
  unit->animFrame = 0;
  unit->state = CUnit::Attacking;
}

void Demo::NoteFalls() {
  if (!Unit(hero_.slot)) return;
  NoteFall(hero_);
  for (Fighter& g : goblins_) NoteFall(g);
}

// Tells the script of a fall once, and raises the fallen after a while.
void Demo::NoteFall(Fighter& f) {
  const CUnit* u = Unit(f.slot);
  if (!u) return;
  if (f.fellFrame < 0 && u->health <= 0) {
    f.fellFrame = frame_;
    const std::string hero = name_.empty() ? "the hero" : name_, goblin = "a goblin";
    const bool heroFell = f.kind == kHero;
    const std::string& winner = heroFell ? goblin : hero;
    const std::string& loser = heroFell ? hero : goblin;
    Say(winner + " defeated " + loser, 0x0080FFFF);
    CallScript("FightEnded", winner, loser);
    ++(heroFell ? heroFalls_ : goblinsDefeated_);
  }
  if (f.fellFrame >= 0 && frame_ - f.fellFrame >= kRiseAfterFrames) Revive(f);
}

void Demo::Revive(Fighter& f) {
  CUnit* u = Unit(f.slot);
  if (!u) return;
  u->Stop();
  u->health = kKinds[f.kind].health;
  u->state = CUnit::Rising;
  u->animFrame = 7.0f;
  f.fellFrame = -1;
  f.targetX = f.targetY = -1;
}

void Demo::PickUpObjects() {
  CUnit* hero = Unit(hero_.slot);
  CMap* map = Map();
  if (!hero || !map || hero->health <= 0) return;
  for (int slot = 0; slot < kMapObjectBound; ++slot) {
    CMapObject* o = map->objects[slot];
    if (!o || o->gameField2 < 0 || o->x < 0 || Cell(o->x) != Cell(hero->x) || Cell(o->y) != Cell(hero->y)) continue;
    hero->equipment[o->gameField2].present = 1;
    hero->equipment[o->gameField2].object = slot;
    root_->GetWorldManager()->SetMapObjectPosition(slot, -1.0f, -1.0f, kMap);  // carried: not drawn
    ++pickups_;
    Say(std::string("Picked up the ") + ObjectName(o->frameTextures[0]), 0x00A0FFFF);
    CallScript("PickedUp", ObjectName(o->frameTextures[0]));
  }
}

// The panel's labels are written only when a figure they show changes: whole health
// points, the level, tenths of experience.
void Demo::UpdateLabels() {
  const CUnit* hero = Unit(hero_.slot);
  if (!hero) return;
  const float experience =
      hero->attackExperience + hero->defenceExperience + hero->energyExperience + hero->walkExperience;
  const int figures[3] = {static_cast<int>(std::ceil(hero->health)), hero->level,
                          static_cast<int>(std::lround(experience * 10.0))};
  const int slots[3] = {kWindowHealth, kWindowLevel, kWindowExperience};
  for (int i = 0; i < 3; ++i) {
    if (figures[i] == shownFigures_[i]) continue;
    shownFigures_[i] = figures[i];
    char text[64];
    if (i == 0) std::snprintf(text, sizeof(text), "Health %d", figures[i]);
    if (i == 1) std::snprintf(text, sizeof(text), "Level %d", figures[i]);
    if (i == 2) std::snprintf(text, sizeof(text), "Experience %.1f", figures[i] / 10.0);
    root_->GetGUIManager()->SetWindowText(slots[i], text);
  }
}

// The name box's text is the player's name: the hero carries it and the script hears it.
void Demo::NoteName() {
  const CGUIWindow* box = root_->GetGUIManager()->windows[kWindowNameEdit];
  if (!box || name_ == box->text) return;
  name_ = box->text;
  if (CUnit* hero = Unit(hero_.slot)) std::snprintf(hero->name, sizeof(hero->name), "%s", name_.c_str());
  CallScript("SetPlayerName", name_);
}

// The camera keeps the hero in the middle of the screen.
void Demo::FollowHero() {
  const CUnit* hero = Unit(hero_.slot);
  CRenderSurface* camera = root_->GetGraphicSystem()->renderSurfaces[kMapSurface];
  if (!hero || !camera) return;
  int x = 0, y = 0;
  root_->GetWorldManager()->TileToScreen(kMap, hero->x, hero->y, &x, &y, false);
  camera->SetViewOffset(static_cast<float>(x + 32 - kScreenWidth / 2), static_cast<float>(y + 16 - kScreenHeight / 2));
}

// A bar over every living unit in sight: green for the hero, red for goblins.
void Demo::DrawHealthBars() {
  CMap* map = Map();
  if (!map) return;
  for (int slot = 0; slot < kMapUnitBound; ++slot) {
    const CUnit* u = map->units[slot];
    if (!u || u->health <= 0 || (slot != hero_.slot && !u->visible)) continue;
    int x = 0, y = 0;
    root_->GetWorldManager()->TileToScreen(kMap, u->x, u->y, &x, &y, false);
    const int width = static_cast<int>(u->health * 0.4f);
    root_->GetGraphicSystem()->FillRect(x + 12, y - 50, 42, 6, 0x00202020, kMapSurface);
    root_->GetGraphicSystem()->FillRect(x + 13, y - 49, width, 4, slot == hero_.slot ? 0x0040E040 : 0x00E04040, kMapSurface);
  }
}

void Demo::Finish() {
  if (!root_) return;
  // The GUI leaves its windows to the game, which deletes them before the engine stops.
  root_->GetGUIManager()->DeleteAllWindows();
  if (options_.report.empty()) return;
  FILE* f = std::fopen(options_.report.c_str(), "w");
  if (!f) return;
  const CUnit* hero = Unit(hero_.slot);
  std::fprintf(f, "frames %d\n", frame_);
  std::fprintf(f, "screen %s\n", screen_ == Screen::Intro ? "intro" : screen_ == Screen::Play ? "play" : "lan");
  if (hero)
    std::fprintf(f, "hero %.3f %.3f health %.1f level %d\n", hero->x, hero->y, hero->health, hero->level);
  for (const Fighter& g : goblins_)
    if (const CUnit* u = Unit(g.slot))
      std::fprintf(f, "goblin %d %.3f %.3f health %.1f state %d\n", g.slot, u->x, u->y, u->health, u->state);
  std::fprintf(f, "clicked %d %d\n", clickedX_, clickedY_);
  std::fprintf(f, "falls %d goblins_defeated %d pickups %d\n", heroFalls_ + goblinsDefeated_, goblinsDefeated_, pickups_);
  std::fprintf(f, "name %s\n", name_.c_str());
  std::fprintf(f, "music_starts %d\n", musicStarts_);
  std::fprintf(f, "heap");
  for (const auto& [frame, bytes] : heapSamples_) std::fprintf(f, " %d:%lld", frame, bytes);
  std::fprintf(f, "\n");
  std::fclose(f);
}

}  // namespace demo
