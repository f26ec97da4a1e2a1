#include "internal/WindowFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "../core/internal/SlotTable.h"
#include "../platform/RegularFile.h"
#include "CGUIManager.h"
#include "CGUIWindow.h"

namespace Vorn2DEngine::internal::window_file {
namespace {

// Byte offsets inside a record.
enum : size_t {
  kSlot = 0,
  kReserved = 4,
  kIndex = 8,
  kX = 12,
  kY = 16,
  kWidth = 20,
  kHeight = 24,
  kText = 28,
  kKind = 288,
  kVisible = 292,
  kMouseOver = 293,
  kPressed = 294,
  kFocused = 295,
  kDigitsOnly = 296,
  kNormalTexture = 300,
  kPressedTexture = 304,
};
constexpr size_t kTextBytes = sizeof(CGUIWindow::text);
static_assert(kText + kTextBytes == kKind, "the text fills the bytes up to the kind");

void PutInt(unsigned char* at, int value) {
  const uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

int GetInt(const unsigned char* at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(at[i]) << (8 * i);
  return static_cast<int32_t>(v);
}

}  // namespace

void EncodeRecord(int slot, const CGUIWindow& w, unsigned char (&r)[kRecordSize]) {
  std::memset(r, 0, sizeof r);
  PutInt(r + kSlot, slot);
  PutInt(r + kIndex, w.index);
  PutInt(r + kX, w.x);
  PutInt(r + kY, w.y);
  PutInt(r + kWidth, w.width);
  PutInt(r + kHeight, w.height);
  std::memcpy(r + kText, w.text, strnlen(w.text, kTextBytes - 1));
  PutInt(r + kKind, w.kind);
  r[kVisible] = w.visible;
  r[kMouseOver] = w.mouseOver;
  r[kPressed] = w.pressed;
  r[kFocused] = w.focused;
  r[kDigitsOnly] = w.digitsOnly;
  PutInt(r + kNormalTexture, w.normalTexture);
  PutInt(r + kPressedTexture, w.pressedTexture);
}

int DecodeRecord(const unsigned char (&r)[kRecordSize], CGUIWindow* w) {
  w->index = GetInt(r + kIndex);
  w->x = GetInt(r + kX);
  w->y = GetInt(r + kY);
  w->width = GetInt(r + kWidth);
  w->height = GetInt(r + kHeight);
  std::memcpy(w->text, r + kText, kTextBytes);
  w->text[kTextBytes - 1] = '\0';
  w->kind = GetInt(r + kKind);
  w->visible = r[kVisible];
  w->mouseOver = r[kMouseOver];
  w->pressed = r[kPressed];
  w->focused = r[kFocused];
  w->digitsOnly = r[kDigitsOnly];
  w->normalTexture = GetInt(r + kNormalTexture);
  w->pressedTexture = GetInt(r + kPressedTexture);
  return GetInt(r + kSlot);
}

bool Save(CGUIManager* manager, const char* fileName) {
  FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
  if (!f) return false;
  int count = 0;
  manager->GetWindowCount(&count);
  unsigned char header[kCountSize];
  PutInt(header, count);
  std::fwrite(header, 1, sizeof header, f);
  for (int slot = 0; slot < CGUIManager::kWindowSlots; ++slot) {
    const CGUIWindow* w = manager->windows[slot];
    if (!w) continue;
    unsigned char record[kRecordSize];
    EncodeRecord(slot, *w, record);
    std::fwrite(record, 1, sizeof record, f);
  }
  std::fclose(f);  // write errors are not reported
  return true;
}

bool Load(CGUIManager* manager, const char* fileName) {
  FILE* f = platform::OpenRegularFile(fileName);  // a FIFO or a device is not waited on
  if (!f) return false;
  unsigned char header[kCountSize];
  // A count the file does not hold records for reads only the records that are there.
  int count = std::fread(header, 1, sizeof header, f) == sizeof header ? GetInt(header) : 0;
  unsigned char record[kRecordSize];
  for (; count > 0 && std::fread(record, 1, sizeof record, f) == sizeof record; --count) {
    CGUIWindow* w = new (std::nothrow) CGUIWindow();
    if (!w) break;
    const int slot = DecodeRecord(record, w);
    if (slot < 0 || slot >= CGUIManager::kWindowSlots) {
      delete w;  // cannot be placed
      continue;
    }
    ReleaseSlot(manager->windows, slot);  // a record for an occupied slot replaces its window
    manager->windows[slot] = w;
  }
  std::fclose(f);
  return true;
}

}  // namespace Vorn2DEngine::internal::window_file
