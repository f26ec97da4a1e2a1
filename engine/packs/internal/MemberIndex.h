#pragma once
// Finding a member of an open pack by name. A pack is read as it stands on disk at each
// look-up, but walking a thousand member headers costs far more than copying one small
// member, so the headers of a pack whose file has not changed are remembered:
//
// - Each look-up takes the file's identity and state (device, inode, size, change and
//   modification times) from the open descriptor. Every change of a file's content sets
//   its change time to the file system's clock, and no program can set a change time.
// - The clock is read before the state. A pack whose last change lies more than two
//   seconds before that reading cannot change again without a later change time, even
//   on file systems that stamp whole seconds or two: its headers are walked once,
//   completely, and kept. Later look-ups answer from them while the state is the same,
//   and read only the member's data.
// - A pack changed more recently is walked from its start at each look-up, up to the
//   wanted member, as if nothing were kept.
//
// Both ways give the same member: the first whose upper-cased name is the wanted one,
// before the first damaged header (a name length of 0 or above 260, a data size beyond
// the end of the file, a header cut by the end of the file). A walk that the file ended
// before its own size (a read error, a file being cut) is used for that look-up only.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Vorn2DEngine::internal::packs {

// Upper-casing of 8-bit names: the ASCII letters only, so that names in UTF-8 keep
// their bytes.
inline char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// How long, in whole seconds, a pack's last change must lie behind for its headers to
// be kept.
constexpr int kSettledSeconds = 2;

struct MemberPlace {
  off_t dataOffset;
  std::uint32_t dataSize;
};

class MemberIndex {
 public:
  static constexpr int kSlots = 512;
  MemberIndex();
  ~MemberIndex();
  MemberIndex(const MemberIndex&) = delete;
  MemberIndex& operator=(const MemberIndex&) = delete;

  // Finds the upper-cased `wanted` name (`length` characters, no zero among them) in
  // the pack open as `fd` in `slot`. False when the pack holds no such member, when its
  // file cannot be examined, or when memory runs out.
  bool Find(int slot, int fd, const char* wanted, std::size_t length, MemberPlace* place);

  // The pack in `slot` was closed: what was kept of it goes.
  void Forget(int slot);

 private:
  struct Kept;
  class Scanner;
  bool Keep(int fd, Kept& kept);
  std::unique_ptr<Kept> kept_[kSlots];
  std::unique_ptr<Scanner> scanner_;
};

// For tests: the clock the age of a pack's last change is judged by runs this many
// seconds ahead (0: the real clock), so a pack written just now counts as settled.
void MoveClockAheadForTests(int seconds);

}  // namespace Vorn2DEngine::internal::packs
