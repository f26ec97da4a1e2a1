#pragma once
#include <cstdio>

#include "../core/Types.h"

namespace Vorn2DEngine {

// One open pack file.
class CPackEntry {
 public:
  /// An entry with no file: slot 0, file null.
  CPackEntry();
  /// Closes the file when it is open.
  virtual ~CPackEntry();  // closes the file when it is open

  /// The pack manager's slot the entry stands in.
  int slot;
  /// The pack file, open for reading while the pack is open.
  FILE* file;
};

}  // namespace Vorn2DEngine
