#pragma once
#include <cstdio>

#include "Types.h"

namespace Vorn2DEngine {

// The engine's log file: one message per line, flushed at once.
class CLogManager {
 public:
  /// Makes a log manager with no file open.
  CLogManager();
  /// Closes nothing: the root calls `Close` first.
  virtual ~CLogManager();
  /// Creates or truncates the file `fileName` and opens it for writing text. True when the
  /// file is open.
  virtual bool Open(const char* fileName);
  /// Closes the file, when one is open. Always true.
  virtual bool Close();
  /// Appends `text` as one line (no time stamp or level; the text is not a format) and
  /// flushes it at once, so the log is complete even if the game dies. Does nothing without
  /// an open file. Always true.
  virtual bool Log(const char* text);

  /// The open log file; null when none is open.
  FILE* file;
};

}  // namespace Vorn2DEngine
