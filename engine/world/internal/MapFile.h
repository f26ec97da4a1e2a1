#pragma once
// The map file: a header of seven 32-bit fields, the tiles, then the unit and the object
// records each after its slot number; little-endian, every field on its own.
#include <cstddef>
#include <memory>

#include "../CMap.h"
#include "../CMapObject.h"
#include "../CUnit.h"

namespace Vorn2DEngine::internal {

enum { kMapHeaderBytes = 28, kTileRecordBytes = 12, kUnitRecordBytes = 1572, kObjectRecordBytes = 388 };

// Loaded unit and object timers must be below this many seconds.
constexpr float kMaxLoadedTimer = 60.0f;

// The records as they stand in the file (the first word, ignored when read, written 0).
void EncodeUnit(const CUnit& unit, unsigned char (&record)[kUnitRecordBytes]);
void DecodeUnit(const unsigned char (&record)[kUnitRecordBytes], CUnit& unit);
void EncodeObject(const CMapObject& object, unsigned char (&record)[kObjectRecordBytes]);
void DecodeObject(const unsigned char (&record)[kObjectRecordBytes], CMapObject& object);

// Reads a whole map file into a new map whose units' path finders search map slot
// `slot`. Null when the file cannot be opened, ends early, or holds a size, bound, count,
// slot or timer out of range (sides 1 to kMaxMapSide, bounds 0 to 512, counts up to the
// bound, each slot 0 to 511 and named once, timers below kMaxLoadedTimer).
std::unique_ptr<CMap> ReadMapFile(const char* path, int slot);

// Writes the map to `path` through a temporary file beside it, renamed over the name
// once everything was written; false (and no file left behind) when that fails.
bool WriteMapFile(const CMap& map, const char* path);

}  // namespace Vorn2DEngine::internal
