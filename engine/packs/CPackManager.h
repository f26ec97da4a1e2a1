#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {
namespace internal::packs {
class MemberIndex;
}

// Opens up to 512 packs and extracts their members into "temp" on request.
class CPackManager {
 public:
  /// Pack slots 0 to 511.
  enum { kPackSlots = 512 };

  /// Makes a manager with every slot empty.
  CPackManager();
  /// Deletes nothing: the root calls `Shutdown` first.
  virtual ~CPackManager();
  /// Creates the folder "temp" in the current directory (an existing one is fine). Always true.
  virtual bool Init();
  /// Closes every pack, removes the copies extracted into "temp", and the folder when nothing
  /// else is in it. Always true.
  virtual bool Shutdown();
  /// Opens the pack file `fileName` into `slot`. False, opening nothing, when the slot is
  /// outside 0 to 511 or occupied, or `fileName` is not a regular file that can be opened.
  virtual bool OpenPack(int slot, const char* fileName);
  /// Closes the pack of `slot` and empties it; copies already extracted from it stay valid.
  /// False when the slot is not valid.
  virtual bool ClosePack(int slot);
  /// True exactly when 0 <= slot <= 511 and the slot holds a pack.
  virtual bool IsValidPack(int slot);
  /// Makes the named file available. `fileName` is a writable buffer of at least 260
  /// characters; it is upper-cased in every case. The open packs are searched in slot order:
  /// the first member whose name equals it (ignoring ASCII letter case) is copied into "temp"
  /// and the buffer then holds the copy's path ("temp/" and the name): true. False when no
  /// open pack holds the name, when the copy cannot be written (the buffer already holds the
  /// path), or when the path would not fit in 259 characters. A name holding `/` or `\`, a
  /// drive, `.` or `..` never matches, so extraction writes only inside "temp". Each look-up
  /// reads the pack as it stands: a pack rebuilt while the game runs gives its new members at
  /// once. Nothing is logged.
  virtual bool ExtractFile(char* fileName);

  /// The open packs by slot; null for an empty slot.
  CPackEntry* packs[kPackSlots];

  CPackManager(const CPackManager&) = delete;
  CPackManager& operator=(const CPackManager&) = delete;

 private:
  struct Extracted;  // the names of the copies this manager wrote into "temp"
  Extracted* extracted_;
  internal::packs::MemberIndex* index_;  // what is known of the open packs' members
};

}  // namespace Vorn2DEngine
