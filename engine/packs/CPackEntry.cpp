/*
 * Closes a pack's stream with its entry; a failed open leaves null, which is skipped.
 */
#include "CPackEntry.h"

namespace Vorn2DEngine {

CPackEntry::CPackEntry() : slot(0), file(nullptr) {}

CPackEntry::~CPackEntry() {
  if (file) std::fclose(file);
}

}  // namespace Vorn2DEngine
