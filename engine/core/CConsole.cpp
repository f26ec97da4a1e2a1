#include "CConsole.h"

#include "../common/Strings.h"

namespace Vorn2DEngine {

CConsole::CConsole() {
  for (ConsoleLine& line : lines) {
    line.colour = 0;
    line.text[0] = '\0';
  }
}

CConsole::~CConsole() {}

bool CConsole::Init() { return true; }

bool CConsole::Deinit() { return true; }

bool CConsole::AddLine(const char* text, unsigned int colour) {
  // The newest line keeps at most 255 characters. They are taken before the lines move
  // up, since the text may be one of the console's own lines.
  ConsoleLine newest;
  internal::CopyBounded(newest.text, text, sizeof(newest.text) - 1);
  newest.colour = colour;
  for (int i = 0; i < 7; ++i) lines[i] = lines[i + 1];
  lines[7] = newest;
  return true;
}

}  // namespace Vorn2DEngine
