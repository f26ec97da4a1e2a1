#pragma once
#include <cstdio>

#include "../core/Types.h"

namespace Vorn2DEngine {

// One open pack file.
class CPackEntry {
 public:
  CPackEntry();
  virtual ~CPackEntry();  // closes the file when it is open

  int slot;
  FILE* file;
};

}  // namespace Vorn2DEngine
