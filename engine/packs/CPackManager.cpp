// The pack manager: up to 512 open resource packs (kel.qpk files written by packtool),
// searched member by member for a wanted name, whose data is copied to temp/<NAME>.
// It depends on the C library's files only. Member names are bare names, compared after
// upper-casing the ASCII letters; extraction writes only inside temp, and Shutdown
// removes exactly the copies it wrote.
#include "CPackManager.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <string>

#include "CPackEntry.h"
#include "../core/internal/SlotTable.h"

namespace Vorn2DEngine {

struct CPackManager::Extracted {
  std::set<std::string> names;
};

namespace {

const char kTempDir[] = "temp";
const char kTempPrefix[] = "temp/";
constexpr std::size_t kPathSize = 260;        // file names are held in 260 characters
constexpr std::uint32_t kMaxNameLength = 260;  // counting the terminating zero
constexpr std::size_t kCopyChunk = 64 * 1024;

// Upper-casing of 8-bit names: the ASCII letters only, so that names in UTF-8 keep
// their bytes.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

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

bool ReadU32(FILE* f, std::uint32_t* value) {
  unsigned char b[4];
  if (std::fread(b, 1, 4, f) != 4) return false;
  *value = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
  return true;
}

// Small members are skipped by reading them out of the stream's buffer, which spares a
// system call per member; larger ones by seeking.
bool Skip(FILE* f, std::uint32_t size) {
  char scratch[4096];
  if (size <= sizeof(scratch)) return std::fread(scratch, 1, size, f) == size;
  return fseeko(f, static_cast<off_t>(size), SEEK_CUR) == 0;
}

// Scans one pack from its start for the upper-cased `wanted` name. On a match the pack
// stands at the member's data and `dataSize` holds its size. A header that does not fit
// what is left of the file (a name length of 0 or above 260, a data size beyond the end)
// ends the scan like the end of the file does.
bool FindMember(FILE* f, const char* wanted, std::size_t wantedLength, std::uint32_t* dataSize) {
  if (fseeko(f, 0, SEEK_END) != 0) return false;
  const off_t fileSize = ftello(f);
  if (fileSize < 0 || fseeko(f, 0, SEEK_SET) != 0) return false;
  off_t position = 0;
  char name[kMaxNameLength];
  for (;;) {
    std::uint32_t n, d;
    if (!ReadU32(f, &n) || n == 0 || n > kMaxNameLength) return false;
    if (std::fread(name, 1, n, f) != n || !ReadU32(f, &d)) return false;
    position += 8 + static_cast<off_t>(n);
    if (static_cast<off_t>(d) > fileSize - position) return false;
    // n - 1 characters and the zero; a zero inside the name never matches.
    bool same = n - 1 == wantedLength && name[n - 1] == '\0';
    for (std::size_t i = 0; same && i < wantedLength; ++i) same = Upper(name[i]) == wanted[i];
    if (same) {
      *dataSize = d;
      return true;
    }
    if (!Skip(f, d)) return false;
    position += static_cast<off_t>(d);
  }
}

// Copies `size` bytes from the pack's position into a new file, in chunks. A copy that
// cannot be completed is removed.
bool CopyOut(FILE* in, std::uint32_t size, const char* path) {
  FILE* out = std::fopen(path, "wb");
  if (!out) return false;
  char chunk[kCopyChunk];
  bool ok = true;
  for (std::uint32_t left = size; ok && left > 0;) {
    const std::size_t n = left < kCopyChunk ? left : kCopyChunk;
    ok = std::fread(chunk, 1, n, in) == n && std::fwrite(chunk, 1, n, out) == n;
    left -= static_cast<std::uint32_t>(n);
  }
  if (std::fclose(out) != 0) ok = false;
  if (!ok) std::remove(path);
  return ok;
}

}  // namespace

CPackManager::CPackManager() : extracted_(nullptr) {
  for (CPackEntry*& p : packs) p = nullptr;
}

// Removes no file: that is Shutdown's work. Packs still open are closed.
CPackManager::~CPackManager() {
  internal::ReleaseAll(packs);
  delete extracted_;
}

bool CPackManager::Init() {
  ::mkdir(kTempDir, 0777);  // an existing directory is fine
  return true;
}

bool CPackManager::Shutdown() {
  for (int slot = 0; slot < kPackSlots; ++slot) ClosePack(slot);
  // Only the copies this manager wrote are removed; anything else in "temp" stays, and
  // so does the directory then.
  if (extracted_) {
    for (const std::string& name : extracted_->names) {
      std::remove((kTempPrefix + name).c_str());
    }
    delete extracted_;
    extracted_ = nullptr;
  }
  ::rmdir(kTempDir);
  return true;
}

bool CPackManager::OpenPack(int slot, const char* fileName) {
  if (slot < 0 || slot >= kPackSlots || packs[slot]) return false;
  CPackEntry* entry = new (std::nothrow) CPackEntry();
  if (!entry) return false;
  entry->slot = slot;
  packs[slot] = entry;
  entry->file = fileName ? std::fopen(fileName, "rb") : nullptr;
  // A directory opens as a stream here but is no pack.
  struct stat st;
  if (entry->file && (fstat(fileno(entry->file), &st) != 0 || S_ISDIR(st.st_mode))) {
    std::fclose(entry->file);
    entry->file = nullptr;
  }
  if (!entry->file) {
    ClosePack(slot);
    return false;
  }
  return true;
}

bool CPackManager::ClosePack(int slot) {
  return IsValidPack(slot) && internal::ReleaseSlot(packs, slot);
}

bool CPackManager::IsValidPack(int slot) { return internal::Occupied(packs, slot); }

bool CPackManager::ExtractFile(char* fileName) {
  if (!fileName) return false;
  UpperInPlace(fileName);
  const std::size_t length = std::strlen(fileName);
  // "temp/" and the name must fit in 259 characters.
  if (!IsBareName(fileName) || sizeof(kTempPrefix) - 1 + length >= kPathSize) return false;

  for (CPackEntry* pack : packs) {
    std::uint32_t size;
    if (!pack || !pack->file || !FindMember(pack->file, fileName, length, &size)) continue;

    char path[kPathSize];
    std::snprintf(path, sizeof(path), "%s%s", kTempPrefix, fileName);
    std::memcpy(fileName, path, std::strlen(path) + 1);
    if (!CopyOut(pack->file, size, path)) return false;
    try {
      if (!extracted_) extracted_ = new Extracted;
      extracted_->names.insert(path + sizeof(kTempPrefix) - 1);
    } catch (...) {
      std::remove(path);  // a copy Shutdown would not know of
      return false;
    }
    return true;
  }
  return false;
}

}  // namespace Vorn2DEngine
