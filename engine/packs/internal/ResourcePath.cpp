#include "ResourcePath.h"

#include "../../common/Strings.h"
#include "../../core/internal/RootAccess.h"
#include "../CPackManager.h"

namespace Vorn2DEngine::internal {

bool ResourcePath(const char* fileName, char (&path)[260]) {
  CopyBounded(path, fileName, sizeof(path) - 1);
  CRoot* root = GetRoot();
  CPackManager* packs = root ? root->GetPackManager() : nullptr;
  if (packs && packs->ExtractFile(path)) return true;
  // No pack holds it: the file on disk, under the name the caller gave.
  DiskPath(fileName, path);
  return false;
}

void DiskPath(const char* fileName, char (&path)[260]) {
  CopyBounded(path, fileName, sizeof(path) - 1);
  for (char* p = path; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
}

}  // namespace Vorn2DEngine::internal
