#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {
namespace internal::packs {
class MemberIndex;
}

// Opens up to 512 packs and extracts their members into "temp" on request.
class CPackManager {
 public:
  enum { kPackSlots = 512 };

  CPackManager();
  virtual ~CPackManager();
  virtual bool Init();
  virtual bool Shutdown();
  virtual bool OpenPack(int slot, const char* fileName);
  virtual bool ClosePack(int slot);
  virtual bool IsValidPack(int slot);
  virtual bool ExtractFile(char* fileName);

  CPackEntry* packs[kPackSlots];

  CPackManager(const CPackManager&) = delete;
  CPackManager& operator=(const CPackManager&) = delete;

 private:
  struct Extracted;  // the names of the copies this manager wrote into "temp"
  Extracted* extracted_;
  internal::packs::MemberIndex* index_;  // what is known of the open packs' members
};

}  // namespace Vorn2DEngine
