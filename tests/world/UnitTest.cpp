// Units: MoveTo and Stop, and the behaviour of Update tick by tick.
#include <cmath>
#include <random>

#include "WorldTest.h"
#include "support/Allocations.h"
#include "world/internal/MapFile.h"
#include "world/internal/Occupancy.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

// Places units on a 12 by 12 map and asserts the exact positions, states and counters that ticks
// of a hundredth of a second leave behind. A test places units with Walker, orders them with
// MoveTo or by writing their fields, and then advances them. Run calls Update on one unit, so the
// others stand still; tests of pausing, update order or whole worlds go through the world's or the
// map's Update instead. Finder and Route read the path finder in the same slot as the unit, so the
// slot number ties the two together.
class UnitTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    map = NewMap(0, 12, 12);
  }
  CUnit* Walker(int slot, float x, float y, float speed = 1.0f) {
    CUnit* u = Unit(0, slot, x, y);
    u->speed = speed;
    return u;
  }
  // Looks the finder up afresh on each call, because deleting a unit clears its entry in
  // pathFinders. The slot must hold a unit, since the pointer is dereferenced unchecked.
  CPathFinder& Finder(int slot) { return *map->pathFinders[slot]; }
  // Copies the cells out of the finder's entries, so a result can be compared with a literal list
  // and stays as it was when a later MoveTo or Update changes the route.
  std::vector<std::pair<int, int>> Route(int slot) {
    std::vector<std::pair<int, int>> cells;
    CPath& p = *Finder(slot).path;
    for (int i = 0; i < p.count; ++i) cells.emplace_back(p.entries[i]->x, p.entries[i]->y);
    return cells;
  }
  // Runs the unit's update for frames of `seconds`.
  void Run(CUnit* u, float seconds, int frames = 1) {
    // Update takes its elapsed time from the root, so the time has to be set before the first
    // call. In all, `frames` times `seconds` pass, and what does not fill a tick waits in
    // updateTimer.
    root->frameTime = seconds;
    for (int i = 0; i < frames; ++i) u->Update();
  }
  CMap* map = nullptr;
};

TEST_F(UnitTest, NewUnitHasTheDocumentedValues) {
  CUnit u;
  EXPECT_EQ(u.pathStep, 0);
  EXPECT_EQ(u.animationTables[0][0], -1);
  EXPECT_EQ(u.animationTables[1][63], -1);
  EXPECT_EQ(u.stepSound, -1);
  EXPECT_EQ(u.hitSound, -1);
  EXPECT_EQ(u.inventory[3].object, -1);
  EXPECT_EQ(u.equipment[1].present, 0);
  EXPECT_EQ(u.equipment[1].object, -1);
  EXPECT_EQ(u.state, 0);
  EXPECT_EQ(u.health, 100.0f);
  EXPECT_EQ(u.energy, 100.0f);
  EXPECT_EQ(u.stamina, 100.0f);
  EXPECT_EQ(u.userValue, -1);
  EXPECT_STREQ(u.name, "");
  EXPECT_EQ(u.reserved4, 1);
  EXPECT_TRUE(u.SetUserValue(42));
  EXPECT_EQ(u.userValue, 42);
}

// The position (3.6, 4.2) counts as cell (3, 4), and a route begins with the unit's own cell. That
// is why pathStep starts at 1: it is the index of the entry to walk to next, and entry 0 is where
// the unit already stands.
TEST_F(UnitTest, MoveToNearCellsMakesATwoCellRouteWithoutSearching) {
  CUnit* u = Walker(0, 3.6f, 4.2f);
  Finder(0).closedCount = 77;  // a search would reset it
  ASSERT_TRUE(u->MoveTo(3, 4));
  EXPECT_EQ(Route(0), (std::vector<std::pair<int, int>>{{3, 4}, {3, 4}}));
  EXPECT_EQ(u->pathStep, 1);
  ASSERT_TRUE(u->MoveTo(3, 5));
  EXPECT_EQ(Route(0), (std::vector<std::pair<int, int>>{{3, 4}, {3, 5}}));
  EXPECT_EQ(Finder(0).closedCount, 77);
  ASSERT_TRUE(u->MoveTo(4, 5));  // a diagonal neighbour, 1.414 away, is searched
  EXPECT_EQ(Finder(0).closedCount, 0);
  EXPECT_EQ(Route(0), (std::vector<std::pair<int, int>>{{3, 4}, {4, 5}}));
  // Entries of a searched route point into the closed list instead of owning cells. The short
  // route made next therefore starts with entries that still point at search nodes, and must come
  // out right all the same.
  EXPECT_EQ(Finder(0).path->entries[0], &Finder(0).closedList[0]);
  ASSERT_TRUE(u->MoveTo(4, 4));  // after a search, the entries are the search's nodes
  EXPECT_EQ(Route(0), (std::vector<std::pair<int, int>>{{3, 4}, {4, 4}}));
  EXPECT_TRUE(u->Stop());
  EXPECT_EQ(Finder(0).path->count, 0);
}

// On a map 12 tiles wide and high, the target (40, -3) becomes (11, 0). A unit below zero health
// still gets true from MoveTo, so the return value does not tell whether a route was made; the
// path's count does.
TEST_F(UnitTest, MoveToClampsTheTargetAndNeedsALivingUnit) {
  CUnit* u = Walker(0, 1.0f, 1.0f);
  ASSERT_TRUE(u->MoveTo(40, -3));
  EXPECT_EQ(Route(0).back(), (std::pair<int, int>{11, 0}));
  u->Stop();
  u->health = -0.5f;
  ASSERT_TRUE(u->MoveTo(5, 5));
  EXPECT_EQ(Finder(0).path->count, 0);
  u->health = 0.0f;  // exactly 0 is still sent
  ASSERT_TRUE(u->MoveTo(5, 5));
  // From (1, 1) to (5, 5) takes at least five cells even on the diagonal, so a count above 2 shows
  // a searched route and not the two-cell one.
  EXPECT_GT(Finder(0).path->count, 2);
}

TEST_F(UnitTest, MoveToAnOccupiedFarCellFindsNoRouteAndTheUnitSettles) {
  CUnit* u = Walker(0, 1.0f, 1.0f);
  Walker(1, 6.0f, 6.0f);
  ASSERT_TRUE(u->MoveTo(8, 1));
  ASSERT_GT(Finder(0).path->count, 0);
  // At speed 1 a tick covers 0.01, so this leaves x near 1.3, between two cells. Without the
  // fraction, the settling checked below would have nothing to do.
  Run(u, 0.3f);  // under way
  ASSERT_NE(u->x, 1.0f);
  // An unreachable target also answers true, and it replaces the running route with an empty one
  // instead of letting the unit go on to (8, 1).
  ASSERT_TRUE(u->MoveTo(6, 6));
  EXPECT_EQ(Finder(0).path->count, 0);
  Run(u, 0.1f, 20);
  EXPECT_EQ(u->state, CUnit::Idle);
  EXPECT_EQ(u->x, std::trunc(u->x));
  EXPECT_EQ(u->y, 1.0f);
}

TEST_F(UnitTest, FrameTimeBecomesTicksOfAHundredthWithTheRestKept) {
  CUnit* u = Walker(0, 2.0f, 2.0f);
  u->energy = 50.0f;
  Run(u, 0.025f);
  EXPECT_NEAR(u->updateTimer, 0.005f, 1e-6);
  EXPECT_NEAR(u->energy, 50.1f, 1e-5);  // two ticks of 0.05
  Run(u, 0.005f);
  EXPECT_NEAR(u->energy, 50.15f, 1e-5);
  // Compared with a small bound and not with 0, because subtracting ticks from a float can leave a
  // tiny rest.
  EXPECT_LT(u->updateTimer, 0.0001f);
}

TEST_F(UnitTest, AUnitSentToItsOwnCellSettlesWhereItStands) {
  CUnit* u = Walker(0, 5.0f, 5.0f);
  ASSERT_TRUE(u->MoveTo(5, 5));
  Run(u, 0.01f, 3);
  EXPECT_EQ(u->state, CUnit::Idle);
  EXPECT_EQ(u->x, 5.0f);
  EXPECT_EQ(u->y, 5.0f);
  // MoveTo made the route (5, 5), (5, 5) with pathStep 1. Reaching the second entry raises it to
  // 2, which equals the count and marks the route as used up.
  EXPECT_EQ(u->pathStep, 2);
}

TEST_F(UnitTest, WalkingFollowsTheRouteAndSnapsOntoTheGoal) {
  CUnit* u = Walker(0, 2.0f, 2.0f, 2.0f);
  ASSERT_TRUE(u->MoveTo(6, 2));
  Run(u, 0.01f);
  EXPECT_EQ(u->state, CUnit::Walking);
  EXPECT_EQ(u->direction, 7);  // +x
  // One tick at speed 2 covers 0.01 * 2 = 0.02, so x goes from 2 to 2.02. The same tick earns
  // 0.001 walk experience.
  EXPECT_NEAR(u->x, 2.02f, 1e-5);
  EXPECT_NEAR(u->walkExperience, 0.001f, 1e-7);
  // Three seconds at speed 2 are enough for six tiles, and the route has four. The exact
  // comparisons below hold because the unit is snapped onto the goal; summed float steps alone
  // could end slightly beside it.
  Run(u, 0.05f, 60);
  EXPECT_EQ(u->state, CUnit::Idle);
  EXPECT_EQ(u->x, 6.0f);
  EXPECT_EQ(u->y, 2.0f);
}

// The codes run around the unit in eighths of a turn: 0 is (+1, +1), 1 is +y, 2 is (-1, +1), 3 is
// -x, and so on to 7, which is +x. Strikes use the same codes to choose the cell in front.
TEST_F(UnitTest, DirectionTestsOverrideInTheirOrder) {
  struct Case {
    int dx, dy, direction;
  };
  for (Case c : {Case{1, 0, 7}, Case{-1, 0, 3}, Case{0, 1, 1}, Case{0, -1, 5}, Case{1, 1, 0}, Case{-1, 1, 2},
                 Case{-1, -1, 4}, Case{1, -1, 6}}) {
    CUnit* u = Walker(0, 5.0f, 5.0f);
    // A value outside the eight codes, so a tick that fails to set the direction cannot pass by
    // accident.
    u->direction = 99;
    ASSERT_TRUE(u->MoveTo(5 + c.dx, 5 + c.dy));
    Run(u, 0.01f);
    EXPECT_EQ(u->direction, c.direction) << c.dx << "," << c.dy;
    // Frees slot 0 for the next case, since a unit cannot be created in an occupied slot.
    world->DeleteUnit(0, 0);
  }
  CUnit* u = Walker(0, 5.0f, 5.0f);
  u->direction = 4;
  ASSERT_TRUE(u->MoveTo(5, 5));  // equal cells leave the direction alone
  Run(u, 0.01f);
  EXPECT_EQ(u->direction, 4);
}

// The first two units stand 0.05 off a whole position and have no route. Being idle, the first is
// left there, while the second, marked Walking, is within snapping distance and lands on 3 in one
// tick, although a step at speed 1 is just 0.01.
TEST_F(UnitTest, SettlingMovesOnlyWalkingUnitsOntoTheWholePosition) {
  CUnit* idle = Walker(0, 3.05f, 2.0f);
  Run(idle, 0.01f, 5);
  EXPECT_EQ(idle->state, CUnit::Idle);
  EXPECT_EQ(idle->x, 3.05f);
  CUnit* walking = Walker(1, 3.05f, 2.0f);
  walking->state = CUnit::Walking;
  Run(walking, 0.01f);
  EXPECT_EQ(walking->x, 3.0f);
  EXPECT_EQ(walking->state, CUnit::Idle);
  // No state is set here: half a tile is too far to be left alone, so the settle move starts by
  // itself and puts the unit into Walking. At speed 5 each axis moves 0.05 a tick, 4.5 to 4.45 and
  // 7.25 to 7.2.
  CUnit* sliding = Walker(2, 4.5f, 7.25f, 5.0f);  // slides back toward 4 and 7
  Run(sliding, 0.01f);
  EXPECT_EQ(sliding->state, CUnit::Walking);
  EXPECT_NEAR(sliding->x, 4.45f, 1e-5);
  EXPECT_NEAR(sliding->y, 7.2f, 1e-5);
  Run(sliding, 0.01f, 20);
  EXPECT_EQ(sliding->x, 4.0f);
  EXPECT_EQ(sliding->y, 7.0f);
  EXPECT_EQ(sliding->state, CUnit::Idle);
}

TEST_F(UnitTest, StaminaOfWalkingWithAndWithoutExperience) {
  CUnit* fresh = Walker(0, 1.0f, 1.0f);
  ASSERT_TRUE(fresh->MoveTo(9, 1));
  // Set by hand so that the single tick run here counts as walking from its start.
  fresh->state = CUnit::Walking;
  fresh->stamina = 50.0f;
  Run(fresh, 0.01f);
  EXPECT_NEAR(fresh->stamina, 50.0f, 1e-4);  // -0.03 walking, +0.03 regained
  CUnit* seasoned = Walker(1, 1.0f, 3.0f);
  ASSERT_TRUE(seasoned->MoveTo(9, 3));
  seasoned->state = CUnit::Walking;
  seasoned->stamina = 50.0f;
  seasoned->walkExperience = 100.0f;
  Run(seasoned, 0.01f);
  // With 100 walk experience, the same walking tick ends 0.4 higher, where the fresh unit broke
  // even.
  EXPECT_NEAR(seasoned->stamina, 50.4f, 1e-4);
  CUnit* full = Walker(2, 1.0f, 5.0f);
  ASSERT_TRUE(full->MoveTo(9, 5));
  Run(full, 0.01f);
  EXPECT_EQ(full->stamina, 100.0f);  // within 0.1 of full counts as full
}

// Stamina of 5 is low enough for the tick to drop the route. The 0.03 spent and the 0.03 regained
// cancel, so the stamina alone would not show that a walking tick ran. The unit stood on a whole
// position, so it has no step left to finish and x stays 1.
TEST_F(UnitTest, TiredWalkersStopButFinishTheirStep) {
  CUnit* u = Walker(0, 1.0f, 1.0f);
  ASSERT_TRUE(u->MoveTo(9, 1));
  u->state = CUnit::Walking;
  u->stamina = 5.0f;
  Run(u, 0.01f);
  EXPECT_EQ(Finder(0).path->count, 0);
  EXPECT_NEAR(u->stamina, 5.0f, 1e-5);  // the walking step still took its 0.03
  EXPECT_EQ(u->x, 1.0f);
}

TEST_F(UnitTest, HealthStruckBelowZeroSettlesDiesAndEndsAtZero) {
  CUnit* u = Walker(0, 2.0f, 2.0f);
  ASSERT_TRUE(u->MoveTo(8, 2));
  Run(u, 0.3f);
  ASSERT_EQ(u->state, CUnit::Walking);
  const float x = u->x;
  u->health = -5.0f;  // as a strike earlier in the frame leaves it
  Run(u, 0.01f);
  EXPECT_EQ(u->health, 0.0f);
  EXPECT_EQ(Finder(0).path->count, 0);  // dying dropped the route
  EXPECT_LT(u->x, x);  // settling slides back toward the whole position, not on along the route
  EXPECT_EQ(u->state, CUnit::Walking);  // the settle move; the next death check sets dying again
  Run(u, 0.01f);
  EXPECT_FLOAT_EQ(u->animFrame, 0.1f);  // dying from frame 0 again
  // These 150 ticks cover both phases. Sliding back about 0.3 tiles at 0.01 a tick takes some 30,
  // during which dying keeps restarting, and frames 0 to 7 at 0.1 a tick take 70 more.
  Run(u, 0.1f, 15);
  EXPECT_EQ(u->x, 2.0f);
  EXPECT_EQ(u->state, CUnit::Dying);
  EXPECT_EQ(u->animFrame, 7.0f);
}

// The strike falls on animation frame 6, so the swing is set there directly. Unit b at (3.5, 2.7)
// counts as standing on cell (3, 2), while (3, 3) is another cell. Each unit struck gives the
// attacker one point of experience, worth 0.01 damage: the first loses 10, the second 10.01.
TEST_F(UnitTest, OneSwingStrikesEveryUnitOnTheCellInFrontOnce) {
  CUnit* attacker = Walker(0, 2.0f, 2.0f);
  attacker->attack = 10.0f;
  attacker->direction = 7;  // facing +x: cell (3, 2)
  attacker->state = CUnit::Attacking;
  attacker->animFrame = 6.0f;
  CUnit* a = Walker(1, 3.0f, 2.0f);
  CUnit* b = Walker(2, 3.5f, 2.7f);
  CUnit* beside = Walker(3, 3.0f, 3.0f);
  Run(attacker, 0.01f);
  EXPECT_FLOAT_EQ(a->health, 90.0f);
  EXPECT_FLOAT_EQ(b->health, 100.0f - 10.01f);  // the second sees the grown experience
  EXPECT_EQ(beside->health, 100.0f);
  EXPECT_EQ(attacker->attackExperience, 2.0f);
  EXPECT_EQ(a->defenceExperience, 1.0f);
  // hitDone is what keeps the remaining ticks of frame 6 from striking again. It has to be cleared
  // when the swing ends, or the next swing would do no damage.
  EXPECT_EQ(attacker->hitDone, 1);
  Run(attacker, 0.01f, 5);  // still frame 6: no second strike
  EXPECT_FLOAT_EQ(a->health, 90.0f);
  attacker->speed = 40.0f;  // a frame per tick: the swing passes 7 and ends
  Run(attacker, 0.01f, 2);
  EXPECT_EQ(attacker->state, CUnit::Idle);
  EXPECT_EQ(attacker->hitDone, 0);
}

// Equipment slot 1 holds the weapon, and slots 0, 2 and 3 hold protection. Bonuses are
// percentages: the base is 10 + 50 * 0.01 = 10.5, the sword's 20 makes it 12.6, and two
// protections of 50 halve it twice, to 3.15. If the target's own weapon slot protected too, the
// loss would be halved once more.
TEST_F(UnitTest, DamageGrowsWithTheWeaponAndShrinksWithEachProtection) {
  CUnit* attacker = Walker(0, 2.0f, 2.0f);
  attacker->attack = 10.0f;
  attacker->attackExperience = 50.0f;
  attacker->direction = 1;  // +y: cell (2, 3)
  attacker->state = CUnit::Attacking;
  attacker->animFrame = 6.0f;
  CMapObject* sword = Object(0, 4, 0, 0);
  sword->attackBonus = 20;
  attacker->equipment[1] = UnitItem{1, {0, 0, 0}, 4};
  CUnit* target = Walker(1, 2.0f, 3.0f);
  for (int slot : {7, 300}) {  // any object slot counts, whatever objectBound says
    ASSERT_TRUE(world->CreateMapObject(slot, 0));
    map->objects[slot]->defenceBonus = 50;
  }
  target->equipment[0] = UnitItem{1, {0, 0, 0}, 7};
  target->equipment[2] = UnitItem{1, {0, 0, 0}, 300};
  target->equipment[3] = UnitItem{1, {0, 0, 0}, 9};  // present, but no object there: nothing
  target->equipment[1] = UnitItem{1, {0, 0, 0}, 7};  // the target's weapon does not protect
  Run(attacker, 0.01f);
  EXPECT_NEAR(target->health, 100.0f - 3.15f, 1e-4);
}

// With no offset for code 9, the swing lands on cell (2, 2), where the attacker itself stands. It
// is struck first, for 5, and the experience gained from that makes the neighbour lose 5.01.
TEST_F(UnitTest, ADirectionOutsideTheEightStrikesTheOwnCell) {
  CUnit* attacker = Walker(0, 2.0f, 2.0f);
  attacker->attack = 5.0f;
  attacker->direction = 9;
  attacker->state = CUnit::Attacking;
  attacker->animFrame = 6.0f;
  CUnit* neighbour = Walker(1, 2.5f, 2.5f);
  Run(attacker, 0.01f);
  EXPECT_EQ(attacker->health, 95.0f);
  EXPECT_EQ(neighbour->health, 95.0f - 0.01f);
}

TEST_F(UnitTest, RisingAfterTheGameSetsItEndsIdle) {
  CUnit* u = Walker(0, 2.0f, 2.0f);
  u->state = CUnit::Rising;
  u->animFrame = 7.0f;
  // Starts on frame 7, where dying ends. Seventy ticks are not quite enough to finish rising, and
  // the twenty that follow are.
  Run(u, 0.1f, 7);
  EXPECT_EQ(u->state, CUnit::Rising);
  Run(u, 0.1f, 2);
  EXPECT_EQ(u->state, CUnit::Idle);
}

TEST_F(UnitTest, ABlockedNextCellMakesTheUnitReplanAroundIt) {
  CUnit* u = Walker(0, 1.0f, 5.0f, 2.0f);
  ASSERT_TRUE(u->MoveTo(8, 5));
  // Makes sure the route really leads through (2, 5); otherwise the unit placed there next would
  // block nothing and the test would prove nothing.
  ASSERT_EQ(Route(0)[1], (std::pair<int, int>{2, 5}));
  Walker(1, 2.0f, 5.0f);  // steps into the way
  Run(u, 0.01f);
  const auto route = Route(0);
  EXPECT_EQ(route.front(), (std::pair<int, int>{1, 5}));
  EXPECT_EQ(route.back(), (std::pair<int, int>{8, 5}));
  for (auto cell : route) EXPECT_NE(cell, (std::pair<int, int>{2, 5}));
  Run(u, 0.05f, 80);
  EXPECT_EQ(u->x, 8.0f);
  EXPECT_EQ(u->y, 5.0f);
  EXPECT_EQ(u->state, CUnit::Idle);
}

TEST_F(UnitTest, WithNoRouteLeftTheUnitSettlesAndStops) {
  // A dead end: the unit at (0, 0) in a pocket whose only way out gets blocked.
  for (int y = 0; y < 3; ++y) Wall(0, 2, y);
  Wall(0, 0, 2);
  Wall(0, 1, 2);
  // Opens (1, 2) again as the single gap in the walls. The pocket is then the four cells from (0,
  // 0) to (1, 1), and the route to (5, 0) has to pass the gap.
  world->SetTileWalkable(0, 1, 2, 1);
  CUnit* u = Walker(0, 0.0f, 0.0f, 2.0f);
  ASSERT_TRUE(u->MoveTo(5, 0));
  ASSERT_GT(Finder(0).path->count, 0);
  // Placed after the route was made, so the block is met on the way. The new search finds nothing,
  // which must leave an empty route and a settled unit, not one that keeps trying.
  Walker(1, 1.0f, 2.0f);  // the gap at (1, 2)
  Run(u, 0.05f, 40);
  EXPECT_EQ(Finder(0).path->count, 0);
  EXPECT_EQ(u->state, CUnit::Idle);
  EXPECT_EQ(u->x, std::trunc(u->x));
  EXPECT_EQ(u->y, std::trunc(u->y));
}

TEST_F(UnitTest, PausedWorldHoldsUnitsMidStep) {
  CUnit* u = Walker(0, 1.0f, 1.0f, 1.0f);
  ASSERT_TRUE(u->MoveTo(6, 1));
  // Fifteen ticks and a rest of 0.005, so x is near 1.15 when the pause begins. The pause belongs
  // to the world, so this test calls world->Update; Run would go past it.
  root->frameTime = 0.155f;
  world->Update();
  const float x = u->x, timer = u->updateTimer;
  ASSERT_GT(x, 1.0f);
  world->SetPaused(true);
  for (int i = 0; i < 10; ++i) world->Update();
  EXPECT_EQ(u->x, x);
  EXPECT_EQ(u->updateTimer, timer);
  world->SetPaused(false);
  root->frameTime = 0.005f;
  world->Update();
  EXPECT_NEAR(u->x, x + 0.01f, 1e-5);  // the kept 0.005 and the new 0.005 make one tick
}

TEST_F(UnitTest, AnLShapedRouteAroundAWallArrives) {
  // The wall covers rows 0 to 5 of column 4, which leaves rows 6 to 11 to go around. The loop
  // below allows 20 seconds but ends on arrival.
  for (int y = 0; y < 6; ++y) Wall(0, 4, y);
  CUnit* u = Walker(0, 1.0f, 1.0f, 3.0f);
  ASSERT_TRUE(u->MoveTo(7, 1));
  root->frameTime = 1.0f / 60;
  for (int frame = 0; frame < 60 * 20 && !(u->state == CUnit::Idle && u->x == 7.0f); ++frame) world->Update();
  EXPECT_EQ(u->x, 7.0f);
  EXPECT_EQ(u->y, 1.0f);
  EXPECT_EQ(u->state, CUnit::Idle);
  EXPECT_GT(u->walkExperience, 0.0f);
}

// What the behaviour guarantees on any map and order: health stays within 0 to 100
// after every tick, a unit whose route is used up ends idle on a whole position, and no
// tick allocates.
TEST_F(UnitTest, RandomWorldsKeepTheGuarantees) {
  std::mt19937 rng(10);
  for (int round = 0; round < 40; ++round) {
    const int w = 6 + round % 10, h = 5 + round % 7;
    // Replaces the map in slot 0 along with the last round's units, so `map` must be assigned anew
    // before it is used.
    map = NewMap(0, w, h);
    std::bernoulli_distribution wall(0.2);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (wall(rng)) Wall(0, x, y);
    // Directions from -1 to 8 include one invalid code at each end. Units may also start on a wall
    // or on top of each other, since nothing checks the drawn cells.
    std::uniform_int_distribution<int> col(0, w - 1), row(0, h - 1), state(0, 4), dir(-1, 8);
    std::uniform_real_distribution<float> speed(0.5f, 6.0f);
    const int units = 2 + round % 12;
    for (int i = 0; i < units; ++i) {
      CUnit* u = Walker(i, float(col(rng)), float(row(rng)), speed(rng));
      u->attack = speed(rng) * 5.0f;
      u->direction = dir(rng);
      u->state = state(rng) == 2 ? CUnit::Attacking : CUnit::Idle;
      u->MoveTo(col(rng), row(rng));
    }
    root->frameTime = 0.017f;
    long long allocations = AllocationsOnThisThread();
    for (int frame = 0; frame < 400; ++frame) {
      if (frame % 50 == 0) {
        std::uniform_int_distribution<int> who(0, units - 1);
        map->units[who(rng)]->MoveTo(col(rng), row(rng));
        map->units[who(rng)]->state = state(rng);
        // MoveTo may allocate, so the baseline is taken again after the orders. What is compared
        // below is then the allocations of world->Update alone.
        allocations = AllocationsOnThisThread();
      }
      world->Update();
      if (!AllocationsCountLibraries()) {
        ASSERT_EQ(AllocationsOnThisThread(), allocations) << "round " << round << " frame " << frame;
      }
      for (int i = 0; i < units; ++i) {
        const CUnit* u = map->units[i];
        ASSERT_GE(u->health, 0.0f);
        ASSERT_LE(u->health, 100.0f);
      }
    }
    // The game stops the fighting: living units that swing, lie or rise walk again (an
    // idle unit stays where it stands, a walking one settles).
    for (int i = 0; i < units; ++i) {
      CUnit* u = map->units[i];
      if (u->health > 0.0f && u->state != CUnit::Idle) u->state = CUnit::Walking;
      if (u->health > 0.0f && u->state == CUnit::Idle && u->x == std::trunc(u->x) && u->y == std::trunc(u->y)) continue;
      // Reached by idle units off a whole position too. Left idle, one standing close to a whole
      // position would never settle and would fail the checks below.
      if (u->health > 0.0f) u->state = CUnit::Walking;
    }
    root->frameTime = 0.05f;
    for (int frame = 0; frame < 200; ++frame) world->Update();
    for (int i = 0; i < units; ++i) {
      const CUnit* u = map->units[i];
      if (u->health <= 0.0f) continue;
      // Ten seconds take the slowest unit, at 0.5, just five tiles, so some may still be under
      // way. Those are skipped, as the guarantee is for used-up routes.
      if (u->pathStep < map->pathFinders[i]->path->count) continue;
      EXPECT_EQ(u->state, CUnit::Idle) << "round " << round << " unit " << i;
      EXPECT_EQ(u->x, std::trunc(u->x)) << "round " << round << " unit " << i;
      EXPECT_EQ(u->y, std::trunc(u->y)) << "round " << round << " unit " << i;
    }
  }
}

// The per-cell count of living units that walkability queries use during a map's update
// must change nothing: the same worlds run with and without it give the same units.
TEST_F(UnitTest, TheCountOfLivingUnitsChangesNoResult) {
  auto simulate = [&](bool counted) {
    internal::SetOccupancyEnabled(counted);
    // Both passes start from the same seed. Later draws depend on the units' states, so one
    // differing result shifts the random sequence and spreads into the records that follow.
    std::mt19937 rng(99);
    std::vector<std::string> records;
    for (int round = 0; round < 6; ++round) {
      const int w = 10 + 3 * round, h = 8 + 2 * round;
      map = NewMap(0, w, h);
      std::bernoulli_distribution wall(0.15);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
          if (wall(rng)) Wall(0, x, y);
      std::uniform_int_distribution<int> col(-1, w), row(-1, h), percent(0, 99), dir(0, 8);
      std::uniform_real_distribution<float> speed(0.5f, 8.0f);
      const int units = 10 + 8 * round;
      for (int i = 0; i < units; ++i) {
        CUnit* u = Walker(i, float(col(rng)) + 0.5f * (i % 2), float(row(rng)), speed(rng));
        u->attack = 6.0f;
        u->MoveTo(col(rng), row(rng));
      }
      root->frameTime = 0.021f;
      for (int frame = 0; frame < 300; ++frame) {
        for (int i = 0; i < units; ++i) {
          CUnit* u = map->units[i];
          if (u->state == CUnit::Idle && percent(rng) < 3) {
            if (percent(rng) < 50) {
              u->direction = dir(rng);
              u->state = CUnit::Attacking;
            } else {
              u->MoveTo(col(rng), row(rng));
            }
          }
          if (u->health <= 0.0f && percent(rng) < 2) {
            u->health = 100.0f;
            u->state = CUnit::Rising;
          }
        }
        world->Update();
      }
      for (int i = 0; i < units; ++i) {
        unsigned char r[internal::kUnitRecordBytes];
        internal::EncodeUnit(*map->units[i], r);
        records.emplace_back(reinterpret_cast<char*>(r), sizeof r);
      }
    }
    // The switch outlives the test, so it is put back on for the tests that run after this one.
    internal::SetOccupancyEnabled(true);
    return records;
  };
  const std::vector<std::string> with = simulate(true), without = simulate(false);
  ASSERT_EQ(with.size(), without.size());
  int moved = 0;
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i], without[i]) << "unit record " << i;
    // Counts records that differ from the first one. Were all records alike, the comparison of the
    // two passes would say very little.
    moved += with[i] != without[0];
  }
  EXPECT_GT(moved, 0);
}

// Converting a float outside the int range to int is undefined in C++, so cells must be found
// without such a conversion. Searching, settling and striking are each driven from both far ends;
// the loose health check matters less than getting through them.
TEST_F(UnitTest, PositionsBeyondTheIntRangeSearchAndWalkWithoutOverflow) {
  for (float far : {-1e12f, 1e12f}) {
    CUnit* u = Walker(0, far, 2.0f);
    ASSERT_TRUE(u->MoveTo(3, 3));
    u->state = CUnit::Walking;
    Run(u, 0.05f, 4);
    u->direction = 6;
    u->state = CUnit::Attacking;
    u->animFrame = 6.0f;
    Run(u, 0.01f);
    EXPECT_LE(u->health, 100.0f);
    world->DeleteUnit(0, 0);
  }
  CUnit* veteran = Walker(0, 1.0f, 1.0f);
  // The two sum to 6e9, above the largest 32-bit int, so the level has to stop at INT32_MAX
  // instead of wrapping.
  veteran->attackExperience = veteran->walkExperience = 3e9f;
  Run(veteran, 0.01f);
  EXPECT_EQ(veteran->level, INT32_MAX);
  veteran->attackExperience = 2.0f;
  veteran->walkExperience = 3.5f;
  veteran->defenceExperience = 1.9f;
  Run(veteran, 0.01f);
  // Each experience is cut to a whole number before adding: 2 + 3 + 1 = 6. Adding first would give
  // 7.4 and a level of 7.
  EXPECT_EQ(veteran->level, 2 + 3 + 1);
}

TEST_F(UnitTest, ViewerMovedByAnEarlierUnitIsSeenWhereItNowStands) {
  CUnit* viewer = Walker(0, 2.0f, 2.0f, 100.0f);  // a tile per tick
  viewer->sightRadius = 1.5f;
  CUnit* watched = Walker(1, 4.0f, 2.0f);
  map->viewerUnit = 0;
  ASSERT_TRUE(viewer->MoveTo(3, 2));
  root->frameTime = 0.01f;
  // Updates units in slot order, so unit 1 is handled after the viewer in slot 0 has moved.
  // Measuring from a position saved at the start of the frame would leave the watched unit out of
  // the 1.5 radius.
  map->Update();
  EXPECT_EQ(viewer->x, 3.0f);
  EXPECT_EQ(watched->visible, 1);  // 1 from (3, 2), 2 from where the viewer started
}

}  // namespace
}  // namespace vorn_test
