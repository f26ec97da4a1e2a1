#pragma once
// The window file: a signed 32-bit count, then one 308-byte record per window (slot
// number, a reserved word, the window's fields), little-endian, read and written field
// by field.
#include <cstddef>

namespace Vorn2DEngine {
class CGUIManager;
class CGUIWindow;
}  // namespace Vorn2DEngine

namespace Vorn2DEngine::internal::window_file {

enum { kCountSize = 4, kRecordSize = 308 };

// The record of `window` saved for `slot`. The reserved word, the alignment bytes and
// the text's bytes after its terminator are written as zeros.
void EncodeRecord(int slot, const CGUIWindow& window, unsigned char (&record)[kRecordSize]);
// Fills every field of `window` from the record and returns the record's slot number.
// A text without a terminator in its 260 bytes is cut to 259 characters.
int DecodeRecord(const unsigned char (&record)[kRecordSize], CGUIWindow* window);

// Writes every window of the manager; false only when the file cannot be created.
bool Save(CGUIManager* manager, const char* fileName);
// Adds the file's windows to the manager; false only when the file cannot be opened.
// A record whose slot lies outside the table is skipped; the load stops at the end of
// the file, however many records the count promised.
bool Load(CGUIManager* manager, const char* fileName);

}  // namespace Vorn2DEngine::internal::window_file
