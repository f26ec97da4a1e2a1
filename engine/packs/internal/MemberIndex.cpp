#include "MemberIndex.h"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <ctime>
#include <new>
#include <string>
#include <unordered_map>

#include "../../common/LittleEndian.h"

namespace Vorn2DEngine::internal::packs {
namespace {

constexpr std::uint32_t kMaxNameLength = 260;  // counting the terminating zero
constexpr std::size_t kMaxKeptMembers = 1 << 16;  // a pack with more is walked at each look-up

std::atomic<int> g_clockAhead{0};

// What a look-up knows of the file before it reads anything.
struct FileState {
  dev_t device;
  ino_t inode;
  off_t size;
  timespec changed, modified;

  bool operator==(const FileState& o) const {
    return device == o.device && inode == o.inode && size == o.size && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec;
  }
};

// The clock is read before the file's state, so that any change made after the state
// was taken carries a change time no earlier than this reading.
bool TakeState(int fd, FileState* state, bool* settled) {
  timespec now;
  if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0) return false;
  struct stat st;
  if (::fstat(fd, &st) != 0) return false;
  *state = {st.st_dev, st.st_ino, st.st_size, st.st_ctim, st.st_mtim};
  *settled = st.st_ctim.tv_sec + kSettledSeconds < now.tv_sec + g_clockAhead.load(std::memory_order_relaxed);
  return true;
}

// How a walk over the headers ended.
enum class WalkEnd { kStopped, kEndOfPack, kFileEndedEarly };

}  // namespace

void MoveClockAheadForTests(int seconds) { g_clockAhead.store(seconds, std::memory_order_relaxed); }

// Reads a pack by position through a window of its own: the member headers of a run of
// small members come from one read, and data is skipped by moving the position, with
// no read or seek of the stream for each member.
class MemberIndex::Scanner {
 public:
  void Reset(int fd) {
    fd_ = fd;
    start_ = 0;
    filled_ = 0;
  }

  // The `count` bytes at `position`, or null when the file ends (or cannot be read)
  // before them.
  const unsigned char* Bytes(off_t position, std::size_t count) {
    if (position >= start_ && position - start_ + static_cast<off_t>(count) <= static_cast<off_t>(filled_)) {
      return window_ + (position - start_);
    }
    start_ = position;
    filled_ = 0;
    while (filled_ < count) {
      const ssize_t n = ::pread(fd_, window_ + filled_, sizeof(window_) - filled_, position + filled_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return nullptr;
      filled_ += static_cast<std::size_t>(n);
    }
    return window_;
  }

  // Walks the headers from the start of a file of `fileSize` bytes, handing each whole
  // one to `visit(name, nameLength, place)` (the name's bytes, its terminator included)
  // until `visit` returns true or a header is damaged.
  template <typename Visit>
  WalkEnd Walk(off_t fileSize, Visit visit) {
    for (off_t position = 0;;) {
      const unsigned char* field = Bytes(position, 4);
      if (!field) return Ended(position, 4, fileSize);
      const std::uint32_t n = Load32(field);
      if (n == 0 || n > kMaxNameLength) return WalkEnd::kEndOfPack;
      // The name and the data size behind it, in one piece.
      const unsigned char* header = Bytes(position + 4, n + 4);
      if (!header) return Ended(position + 4, n + 4, fileSize);
      const std::uint32_t d = Load32(header + n);
      position += 8 + static_cast<off_t>(n);
      if (static_cast<off_t>(d) > fileSize - position) return WalkEnd::kEndOfPack;
      if (visit(reinterpret_cast<const char*>(header), n, MemberPlace{position, d})) return WalkEnd::kStopped;
      position += static_cast<off_t>(d);
    }
  }

 private:
  // A header cut by the file's end is damage; a read that stops inside what the file's
  // size promised is not the pack's doing.
  static WalkEnd Ended(off_t position, std::size_t count, off_t fileSize) {
    return position + static_cast<off_t>(count) > fileSize ? WalkEnd::kEndOfPack : WalkEnd::kFileEndedEarly;
  }

  int fd_ = -1;
  off_t start_ = 0;
  std::size_t filled_ = 0;
  unsigned char window_[64 * 1024];
};

// The headers of one settled pack: each upper-cased name with its first member.
struct MemberIndex::Kept {
  FileState state;
  bool complete = false;  // false: too many members to keep, the pack is walked instead
  std::unordered_map<std::string, MemberPlace> members;
};

MemberIndex::MemberIndex() = default;
MemberIndex::~MemberIndex() = default;

void MemberIndex::Forget(int slot) {
  if (slot >= 0 && slot < kSlots) kept_[slot].reset();
}

namespace {

// n - 1 characters and the zero; a zero inside the name never matches.
bool SameName(const char* name, std::uint32_t n, const char* wanted, std::size_t length) {
  if (n - 1 != length || name[n - 1] != '\0') return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Upper(name[i]) != wanted[i]) return false;
  }
  return true;
}

}  // namespace

bool MemberIndex::Find(int slot, int fd, const char* wanted, std::size_t length, MemberPlace* place) {
  if (slot < 0 || slot >= kSlots) return false;
  FileState state;
  bool settled = false;
  if (!TakeState(fd, &state, &settled)) return false;
  if (!scanner_) scanner_.reset(new (std::nothrow) Scanner);
  if (!scanner_) return false;
  std::unique_ptr<Kept>& kept = kept_[slot];
  if (kept && !(kept->state == state)) kept.reset();
  if (!kept && settled) {
    kept.reset(new (std::nothrow) Kept{state, false, {}});
    if (kept && !Keep(fd, *kept)) kept.reset();
  }
  if (kept && kept->complete) {
    const auto it = kept->members.find(std::string(wanted, length));
    if (it == kept->members.end()) return false;
    *place = it->second;
    return true;
  }
  scanner_->Reset(fd);
  bool found = false;
  scanner_->Walk(state.size, [&](const char* name, std::uint32_t n, const MemberPlace& p) {
    if (!SameName(name, n, wanted, length)) return false;
    *place = p;
    return found = true;
  });
  return found;
}

// Walks every header of the settled pack once. False when memory runs out or the walk
// could not read what the file's size promised: that pack is walked at each look-up.
bool MemberIndex::Keep(int fd, Kept& kept) {
  scanner_->Reset(fd);
  try {
    const WalkEnd end = scanner_->Walk(kept.state.size, [&](const char* name, std::uint32_t n, const MemberPlace& p) {
      if (name[n - 1] != '\0' || std::char_traits<char>::length(name) != n - 1) return false;  // never matches
      if (kept.members.size() >= kMaxKeptMembers) return true;
      std::string upper(name, n - 1);
      for (char& c : upper) c = Upper(c);
      kept.members.emplace(std::move(upper), p);  // the first member of a name stays
      return false;
    });
    if (end == WalkEnd::kFileEndedEarly) return false;
    kept.complete = end == WalkEnd::kEndOfPack;
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!kept.complete) kept.members.clear();
  return true;
}

}  // namespace Vorn2DEngine::internal::packs
