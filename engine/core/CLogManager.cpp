#include "CLogManager.h"

#include <cstring>

namespace Vorn2DEngine {

CLogManager::CLogManager() : file(nullptr) {}

// Closes nothing: the root calls Close first.
CLogManager::~CLogManager() {}

bool CLogManager::Open(const char* fileName) {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  if (!fileName) return false;
  file = std::fopen(fileName, "w");
  return file != nullptr;
}

bool CLogManager::Close() {
  if (file) {
    std::fclose(file);
    file = nullptr;
  }
  return true;
}

bool CLogManager::Log(const char* text) {
  if (!file) return true;
  // Written as it stands: the text is never a format string.
  if (text) std::fwrite(text, 1, std::strlen(text), file);
  std::fputc('\n', file);
  std::fflush(file);
  return true;
}

}  // namespace Vorn2DEngine
