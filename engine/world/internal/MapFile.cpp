// The map file, read and written one field at a time in little-endian order. Reading
// checks every size, bound, count and slot against the file and the tables before it
// fills anything, and builds the whole map before handing it over.
#include "MapFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <tuple>

#include "../../common/Faults.h"
#include "../../common/RecordFields.h"
#include "../../common/RegularFile.h"
#include "../../common/SlotTable.h"
#include "../CPathFinder.h"
#include "WorldAccess.h"

namespace Vorn2DEngine::internal {

// Lets the item arrays inside a unit record be coded item by item. An item takes 8 bytes, so the
// inventory at 1056 to 1175 holds 15 items and the equipment at 1176 to 1207 holds 4.
template <>
struct RecordLayout<UnitItem> {
  static constexpr auto kFields =
      std::make_tuple(At(0, &UnitItem::present), At(1, &UnitItem::padding), At(4, &UnitItem::object));
};
static_assert(FieldsEnd(RecordLayout<UnitItem>::kFields, 0) == sizeof(UnitItem), "an item's fields fill it");

namespace {

// The header, the tile record, and the unit and object records (their first word, where
// the virtual table stands in memory, is ignored when read and written 0).
constexpr auto kHeaderFields =
    std::make_tuple(At(0, &CMap::index), At(4, &CMap::width), At(8, &CMap::height), At(12, &CMap::viewerUnit),
                    At(16, &CMap::fogTexture), At(20, &CMap::unitBound), At(24, &CMap::objectBound));
constexpr auto kTileFields = std::make_tuple(At(0, &Tile::texture0), At(4, &Tile::texture1), At(8, &Tile::walkable),
                                             At(9, &Tile::hidden), At(10, &Tile::reserved));
// The numbers are byte positions in the file record, not in the class, so reordering the members
// of CUnit leaves the format alone, while changing a number here makes existing files unreadable.
constexpr auto kUnitFields = std::make_tuple(
    At(4, &CUnit::index), At(8, &CUnit::map), At(12, &CUnit::pathStep), At(16, &CUnit::animationTables),
    At(1040, &CUnit::stepSound), At(1044, &CUnit::hitSound), At(1048, &CUnit::animFrame), At(1052, &CUnit::reserved1),
    At(1056, &CUnit::inventory), At(1176, &CUnit::equipment), At(1208, &CUnit::state), At(1212, &CUnit::direction),
    At(1216, &CUnit::x), At(1220, &CUnit::y), At(1224, &CUnit::width), At(1228, &CUnit::height),
    At(1232, &CUnit::offsetX), At(1236, &CUnit::offsetY), At(1240, &CUnit::speed), At(1244, &CUnit::health),
    At(1248, &CUnit::energy), At(1252, &CUnit::stamina), At(1256, &CUnit::attack), At(1260, &CUnit::userValue),
    At(1264, &CUnit::name), At(1524, &CUnit::reserved2), At(1525, &CUnit::visible), At(1526, &CUnit::padding1),
    At(1528, &CUnit::reserved3), At(1532, &CUnit::reserved4), At(1533, &CUnit::padding2),
    At(1536, &CUnit::sightRadius), At(1540, &CUnit::updateTimer), At(1544, &CUnit::hitDone),
    At(1545, &CUnit::padding3), At(1548, &CUnit::reserved5), At(1552, &CUnit::level),
    At(1556, &CUnit::attackExperience), At(1560, &CUnit::defenceExperience), At(1564, &CUnit::energyExperience),
    At(1568, &CUnit::walkExperience));
constexpr auto kObjectFields = std::make_tuple(
    At(4, &CMapObject::index), At(8, &CMapObject::map), At(12, &CMapObject::frameTextures), At(44, &CMapObject::frame),
    At(48, &CMapObject::animated), At(49, &CMapObject::padding1), At(52, &CMapObject::gameField1),
    At(56, &CMapObject::gameField2), At(60, &CMapObject::gameField3), At(64, &CMapObject::x), At(68, &CMapObject::y),
    At(72, &CMapObject::width), At(76, &CMapObject::height), At(80, &CMapObject::offsetX),
    At(84, &CMapObject::offsetY), At(88, &CMapObject::gameField4), At(92, &CMapObject::gameField5),
    At(96, &CMapObject::sizeX), At(100, &CMapObject::sizeY), At(104, &CMapObject::name),
    At(364, &CMapObject::gameField6), At(365, &CMapObject::visible), At(366, &CMapObject::padding2),
    At(368, &CMapObject::animationTimer), At(372, &CMapObject::gameField7), At(376, &CMapObject::gameField8),
    At(380, &CMapObject::attackBonus), At(384, &CMapObject::defenceBonus));
static_assert(FieldsEnd(kHeaderFields, 0) == kMapHeaderBytes, "the header's fields fill it");
static_assert(FieldsEnd(kTileFields, 0) == kTileRecordBytes, "the tile's fields fill its record");
// Counting starts at 4 because the first word has no entry in the table. The last field starts at
// 1568 and takes 4 bytes, which gives the 1572 of the record.
static_assert(FieldsEnd(kUnitFields, 4) == kUnitRecordBytes, "the unit's fields fill its record");
static_assert(FieldsEnd(kObjectFields, 4) == kObjectRecordBytes, "the object's fields fill its record");

// A file read to its end or not at all.
class Input {
 public:
  // Measures the file by seeking to its end, then goes back to the start. If the seek or the tell
  // fails, left_ stays 0 and the first read is refused. The handle stays the caller's to close.
  explicit Input(FILE* f) : f_(f) {
    if (std::fseek(f, 0, SEEK_END) == 0) {
      const long end = std::ftell(f);
      if (end >= 0) left_ = end;
    }
    std::rewind(f);
  }
  bool Read(void* to, size_t n) {
    // The size is compared before anything is read, so a record cut short by the end of the file
    // is refused without touching the buffer. left_ cannot go negative, since only amounts that
    // passed this test are taken off, which keeps the unsigned cast valid.
    if (static_cast<unsigned long long>(left_) < n || std::fread(to, 1, n, f_) != n) return false;
    left_ -= static_cast<long long>(n);
    return true;
  }
  bool Int(int& v) {
    unsigned char b[4];
    if (!Read(b, 4)) return false;
    v = static_cast<int>(Load32(b));
    return true;
  }
  long long Left() const { return left_; }

 private:
  FILE* f_;
  long long left_ = 0;
};

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// A unit's or object's timer holds frame time not yet turned into ticks of 0.01 seconds,
// less than one tick after every update; a minute or more (thousands of ticks for each
// unit and object in the first frame, or minutes of them) marks a damaged record.
bool TimerAccepted(float seconds) { return !(seconds >= kMaxLoadedTimer); }

// Reads `count` slot numbers each followed by a record into the table; the slot must lie
// in the table and be named once. `make` creates and fills the entry from the record.
template <int RecordBytes, typename T, int N, typename Make>
bool ReadRecords(Input& in, int count, T* (&table)[N], Make make) {
  unsigned char record[RecordBytes];
  for (int i = 0; i < count; ++i) {
    int slot;
    // The order matters: the slot is checked against the table before it indexes it, and an
    // occupied slot is refused before a second entry could overwrite the pointer to the first.
    if (!in.Int(slot) || !InRange(slot, 0, N - 1) || table[slot] || !in.Read(record, RecordBytes)) return false;
    table[slot] = make(slot, record);
    if (!table[slot]) return false;
  }
  return true;
}

// Reads in the order WriteBody writes. On false the map is left partly filled, so the caller has
// to discard it.
bool ReadBody(Input& in, CMap& map, int slot) {
  unsigned char header[kMapHeaderBytes];
  if (!in.Read(header, sizeof header)) return false;
  DecodeFields(header, kHeaderFields, map);
  if (!InRange(map.width, 1, kMaxMapSide) || !InRange(map.height, 1, kMaxMapSide)) return false;
  if (!InRange(map.unitBound, 0, CMap::kUnitSlots) || !InRange(map.objectBound, 0, CMap::kObjectSlots)) return false;
  // Widened before multiplying, so the product is not formed in int.
  const long long tileCount = static_cast<long long>(map.width) * map.height;
  // A header claiming 100 x 100 tiles needs 120000 more bytes in the file. A short file with a
  // large header is thus refused without allocating for it.
  if (in.Left() < tileCount * kTileRecordBytes) return false;  // before the tiles are allocated
  map.tiles = new Tile[tileCount];
  for (long long i = 0; i < tileCount; ++i) {
    unsigned char record[kTileRecordBytes];
    if (!in.Read(record, sizeof record)) return false;
    DecodeFields(record, kTileFields, map.tiles[i]);
  }
  int count;
  // The count is limited by the map's bound, whereas each slot number is limited by the table size
  // in ReadRecords.
  if (!in.Int(count) || !InRange(count, 0, map.unitBound)) return false;
  const bool unitsRead = ReadRecords<kUnitRecordBytes>(in, count, map.units, [&](int unit, const auto& r) {
    auto u = std::make_unique<CUnit>();
    DecodeUnit(r, *u);
    // Checked before the path finder is made, so a refused unit leaves none behind in the map; the
    // unit itself is freed by its unique_ptr.
    if (!TimerAccepted(u->updateTimer)) return static_cast<CUnit*>(nullptr);
    CPathFinder* pf = new CPathFinder();
    pf->SetMap(slot);
    // The file stores no route, only the unit's pathStep. With an empty path any pathStep counts
    // as past the end, so UnitTicks::Route lets a loaded unit settle on its cell instead of
    // following entries that were never planned.
    pf->path->count = 0;
    map.pathFinders[unit] = pf;
    return u.release();
  });
  if (!unitsRead || !in.Int(count) || !InRange(count, 0, map.objectBound)) return false;
  // count now holds the number of objects. Bytes after the last object record are not looked at.
  return ReadRecords<kObjectRecordBytes>(in, count, map.objects, [&](int, const auto& r) {
    auto o = std::make_unique<CMapObject>();
    DecodeObject(r, *o);
    return TimerAccepted(o->animationTimer) ? o.release() : nullptr;
  });
}

// A file written whole or reported failed.
class Output {
 public:
  explicit Output(FILE* f) : f_(f) {}
  void Write(const void* p, size_t n) {
    // The first failure sticks: later calls write nothing, so callers need to ask ok() only once
    // at the end.
    if (ok_ && (platform::ShouldFail("MapFile.Write") || std::fwrite(p, 1, n, f_) != n)) ok_ = false;
  }
  void Int(int v) {
    unsigned char b[4];
    Store32(b, static_cast<uint32_t>(v));
    Write(b, 4);
  }
  bool ok() const { return ok_; }

 private:
  FILE* f_;
  bool ok_ = true;
};

template <int RecordBytes, typename T, int N, typename Encode>
void WriteRecords(Output& out, T* const (&table)[N], int bound, Encode encode) {
  // Must count exactly the entries the loop below visits, with the same bound, or the reader would
  // take the following bytes for the wrong thing.
  out.Int(CountOccupied(table, bound));
  unsigned char record[RecordBytes];
  ForEachOccupied(table, [&](int slot, const T* entry) {
    encode(*entry, record);
    // Keeping the slot number puts entries back where they were, gaps included. Units' equipment
    // refers to objects by slot, so renumbering would hand them other weapons and armour.
    out.Int(slot);
    out.Write(record, RecordBytes);
  }, bound);
}

void WriteBody(Output& out, const CMap& map) {
  unsigned char header[kMapHeaderBytes];
  EncodeFields(map, kHeaderFields, header);
  out.Write(header, sizeof header);
  const long long tileCount = static_cast<long long>(map.width) * map.height;
  // Stops at the first failed write instead of encoding the rest of a large map for nothing.
  for (long long i = 0; i < tileCount && out.ok(); ++i) {
    unsigned char record[kTileRecordBytes];
    EncodeFields(map.tiles[i], kTileFields, record);
    out.Write(record, sizeof record);
  }
  WriteRecords<kUnitRecordBytes>(out, map.units, map.unitBound, EncodeUnit);
  WriteRecords<kObjectRecordBytes>(out, map.objects, map.objectBound, EncodeObject);
}

}  // namespace

void EncodeUnit(const CUnit& unit, unsigned char (&record)[kUnitRecordBytes]) {
  // The field table starts at byte 4, and WriteRecords passes an uninitialised buffer. Without
  // this, stray memory would end up in the file.
  std::memset(record, 0, 4);
  EncodeFields(unit, kUnitFields, record);
}

void DecodeUnit(const unsigned char (&record)[kUnitRecordBytes], CUnit& unit) {
  DecodeFields(record, kUnitFields, unit);
  // A damaged record may fill the whole name without a terminator; the last byte is given up so
  // that string functions stop inside the array.
  unit.name[sizeof unit.name - 1] = '\0';
}

void EncodeObject(const CMapObject& object, unsigned char (&record)[kObjectRecordBytes]) {
  std::memset(record, 0, 4);
  EncodeFields(object, kObjectFields, record);
}

void DecodeObject(const unsigned char (&record)[kObjectRecordBytes], CMapObject& object) {
  DecodeFields(record, kObjectFields, object);
  // Ends the name within its array, as for a unit.
  object.name[sizeof object.name - 1] = '\0';
}

std::unique_ptr<CMap> ReadMapFile(const char* path, int slot) {
  FILE* f = platform::OpenRegularFile(path);  // a FIFO or a device is not waited on
  if (!f) return nullptr;
  auto map = std::make_unique<CMap>();
  Input in(f);
  // The result is kept rather than returned at once, so that the file is closed on success and
  // failure alike.
  const bool ok = ReadBody(in, *map, slot);
  std::fclose(f);
  if (!ok) return nullptr;
  return map;
}

bool WriteMapFile(const CMap& map, const char* path) {
  // ReadBody refuses sides below 1, and WriteBody reads the tiles without a check, so such a map
  // is turned away before any file is created.
  if (!map.tiles || map.width < 1 || map.height < 1) return false;
  // Writing beside the target leaves an existing map file untouched until the new one is complete.
  const std::string temporary = std::string(path) + ".saving";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  Output out(f);
  WriteBody(out, map);
  // Closing flushes buffered data, so a full disk may show only here. It runs before the test
  // below so that the handle is released even after a failed write.
  const bool closed = std::fclose(f) == 0;
  // The rename is tried only when every write and the close succeeded; otherwise the temporary
  // file is removed and whatever stood at the path remains.
  if (!out.ok() || !closed || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace Vorn2DEngine::internal
