// The map file: record offsets, saving and loading whole maps, and damaged files.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "WorldTest.h"
#include "common/Faults.h"
#include "fixtures/MapFiles.h"
#include "support/Support.h"
#include "world/internal/MapFile.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

// Checks the map file format from both sides: against raw bytes at fixed offsets, and through the
// world's own save and load. The record tests fill an object through a table of Field entries,
// encode it and compare bytes, so they need no file. The other tests write files into the scratch
// folder, either from MapFileBuilder or with SaveMap, and then load them into a numbered slot of
// the world. A slot that already holds a map refuses a load, so tests that load repeatedly depend
// on failed loads leaving the slot empty. Armed faults outlive the call they were meant for and
// have to be disarmed before the next save.
class MapFileTest : public WorldTest {
 protected:
  void TearDown() override {
    // A failed ASSERT leaves the test body at once, so a fault may still be armed here. It is
    // disarmed before the base class tears down, so that neither that step nor the next test meets
    // it.
    platform::DisarmAllFaults();
    WorldTest::TearDown();
  }
  ScratchDir dir{"mapfiles"};
};

// A field of a record: an int or a float member and the byte offset it is stored at.
struct Field {
  size_t offset;
  // Each table entry sets either i or f and leaves the other null; the helpers tell the type of
  // the field by that.
  int* i;
  float* f;
  // Used for int fields only; float entries carry 0 here and get their value from FillFields.
  int value;
};

// Gives every field a distinct value (floats counted up from `start`).
template <size_t N>
void FillFields(const Field (&fields)[N], float start) {
  for (const Field& f : fields) {
    if (f.i) *f.i = f.value;
    // The step is added before the value is stored, so with a start of 1.25 the first float gets
    // 2.75 and the next 4.25. Such values are exact in binary, which lets the tests compare floats
    // for equality.
    if (f.f) *f.f = (start += 1.5f);
  }
}

// The record holds each field at its offset; in memory the object holds it 4 bytes
// further on (the record's first word stands where the virtual table pointer does).
template <size_t N>
void ExpectFieldsAt(const std::string& bytes, const Field (&fields)[N], const void* object) {
  for (const Field& f : fields) {
    const char* member = f.i ? reinterpret_cast<const char*>(f.i) : reinterpret_cast<const char*>(f.f);
    // The entries must point into the very object passed in, or this difference means nothing. For
    // the unit's index the record offset is 4, so the member has to stand at byte 8 of the object.
    EXPECT_EQ(size_t(member - static_cast<const char*>(object)), f.offset + 4) << "offset " << f.offset;
    if (f.i) {
      EXPECT_EQ(GetInt(bytes, f.offset), *f.i) << "offset " << f.offset;
    }
    if (f.f) {
      EXPECT_EQ(GetFloat(bytes, f.offset), *f.f) << "offset " << f.offset;
    }
  }
}

// Each field of the unit record at its documented offset, written by the engine and
// read back from the bytes (and the other way round).
TEST_F(MapFileTest, UnitRecordFieldsStandAtTheirOffsets) {
  CUnit u;
  // Arrays are checked at their ends, which also fixes their stride: animationTables[3][63] is int
  // 3 * 64 + 63 = 255, at 16 + 4 * 255 = 1036. Inventory entries are 8 bytes apart, so entry 14
  // has its object at 1060 + 14 * 8 = 1172.
  const Field fields[] = {
      {4, &u.index, nullptr, 11},           {8, &u.map, nullptr, 2},
      {12, &u.pathStep, nullptr, 3},        {16, &u.animationTables[0][0], nullptr, 41},
      {16 + 4 * 63, &u.animationTables[0][63], nullptr, 42}, {16 + 4 * 64, &u.animationTables[1][0], nullptr, 43},
      {1036, &u.animationTables[3][63], nullptr, 44}, {1040, &u.stepSound, nullptr, 5},
      {1044, &u.hitSound, nullptr, 6},      {1048, nullptr, &u.animFrame, 0},
      {1060, &u.inventory[0].object, nullptr, 77}, {1172, &u.inventory[14].object, nullptr, 78},
      {1180, &u.equipment[0].object, nullptr, 79}, {1204, &u.equipment[3].object, nullptr, 80},
      {1208, &u.state, nullptr, 4},         {1212, &u.direction, nullptr, 6},
      {1216, nullptr, &u.x, 0},             {1220, nullptr, &u.y, 0},
      {1224, &u.width, nullptr, 40},        {1228, &u.height, nullptr, 60},
      {1232, &u.offsetX, nullptr, -3},      {1236, &u.offsetY, nullptr, -4},
      {1240, nullptr, &u.speed, 0},         {1244, nullptr, &u.health, 0},
      {1248, nullptr, &u.energy, 0},        {1252, nullptr, &u.stamina, 0},
      {1256, nullptr, &u.attack, 0},        {1260, &u.userValue, nullptr, 1234},
      {1536, nullptr, &u.sightRadius, 0},   {1540, nullptr, &u.updateTimer, 0},
      {1552, &u.level, nullptr, 17},        {1556, nullptr, &u.attackExperience, 0},
      {1560, nullptr, &u.defenceExperience, 0}, {1564, nullptr, &u.energyExperience, 0},
      {1568, nullptr, &u.walkExperience, 0},
  };
  FillFields(fields, 1.25f);
  // One-byte flags don't fit the int and float table, so they are set by hand and checked at
  // single bytes below.
  u.inventory[14].present = 1;
  u.equipment[2].present = 1;
  u.visible = 1;
  u.hitDone = 1;
  std::strcpy(u.name, "Sergeant Brask");
  unsigned char record[internal::kUnitRecordBytes];
  internal::EncodeUnit(u, record);
  const std::string bytes(reinterpret_cast<char*>(record), sizeof record);
  ExpectFieldsAt(bytes, fields, &u);
  // The object has its virtual table pointer here; the encoder must write 0, not memory that
  // differs from run to run.
  EXPECT_EQ(GetInt(bytes, 0), 0);
  EXPECT_EQ(bytes[1168], 1);  // inventory 14 present
  EXPECT_EQ(bytes[1192], 1);  // equipment 2 present
  EXPECT_EQ(bytes[1176], 0);
  EXPECT_EQ(bytes[1525], 1);  // visible
  EXPECT_EQ(bytes[1532], 1);  // the reserved byte that starts at 1
  EXPECT_EQ(bytes[1544], 1);  // hitDone
  EXPECT_EQ(bytes.substr(1264, 15), std::string("Sergeant Brask\0", 15));
  // The in-memory layout is fixed too: the last float is at record offset 1568, thus at 1572 in
  // the object, which makes 1576 bytes in all.
  EXPECT_EQ(sizeof(CUnit), 1576u);
  EXPECT_EQ(reinterpret_cast<char*>(&u.name) - reinterpret_cast<char*>(&u), 1268);
  EXPECT_EQ(reinterpret_cast<char*>(&u.hitDone) - reinterpret_cast<char*>(&u), 1548);

  CUnit back;
  record[0] = 0xAB;  // the first word is ignored
  internal::DecodeUnit(record, back);
  unsigned char again[internal::kUnitRecordBytes];
  internal::EncodeUnit(back, again);
  // The encoder writes 0 into the first word, so the changed byte is put back before the
  // comparison. Comparing whole records also covers bytes that the table doesn't name.
  record[0] = 0;
  EXPECT_EQ(std::memcmp(record, again, sizeof record), 0);
  EXPECT_STREQ(back.name, "Sergeant Brask");
}

TEST_F(MapFileTest, ObjectRecordFieldsStandAtTheirOffsets) {
  CMapObject o;
  const Field fields[] = {
      {4, &o.index, nullptr, 9},        {8, &o.map, nullptr, 1},          {12, &o.frameTextures[0], nullptr, 100},
      {40, &o.frameTextures[7], nullptr, 107}, {44, nullptr, &o.frame, 0}, {52, &o.gameField1, nullptr, 52},
      {56, &o.gameField2, nullptr, 56}, {60, &o.gameField3, nullptr, 60}, {64, nullptr, &o.x, 0},
      {68, nullptr, &o.y, 0},           {72, &o.width, nullptr, 50},      {76, &o.height, nullptr, 70},
      {80, &o.offsetX, nullptr, -5},    {84, &o.offsetY, nullptr, 6},     {88, &o.gameField4, nullptr, 88},
      {92, &o.gameField5, nullptr, 92}, {96, &o.sizeX, nullptr, 3},       {100, &o.sizeY, nullptr, 2},
      {368, nullptr, &o.animationTimer, 0}, {372, &o.gameField7, nullptr, 372}, {376, &o.gameField8, nullptr, 376},
      {380, &o.attackBonus, nullptr, 20}, {384, &o.defenceBonus, nullptr, 50},
  };
  FillFields(fields, 0.5f);
  // The three single bytes get checks of their own: animated at 48, gameField6 at 364 and visible
  // right after it at 365.
  o.animated = 1;
  o.gameField6 = 7;
  o.visible = 1;
  std::strcpy(o.name, "Well");
  unsigned char record[internal::kObjectRecordBytes];
  internal::EncodeObject(o, record);
  const std::string bytes(reinterpret_cast<char*>(record), sizeof record);
  ExpectFieldsAt(bytes, fields, &o);
  EXPECT_EQ(bytes[48], 1);
  EXPECT_EQ(bytes[364], 7);
  EXPECT_EQ(bytes[365], 1);
  EXPECT_EQ(bytes.substr(104, 5), std::string("Well\0", 5));
  EXPECT_EQ(sizeof(CMapObject), 392u);
  // Record offset 365 plus the 4 bytes by which members stand further on in the object.
  EXPECT_EQ(reinterpret_cast<char*>(&o.visible) - reinterpret_cast<char*>(&o), 369);
  CMapObject back;
  internal::DecodeObject(record, back);
  EXPECT_EQ(back.defenceBonus, 50);
  EXPECT_EQ(back.gameField3, 60);
  EXPECT_STREQ(back.name, "Well");
}

TEST_F(MapFileTest, LoadReadsAFileBuiltByteByByte) {
  MapFileBuilder b;
  b.index = 2;
  b.width = 3;
  b.height = 2;
  b.viewerUnit = 7;
  b.fogTexture = 12;
  b.tiles = {{1, 2, 1, 0}, {3, -1, 0, 1}, {5, 6, 1, 1}, {7, 8, 1, 0}, {9, 10, 0, 0}, {11, -1, 1, 1}};
  MapFileBuilder::Record& u = b.AddUnit(7);
  MapFileBuilder::PutFloat(u.bytes, 1216, 2.5f);
  // Index 300 and map 2 disagree on purpose with unit slot 7 and map slot 1, so the checks below
  // can tell whether a value came from the record or from the slot.
  MapFileBuilder::PutInt(u.bytes, 4, 300);
  MapFileBuilder::PutInt(u.bytes, 8, 2);
  MapFileBuilder::Record& o = b.AddObject(511);
  MapFileBuilder::PutInt(o.bytes, 96, 2);
  // Higher than the one unit in slot 7 needs, which would be 8. The loader has to keep the file's
  // number instead of working it out again.
  b.unitBound = 10;
  ASSERT_TRUE(WriteFile(dir / "built.map", b.Bytes()));
  ASSERT_TRUE(world->LoadMap(1, (dir / "built.map").c_str()));
  CMap* m = world->maps[1];
  EXPECT_EQ(m->index, 2);  // kept from the file
  EXPECT_EQ(m->width, 3);
  EXPECT_EQ(m->viewerUnit, 7);
  EXPECT_EQ(m->fogTexture, 12);
  EXPECT_EQ(m->unitBound, 10);
  EXPECT_EQ(m->objectBound, 512);
  EXPECT_EQ(m->tiles[1].texture0, 3);
  EXPECT_EQ(m->tiles[1].walkable, 0);
  EXPECT_EQ(m->tiles[4].texture1, 10);
  EXPECT_EQ(m->tiles[5].hidden, 1);
  ASSERT_TRUE(world->IsValidUnit(7, 1));
  EXPECT_EQ(m->units[7]->x, 2.5f);
  EXPECT_EQ(m->units[7]->index, 300);  // the record's fields as they stand
  EXPECT_EQ(m->units[7]->map, 2);
  ASSERT_NE(m->pathFinders[7], nullptr);
  // The path finder is not part of the file. It is made on loading and gets the slot loaded into,
  // 1, and not the 2 in the unit's record.
  EXPECT_EQ(m->pathFinders[7]->map, 1);
  EXPECT_EQ(m->pathFinders[7]->path->count, 0);
  ASSERT_TRUE(world->IsValidMapObject(511, 1));
  EXPECT_EQ(m->objects[511]->sizeX, 2);
  EXPECT_FALSE(world->LoadMap(1, (dir / "built.map").c_str()));  // never over a map
  EXPECT_FALSE(world->LoadMap(3, (dir / "built.map").c_str()));
  EXPECT_FALSE(world->LoadMap(0, (dir / "missing.map").c_str()));
  // A FIFO is not waited on, however good the map it would give.
  vorn_test::FifoFile fifo(dir / "fifo.map", b.Bytes());
  EXPECT_FALSE(world->LoadMap(0, (dir / "fifo.map").c_str()));
  EXPECT_FALSE(world->IsValidMap(0));
}

TEST_F(MapFileTest, SavedMapLoadsIntoAnotherSlotAndSavesToTheSameBytes) {
  CMap* m = NewMap(0, 5, 3);
  m->viewerUnit = 2;
  m->fogTexture = 9;
  world->SetTileTexture(0, 4, 2, 1, 33);
  world->SetTileWalkable(0, 1, 1, 0);
  world->SetTileHidden(0, 0, 0, 0);
  // A reserved byte with a value other than zero shows that saving and loading carry these bytes
  // along, since the two files must match.
  m->tiles[3].reserved[1] = 0x5A;
  // Slot 2 is filled before slot 0, so the order of records in the file shows whether they go by
  // slot or by creation.
  CUnit* a = Unit(0, 2, 1.5f, 2.0f);
  a->speed = 1.5f;
  std::strcpy(a->name, "Archer");
  a->equipment[1] = UnitItem{1, {0, 0, 0}, 4};
  // A unit with health below zero still counts as present: the file must hold two units.
  Unit(0, 0, 3.0f, 1.0f)->health = -2.0f;
  CMapObject* o = Object(0, 4, 2.0f, 2.0f, 2, 2);
  o->attackBonus = 20;
  Object(0, 0, 4.0f, 0.0f);
  ASSERT_TRUE(world->CreateUnit(40, 0));  // above the bound: not saved
  const std::string first = dir / "first.map", second = dir / "second.map";
  ASSERT_TRUE(world->SaveMap(0, first.c_str()));
  const std::string bytes = ReadFile(first);
  // A header of seven ints, 15 tiles of 12 bytes, then each count followed by its entries. An
  // entry is a 4-byte slot number and the record, so a unit takes 4 + 1572 and an object 4 + 388;
  // the total is 4152.
  ASSERT_EQ(bytes.size(), 28u + 15 * 12 + 4 + 2 * 1576 + 4 + 2 * 392);
  EXPECT_EQ(GetInt(bytes, 0), 0);
  EXPECT_EQ(GetInt(bytes, 4), 5);
  EXPECT_EQ(GetInt(bytes, 20), 3);  // unitBound
  // Tiles are stored row by row: (4, 2) in a map 5 wide is tile 2 * 5 + 4 = 14. The second texture
  // is 4 bytes into the tile.
  EXPECT_EQ(GetInt(bytes, 28 + 12 * 14 + 4), 33);
  EXPECT_EQ(GetInt(bytes, 28 + 15 * 12), 2);  // unit count
  EXPECT_EQ(GetInt(bytes, 28 + 15 * 12 + 4), 0);  // slot order
  EXPECT_EQ(GetInt(bytes, 28 + 15 * 12 + 4 + 1576), 2);
  ASSERT_TRUE(world->LoadMap(1, first.c_str()));
  CMap* copy = world->maps[1];
  EXPECT_EQ(copy->index, 0);
  EXPECT_EQ(copy->pathFinders[2]->map, 1);
  EXPECT_EQ(copy->units[2]->equipment[1].object, 4);
  EXPECT_STREQ(copy->units[2]->name, "Archer");
  EXPECT_FALSE(world->IsValidUnit(40, 1));
  ASSERT_TRUE(world->SaveMap(1, second.c_str()));
  // Equal bytes are possible because the index stays 0 in slot 1; a loader that renumbered the map
  // would change the first word.
  EXPECT_EQ(ReadFile(second), bytes);
}

TEST_F(MapFileTest, DamagedFilesAreRefusedAndLeaveTheSlotEmpty) {
  MapFileBuilder good;
  good.width = 3;
  good.height = 2;
  good.AddUnit(1);
  good.AddUnit(4);
  good.AddObject(0);
  good.AddObject(2);
  const std::string whole = good.Bytes();
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases;
  auto withHeader = [&](int field, int value) {
    std::string b = whole;
    // Written low byte first through an unsigned value, so negative numbers shift cleanly: -5
    // becomes FB FF FF FF. Field 5, the unit bound, starts at byte 20.
    for (int i = 0; i < 4; ++i) b[4 * field + i] = char(uint32_t(value) >> (8 * i));
    return b;
  };
  cases.push_back({"width 0", withHeader(1, 0)});
  cases.push_back({"width -1", withHeader(1, -1)});
  // With a height of 2 this asks for 2^31 tiles, one more than the largest int, so a plain int
  // product would overflow.
  cases.push_back({"width huge", withHeader(1, 1 << 30)});
  cases.push_back({"height 0", withHeader(2, 0)});
  cases.push_back({"height 2049", withHeader(2, 2049)});
  cases.push_back({"unit bound -1", withHeader(5, -1)});
  cases.push_back({"unit bound 513", withHeader(5, 513)});
  cases.push_back({"object bound -5", withHeader(6, -5)});
  cases.push_back({"object bound 600", withHeader(6, 600)});
  // Two units in slots 1 and 4 against a bound of 1.
  cases.push_back({"more units than the bound", withHeader(5, 1)});
  cases.push_back({"more objects than the bound", withHeader(6, 1)});
  // The cuts fall inside each part in turn: nothing at all, the header, the last tile, the unit
  // count, a slot number, the first unit's record, the last unit, the object count and the final
  // byte.
  for (size_t cut : {size_t(0), size_t(3), size_t(27), size_t(28 + 12 * 6 - 1), good.UnitCountOffset() + 3,
                     good.UnitCountOffset() + 4 + 2, good.UnitCountOffset() + 4 + 4 + 1571,
                     good.ObjectCountOffset() - 1, good.ObjectCountOffset() + 2, whole.size() - 1})
    cases.push_back({"cut short", whole.substr(0, cut)});
  MapFileBuilder twice = good;
  twice.units[1].slot = 1;
  cases.push_back({"unit slot twice", twice.Bytes()});
  MapFileBuilder objectTwice = good;
  objectTwice.objects[0].slot = 2;
  cases.push_back({"object slot twice", objectTwice.Bytes()});
  for (int bad : {-1, 512, 1 << 20}) {
    MapFileBuilder b = good;
    b.units[0].slot = bad;
    cases.push_back({"unit slot out of range", b.Bytes()});
    // Starting again from the good file keeps each case to one kind of damage.
    b = good;
    b.objects[1].slot = bad;
    cases.push_back({"object slot out of range", b.Bytes()});
  }
  // A timer holds the frame time not yet turned into ticks of 0.01 s; a minute or more
  // would run thousands of ticks per unit or object in the first frame.
  for (float timer : {60.0f, 262000.0f, INFINITY}) {
    MapFileBuilder b = good;
    // The timer goes into the second unit, so a valid one precedes it and the refusal must still
    // leave no map behind.
    MapFileBuilder::PutFloat(b.units[1].bytes, 1540, timer);
    cases.push_back({"unit timer a minute or more", b.Bytes()});
    b = good;
    MapFileBuilder::PutFloat(b.objects[0].bytes, 368, timer);
    cases.push_back({"object timer a minute or more", b.Bytes()});
  }
  {
    std::string b = whole;
    for (int i = 0; i < 4; ++i) b[good.UnitCountOffset() + i] = char(0xFF);  // count -1
    cases.push_back({"negative unit count", b});
  }
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteFile(dir / "bad.map", c.bytes));
    EXPECT_FALSE(world->LoadMap(0, (dir / "bad.map").c_str())) << c.what << " (" << c.bytes.size() << " bytes)";
    // This also protects the cases that follow: with a map left in slot 0 they would be refused
    // for being loaded over it, whatever their bytes.
    EXPECT_FALSE(world->IsValidMap(0)) << c.what;
  }
  // The undamaged file loads into the same slot, which shows that the refusals came from the
  // damage.
  ASSERT_TRUE(WriteFile(dir / "good.map", whole));
  ASSERT_TRUE(world->LoadMap(0, (dir / "good.map").c_str()));
  int units = 0;
  ASSERT_TRUE(world->GetUnitCount(&units, 0));
  EXPECT_EQ(units, 2);
}

TEST_F(MapFileTest, AMapThatCannotBeWrittenWholeLeavesNoFile) {
  NewMap(0, 4, 4);
  const std::string name = dir / "fails.map";
  platform::ArmFault("MapFile.Write");
  EXPECT_FALSE(world->SaveMap(0, name.c_str()));
  platform::DisarmAllFaults();
  EXPECT_FALSE(std::filesystem::exists(name));
  // Not only the final name must be absent; a partly written file under another name would fail
  // here as well.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  // An earlier file of the name stays as it was.
  ASSERT_TRUE(WriteFile(name, "old"));
  platform::ArmFault("MapFile.Write");
  EXPECT_FALSE(world->SaveMap(0, name.c_str()));
  platform::DisarmAllFaults();
  EXPECT_EQ(ReadFile(name), "old");
  EXPECT_FALSE(world->SaveMap(0, (dir / "no/such/dir.map").c_str()));
  EXPECT_FALSE(world->SaveMap(1, name.c_str()));
  ASSERT_TRUE(world->SaveMap(0, name.c_str()));
  // A map without units or objects still stores both counts: 28 + 192 + 8 = 228 bytes.
  EXPECT_EQ(ReadFile(name).size(), 28u + 16 * 12 + 8);
}

TEST_F(MapFileTest, BackslashesInNamesAreFolderSeparators) {
  NewMap(0, 2, 2);
  // Saving does not create folders, so the target has to exist first.
  std::filesystem::create_directories(dir / "maps");
  const std::string windowsName = dir.path() + "\\maps\\level.map";
  ASSERT_TRUE(world->SaveMap(0, windowsName.c_str()));
  // Where a backslash is an ordinary character in a file name, an unconverted name would make one
  // oddly named file and leave this path missing.
  EXPECT_TRUE(std::filesystem::exists(dir / "maps/level.map"));
  EXPECT_TRUE(world->LoadMap(1, windowsName.c_str()));
}

}  // namespace
}  // namespace vorn_test
