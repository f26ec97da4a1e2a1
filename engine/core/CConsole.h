#pragma once
#include "Types.h"

namespace Vorn2DEngine {

struct ConsoleLine {
  /// The colour reference (0x00BBGGRR) the game draws the line in.
  unsigned int colour;
  /// The message, zero-terminated, 255 characters at most (longer ones are cut).
  char text[256];
};

// The last eight messages for the player's screen; entry 0 is the oldest.
class CConsole {
 public:
  /// Makes a console of eight empty lines.
  CConsole();
  /// Releases nothing.
  virtual ~CConsole();
  /// Does nothing; true. The root calls it during its `Init`.
  virtual bool Init();
  /// Does nothing; true. The root calls it during its `Shutdown`.
  virtual bool Deinit();
  /// Adds a message with its colour as the newest line (`lines[7]`); the others move one up and
  /// the oldest is dropped. The engine adds the errors of scripts ("Error: ..." in colour 255);
  /// the game draws the lines itself. Always true.
  virtual bool AddLine(const char* text, unsigned int colour);

  /// The last eight messages: `lines[0]` the oldest, `lines[7]` the newest.
  ConsoleLine lines[8];
};

}  // namespace Vorn2DEngine
