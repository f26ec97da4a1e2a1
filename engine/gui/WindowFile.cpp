#include "internal/WindowFile.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <tuple>

#include "../common/RecordFields.h"
#include "../common/RegularFile.h"
#include "../common/SlotTable.h"
#include "CGUIManager.h"
#include "CGUIWindow.h"

namespace Vorn2DEngine::internal::window_file {
namespace {

// The slot number and the text stand apart; the other fields in three runs, after the
// reserved word at 4, the text, and three alignment bytes at 297.
enum : int { kSlot = 0, kText = 28, kTextBytes = sizeof(CGUIWindow::text) };
constexpr auto kPlace = std::make_tuple(At(8, &CGUIWindow::index), At(12, &CGUIWindow::x), At(16, &CGUIWindow::y),
                                        At(20, &CGUIWindow::width), At(24, &CGUIWindow::height));
constexpr auto kState = std::make_tuple(At(288, &CGUIWindow::kind), At(292, &CGUIWindow::visible),
                                        At(293, &CGUIWindow::mouseOver), At(294, &CGUIWindow::pressed),
                                        At(295, &CGUIWindow::focused), At(296, &CGUIWindow::digitsOnly));
constexpr auto kTextures = std::make_tuple(At(300, &CGUIWindow::normalTexture), At(304, &CGUIWindow::pressedTexture));
static_assert(FieldsEnd(kPlace, 8) == kText, "the window's place runs up to the text");
static_assert(FieldsEnd(kState, kText + kTextBytes) == 297, "the kind and flags follow the text");
static_assert(FieldsEnd(kTextures, 300) == kRecordSize, "the textures end the record");
constexpr auto kWindowFields = std::tuple_cat(kPlace, kState, kTextures);

}  // namespace

void EncodeRecord(int slot, const CGUIWindow& w, unsigned char (&r)[kRecordSize]) {
  std::memset(r, 0, sizeof r);
  Store32(r + kSlot, static_cast<uint32_t>(slot));
  EncodeFields(w, kWindowFields, r);
  std::memcpy(r + kText, w.text, strnlen(w.text, kTextBytes - 1));
}

int DecodeRecord(const unsigned char (&r)[kRecordSize], CGUIWindow* w) {
  DecodeFields(r, kWindowFields, *w);
  std::memcpy(w->text, r + kText, kTextBytes);
  w->text[kTextBytes - 1] = '\0';
  return static_cast<int>(Load32(r + kSlot));
}

bool Save(CGUIManager* manager, const char* fileName) {
  FILE* f = fileName ? std::fopen(fileName, "wb") : nullptr;
  if (!f) return false;
  int count = 0;
  manager->GetWindowCount(&count);
  unsigned char header[kCountSize];
  Store32(header, static_cast<uint32_t>(count));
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
  int count = std::fread(header, 1, sizeof header, f) == sizeof header ? static_cast<int>(Load32(header)) : 0;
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
