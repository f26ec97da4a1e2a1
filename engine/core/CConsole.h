#pragma once
#include "Types.h"

namespace Vorn2DEngine {

struct ConsoleLine {
  unsigned int colour;
  char text[256];
};

// The last eight messages for the player's screen; entry 0 is the oldest.
class CConsole {
 public:
  CConsole();
  virtual ~CConsole();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool AddLine(const char* text, unsigned int colour);

  ConsoleLine lines[8];
};

}  // namespace Vorn2DEngine
