#include "ResourcePath.h"

#include <cstring>

#include "../core/internal/RootAccess.h"
#include "CPackManager.h"

namespace Vorn2DEngine::internal {
namespace {

void CopyName(const char* fileName, char (&path)[260]) {
  const std::size_t n = fileName ? strnlen(fileName, sizeof(path) - 1) : 0;
  if (n) std::memcpy(path, fileName, n);
  path[n] = '\0';
}

}  // namespace

bool ResourcePath(const char* fileName, char (&path)[260]) {
  CopyName(fileName, path);
  CRoot* root = GetRoot();
  CPackManager* packs = root ? root->GetPackManager() : nullptr;
  if (packs && packs->ExtractFile(path)) return true;
  // No pack holds it: the file on disk, under the name the caller gave.
  CopyName(fileName, path);
  for (char* p = path; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
  return false;
}

}  // namespace Vorn2DEngine::internal
