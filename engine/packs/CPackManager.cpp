// The pack manager: up to 512 open resource packs (kel.qpk files written by packtool),
// searched member by member for a wanted name, whose data is copied to temp/<NAME>.
// It depends on the C library's streams and POSIX directory handles. Member names are
// bare names, compared after upper-casing the ASCII letters; extraction writes only
// inside temp, a checked directory of the user's own (mode 0700) used through its
// handle without following links, and Shutdown removes exactly the copies it wrote.
#include "CPackManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "CPackEntry.h"
#include "../common/SlotTable.h"
#include "../common/RegularFile.h"
#include "internal/MemberIndex.h"

namespace Vorn2DEngine {

// The checked "temp" directory and the copies written into it. The directory is used
// through handles only, so that nothing put in its place later is written into.
struct CPackManager::Extracted {
  struct Copy {
    dev_t device;
    ino_t inode;
  };
  int parent = -1;  // the directory "temp" was made in
  int dir = -1;     // "temp" itself, once checked
  std::map<std::string, Copy> copies;

  ~Extracted() { CloseHandles(); }
  void CloseHandles() {
    if (dir >= 0) ::close(dir);
    if (parent >= 0) ::close(parent);
    dir = parent = -1;
  }
  bool OpenTemp();
  void RemoveCopies();
};

namespace {

using internal::packs::Upper;

const char kTempDir[] = "temp";
const char kTempPrefix[] = "temp/";
constexpr std::size_t kPathSize = 260;        // file names are held in 260 characters
constexpr std::size_t kCopyChunk = 64 * 1024;

void UpperInPlace(char* s) {
  for (; *s; ++s) *s = Upper(*s);
}

// Member names are bare file names. A wanted name that is empty, holds a path
// separator, starts with a drive or is "." or ".." can never be one, so no member ever
// matches it and extraction writes only inside "temp".
bool IsBareName(const char* name) {
  if (!name[0] || std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
  if (std::strpbrk(name, "/\\")) return false;
  const char c = Upper(name[0]);
  return !(c >= 'A' && c <= 'Z' && name[1] == ':');
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Opens the copy `name` inside the directory `dir` for writing, empty. The name is
// never followed as a link; what stands there already is replaced only when it is a
// regular file of the user's own with no other name (a hard link would carry the
// member's bytes elsewhere); it is then closed to others as a new copy is. Opening
// does not wait on a FIFO.
int CreateCopy(int dir, const char* name, struct stat* st) {
  const int fd = ::openat(dir, name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode) || st->st_uid != ::geteuid() || st->st_nlink != 1 ||
      ::fchmod(fd, 0600) != 0 || ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Reads `size` bytes at `position` of the file `fd`; false when it ends before them.
bool ReadAt(int fd, char* to, std::size_t size, off_t position) {
  while (size > 0) {
    const ssize_t n = ::pread(fd, to, size, position);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    to += n;
    size -= static_cast<std::size_t>(n);
    position += n;
  }
  return true;
}

// Copies `size` bytes at `position` of the pack `in` into the copy `name` in `dir`, in
// chunks. A copy that cannot be completed is removed.
bool CopyOut(int in, off_t position, std::uint32_t size, int dir, const char* name, struct stat* st) {
  const int out = CreateCopy(dir, name, st);
  if (out < 0) return false;
  char chunk[kCopyChunk];
  bool ok = true;
  for (std::uint32_t left = size; ok && left > 0;) {
    const std::size_t n = left < kCopyChunk ? left : kCopyChunk;
    ok = ReadAt(in, chunk, n, position) && WriteAll(out, chunk, n);
    left -= static_cast<std::uint32_t>(n);
    position += static_cast<off_t>(n);
  }
  if (::close(out) != 0) ok = false;
  if (!ok) ::unlinkat(dir, name, 0);
  return ok;
}

}  // namespace

CPackManager::CPackManager() : extracted_(nullptr), index_(nullptr) {
  for (CPackEntry*& p : packs) p = nullptr;
}

// Removes no file: that is Shutdown's work. Packs still open are closed.
CPackManager::~CPackManager() {
  internal::ReleaseAll(packs);
  delete extracted_;
  delete index_;
}

// "temp" must be a real directory (not a link to one) of the user's own. It is made
// with mode 0700; one left behind by an earlier run is taken again, closed to others.
// When no such directory can be had, nothing is extracted.
bool CPackManager::Extracted::OpenTemp() {
  CloseHandles();
  parent = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parent < 0) return false;
  ::mkdirat(parent, kTempDir, 0700);  // an existing directory is checked below
  dir = ::openat(parent, kTempDir, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st;
  if (dir < 0 || ::fstat(dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      ((st.st_mode & 0777) != 0700 && ::fchmod(dir, 0700) != 0)) {
    CloseHandles();
    return false;
  }
  return true;
}

// Removes the copies this manager wrote, each only while its name still stands for the
// regular file that was written; whatever else is in "temp" stays, and so does the
// directory then.
void CPackManager::Extracted::RemoveCopies() {
  if (dir >= 0) {
    for (const auto& [name, copy] : copies) {
      struct stat st;
      if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
          st.st_dev == copy.device && st.st_ino == copy.inode) {
        ::unlinkat(dir, name.c_str(), 0);
      }
    }
    ::unlinkat(parent, kTempDir, AT_REMOVEDIR);
  }
  copies.clear();
  CloseHandles();
}

bool CPackManager::Init() {
  if (!extracted_) extracted_ = new (std::nothrow) Extracted;
  if (extracted_) extracted_->OpenTemp();
  return true;
}

bool CPackManager::Shutdown() {
  for (int slot = 0; slot < kPackSlots; ++slot) ClosePack(slot);
  if (extracted_) {
    extracted_->RemoveCopies();
    delete extracted_;
    extracted_ = nullptr;
  }
  return true;
}

bool CPackManager::OpenPack(int slot, const char* fileName) {
  if (!internal::Vacant(packs, slot)) return false;
  CPackEntry* entry = new (std::nothrow) CPackEntry();
  if (!entry) return false;
  entry->slot = slot;
  packs[slot] = entry;
  // Only a regular file can be a pack: a directory, a FIFO or a device is not opened.
  entry->file = platform::OpenRegularFile(fileName);
  if (!entry->file) {
    ClosePack(slot);
    return false;
  }
  return true;
}

bool CPackManager::ClosePack(int slot) {
  if (!IsValidPack(slot)) return false;
  if (index_) index_->Forget(slot);
  return internal::ReleaseSlot(packs, slot);
}

bool CPackManager::IsValidPack(int slot) { return internal::Occupied(packs, slot); }

bool CPackManager::ExtractFile(char* fileName) {
  if (!fileName) return false;
  UpperInPlace(fileName);
  const std::size_t length = std::strlen(fileName);
  // "temp/" and the name must fit in 259 characters.
  if (!IsBareName(fileName) || sizeof(kTempPrefix) - 1 + length >= kPathSize) return false;

  if (!index_) index_ = new (std::nothrow) internal::packs::MemberIndex;
  if (!index_) return false;
  for (int slot = 0; slot < kPackSlots; ++slot) {
    CPackEntry* pack = packs[slot];
    if (!pack || !pack->file) continue;
    const int fd = fileno(pack->file);
    if (fd < 0) continue;
    internal::packs::MemberPlace place;
    if (!index_->Find(slot, fd, fileName, length, &place)) continue;
    const off_t offset = place.dataOffset;
    const std::uint32_t size = place.dataSize;

    char path[kPathSize];
    std::snprintf(path, sizeof(path), "%s%s", kTempPrefix, fileName);
    std::memcpy(fileName, path, std::strlen(path) + 1);
    // Without a checked "temp" (no Init, or no safe directory) nothing is written.
    if (!extracted_ || extracted_->dir < 0) return false;
    const int dir = extracted_->dir;
    const char* name = path + sizeof(kTempPrefix) - 1;
    struct stat st;
    if (!CopyOut(fd, offset, size, dir, name, &st)) return false;
    try {
      extracted_->copies[name] = {st.st_dev, st.st_ino};
    } catch (...) {
      ::unlinkat(dir, name, 0);  // a copy Shutdown would not know of
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace Vorn2DEngine
