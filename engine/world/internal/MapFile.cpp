// The map file, read and written one field at a time in little-endian order. Reading
// checks every size, bound, count and slot against the file and the tables before it
// fills anything, and builds the whole map before handing it over.
#include "MapFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "../../platform/Faults.h"
#include "../../platform/RegularFile.h"
#include "../CPathFinder.h"
#include "WorldAccess.h"

namespace Vorn2DEngine::internal {

namespace {

// Visits the fields of a record in file order, each at its byte offset; one list serves
// both directions. `Io` has Word(offset, int&/float&), Byte(offset, unsigned char&) and
// Bytes(offset, char*/unsigned char*, n).
template <typename Io, typename Unit>
void UnitFields(Io& io, Unit& u) {
  io.Word(4, u.index);
  io.Word(8, u.map);
  io.Word(12, u.pathStep);
  for (int t = 0; t < CUnit::kAnimationTables; ++t)
    for (int e = 0; e < CUnit::kAnimationEntries; ++e) io.Word(16 + 4 * (t * CUnit::kAnimationEntries + e), u.animationTables[t][e]);
  io.Word(1040, u.stepSound);
  io.Word(1044, u.hitSound);
  io.Word(1048, u.animFrame);
  io.Word(1052, u.reserved1);
  for (int i = 0; i < CUnit::kInventoryItems; ++i) io.Item(1056 + 8 * i, u.inventory[i]);
  for (int i = 0; i < CUnit::kEquipmentItems; ++i) io.Item(1176 + 8 * i, u.equipment[i]);
  io.Word(1208, u.state);
  io.Word(1212, u.direction);
  io.Word(1216, u.x);
  io.Word(1220, u.y);
  io.Word(1224, u.width);
  io.Word(1228, u.height);
  io.Word(1232, u.offsetX);
  io.Word(1236, u.offsetY);
  io.Word(1240, u.speed);
  io.Word(1244, u.health);
  io.Word(1248, u.energy);
  io.Word(1252, u.stamina);
  io.Word(1256, u.attack);
  io.Word(1260, u.userValue);
  io.Bytes(1264, u.name, sizeof u.name);
  io.Byte(1524, u.reserved2);
  io.Byte(1525, u.visible);
  io.Bytes(1526, u.padding1, sizeof u.padding1);
  io.Word(1528, u.reserved3);
  io.Byte(1532, u.reserved4);
  io.Bytes(1533, u.padding2, sizeof u.padding2);
  io.Word(1536, u.sightRadius);
  io.Word(1540, u.updateTimer);
  io.Byte(1544, u.hitDone);
  io.Bytes(1545, u.padding3, sizeof u.padding3);
  io.Word(1548, u.reserved5);
  io.Word(1552, u.level);
  io.Word(1556, u.attackExperience);
  io.Word(1560, u.defenceExperience);
  io.Word(1564, u.energyExperience);
  io.Word(1568, u.walkExperience);
}

template <typename Io, typename Object>
void ObjectFields(Io& io, Object& o) {
  io.Word(4, o.index);
  io.Word(8, o.map);
  for (int i = 0; i < CMapObject::kFrames; ++i) io.Word(12 + 4 * i, o.frameTextures[i]);
  io.Word(44, o.frame);
  io.Byte(48, o.animated);
  io.Bytes(49, o.padding1, sizeof o.padding1);
  io.Word(52, o.gameField1);
  io.Word(56, o.gameField2);
  io.Word(60, o.gameField3);
  io.Word(64, o.x);
  io.Word(68, o.y);
  io.Word(72, o.width);
  io.Word(76, o.height);
  io.Word(80, o.offsetX);
  io.Word(84, o.offsetY);
  io.Word(88, o.gameField4);
  io.Word(92, o.gameField5);
  io.Word(96, o.sizeX);
  io.Word(100, o.sizeY);
  io.Bytes(104, o.name, sizeof o.name);
  io.Byte(364, o.gameField6);
  io.Byte(365, o.visible);
  io.Bytes(366, o.padding2, sizeof o.padding2);
  io.Word(368, o.animationTimer);
  io.Word(372, o.gameField7);
  io.Word(376, o.gameField8);
  io.Word(380, o.attackBonus);
  io.Word(384, o.defenceBonus);
}

uint32_t Load32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Store32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Writes fields into a record.
struct Encoder {
  unsigned char* record;
  void Word(int at, int v) { Store32(record + at, static_cast<uint32_t>(v)); }
  void Word(int at, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    Store32(record + at, bits);
  }
  void Byte(int at, unsigned char v) { record[at] = v; }
  template <typename T>
  void Bytes(int at, const T* v, size_t n) { std::memcpy(record + at, v, n); }
  void Item(int at, const UnitItem& item) {
    Byte(at, item.present);
    Bytes(at + 1, item.padding, 3);
    Word(at + 4, item.object);
  }
};

// Reads fields out of a record.
struct Decoder {
  const unsigned char* record;
  void Word(int at, int& v) { v = static_cast<int>(Load32(record + at)); }
  void Word(int at, float& v) {
    const uint32_t bits = Load32(record + at);
    std::memcpy(&v, &bits, 4);
  }
  void Byte(int at, unsigned char& v) { v = record[at]; }
  template <typename T>
  void Bytes(int at, T* v, size_t n) { std::memcpy(v, record + at, n); }
  void Item(int at, UnitItem& item) {
    Byte(at, item.present);
    Bytes(at + 1, item.padding, 3);
    Word(at + 4, item.object);
  }
};

// A file read to its end or not at all.
class Input {
 public:
  explicit Input(FILE* f) : f_(f) {
    if (std::fseek(f, 0, SEEK_END) == 0) {
      const long end = std::ftell(f);
      if (end >= 0) left_ = end;
    }
    std::rewind(f);
  }
  bool Read(void* to, size_t n) {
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
    if (!in.Int(slot) || !InRange(slot, 0, N - 1) || table[slot] || !in.Read(record, RecordBytes)) return false;
    table[slot] = make(slot, record);
    if (!table[slot]) return false;
  }
  return true;
}

bool ReadBody(Input& in, CMap& map, int slot) {
  int header[7];
  for (int& field : header)
    if (!in.Int(field)) return false;
  map.index = header[0];
  map.width = header[1];
  map.height = header[2];
  map.viewerUnit = header[3];
  map.fogTexture = header[4];
  map.unitBound = header[5];
  map.objectBound = header[6];
  if (!InRange(map.width, 1, kMaxMapSide) || !InRange(map.height, 1, kMaxMapSide)) return false;
  if (!InRange(map.unitBound, 0, CMap::kUnitSlots) || !InRange(map.objectBound, 0, CMap::kObjectSlots)) return false;
  const long long tileCount = static_cast<long long>(map.width) * map.height;
  if (in.Left() < tileCount * kTileRecordBytes) return false;  // before the tiles are allocated
  map.tiles = new Tile[tileCount];
  for (long long i = 0; i < tileCount; ++i) {
    unsigned char b[kTileRecordBytes];
    if (!in.Read(b, sizeof b)) return false;
    Tile& t = map.tiles[i];
    t.texture0 = static_cast<int>(Load32(b));
    t.texture1 = static_cast<int>(Load32(b + 4));
    t.walkable = b[8];
    t.hidden = b[9];
    t.reserved[0] = b[10];
    t.reserved[1] = b[11];
  }
  int count;
  if (!in.Int(count) || !InRange(count, 0, map.unitBound)) return false;
  const bool unitsRead = ReadRecords<kUnitRecordBytes>(in, count, map.units, [&](int unit, const unsigned char* r) {
    auto u = std::make_unique<CUnit>();
    DecodeUnit(*reinterpret_cast<const unsigned char(*)[kUnitRecordBytes]>(r), *u);
    if (!TimerAccepted(u->updateTimer)) return static_cast<CUnit*>(nullptr);
    CPathFinder* pf = new CPathFinder();
    pf->SetMap(slot);
    pf->path->count = 0;
    map.pathFinders[unit] = pf;
    return u.release();
  });
  if (!unitsRead || !in.Int(count) || !InRange(count, 0, map.objectBound)) return false;
  return ReadRecords<kObjectRecordBytes>(in, count, map.objects, [&](int, const unsigned char* r) {
    auto o = std::make_unique<CMapObject>();
    DecodeObject(*reinterpret_cast<const unsigned char(*)[kObjectRecordBytes]>(r), *o);
    return TimerAccepted(o->animationTimer) ? o.release() : nullptr;
  });
}

// A file written whole or reported failed.
class Output {
 public:
  explicit Output(FILE* f) : f_(f) {}
  void Write(const void* p, size_t n) {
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
  const int n = bound < 0 ? 0 : bound > N ? N : bound;
  int count = 0;
  for (int i = 0; i < n; ++i) count += table[i] != nullptr;
  out.Int(count);
  unsigned char record[RecordBytes];
  for (int i = 0; i < n; ++i) {
    if (!table[i]) continue;
    encode(*table[i], record);
    out.Int(i);
    out.Write(record, RecordBytes);
  }
}

void WriteBody(Output& out, const CMap& map) {
  for (int field : {map.index, map.width, map.height, map.viewerUnit, map.fogTexture, map.unitBound, map.objectBound})
    out.Int(field);
  const long long tileCount = static_cast<long long>(map.width) * map.height;
  for (long long i = 0; i < tileCount && out.ok(); ++i) {
    const Tile& t = map.tiles[i];
    unsigned char b[kTileRecordBytes];
    Store32(b, static_cast<uint32_t>(t.texture0));
    Store32(b + 4, static_cast<uint32_t>(t.texture1));
    b[8] = t.walkable;
    b[9] = t.hidden;
    b[10] = t.reserved[0];
    b[11] = t.reserved[1];
    out.Write(b, sizeof b);
  }
  WriteRecords<kUnitRecordBytes>(out, map.units, map.unitBound,
                                 [](const CUnit& u, unsigned char (&r)[kUnitRecordBytes]) { EncodeUnit(u, r); });
  WriteRecords<kObjectRecordBytes>(out, map.objects, map.objectBound,
                                   [](const CMapObject& o, unsigned char (&r)[kObjectRecordBytes]) { EncodeObject(o, r); });
}

}  // namespace

void EncodeUnit(const CUnit& unit, unsigned char (&record)[kUnitRecordBytes]) {
  std::memset(record, 0, sizeof record);
  Encoder e{record};
  UnitFields(e, unit);
}

void DecodeUnit(const unsigned char (&record)[kUnitRecordBytes], CUnit& unit) {
  Decoder d{record};
  UnitFields(d, unit);
  unit.name[sizeof unit.name - 1] = '\0';
}

void EncodeObject(const CMapObject& object, unsigned char (&record)[kObjectRecordBytes]) {
  std::memset(record, 0, sizeof record);
  Encoder e{record};
  ObjectFields(e, object);
}

void DecodeObject(const unsigned char (&record)[kObjectRecordBytes], CMapObject& object) {
  Decoder d{record};
  ObjectFields(d, object);
  object.name[sizeof object.name - 1] = '\0';
}

std::unique_ptr<CMap> ReadMapFile(const char* path, int slot) {
  FILE* f = platform::OpenRegularFile(path);  // a FIFO or a device is not waited on
  if (!f) return nullptr;
  auto map = std::make_unique<CMap>();
  Input in(f);
  const bool ok = ReadBody(in, *map, slot);
  std::fclose(f);
  if (!ok) return nullptr;
  return map;
}

bool WriteMapFile(const CMap& map, const char* path) {
  if (!map.tiles || map.width < 1 || map.height < 1) return false;
  const std::string temporary = std::string(path) + ".saving";
  FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) return false;
  Output out(f);
  WriteBody(out, map);
  const bool closed = std::fclose(f) == 0;
  if (!out.ok() || !closed || std::rename(temporary.c_str(), path) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace Vorn2DEngine::internal
