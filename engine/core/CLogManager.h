#pragma once
#include <cstdio>

#include "Types.h"

namespace Vorn2DEngine {

// The engine's log file: one message per line, flushed at once.
class CLogManager {
 public:
  CLogManager();
  virtual ~CLogManager();
  virtual bool Open(const char* fileName);
  virtual bool Close();
  virtual bool Log(const char* text);

  FILE* file;
};

}  // namespace Vorn2DEngine
