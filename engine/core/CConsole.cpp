#include "CConsole.h"

#include <cstring>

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
  for (int i = 0; i < 7; ++i) lines[i] = lines[i + 1];
  // The newest line keeps at most 255 characters.
  std::size_t n = text ? strnlen(text, sizeof(lines[7].text) - 1) : 0;
  if (n) std::memcpy(lines[7].text, text, n);
  lines[7].text[n] = '\0';
  lines[7].colour = colour;
  return true;
}

}  // namespace Vorn2DEngine
