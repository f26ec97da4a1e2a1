// packtool: packs the files of the current directory that match a pattern into the
// resource pack "kel.qpk".
//
// Standard input holds one word, the pattern (shell-style wildcards: * ? [...]); at most
// its first 259 characters are used. Matching entries are packed in name order, each
// member being its name length with the terminating zero, the name with its zero, the
// data size and the data, integers unsigned 32-bit little-endian. Each packed name is
// printed on a line of its own. "." and ".." and the pack itself (under its own name or
// through a link) are passed over; entries that are no regular file or cannot be read,
// and names the engine could never extract, are skipped with a line on standard error.
//
// The pack is written into a new file that then takes the name "kel.qpk", so nothing
// is ever written through a link standing at that name (a symbolic link's target or a
// hard link's other names keep their contents), and a pack that cannot be written
// leaves the earlier one as it was.
//
// Exit status: 0 after packing; 255 with "No files" (no line end) when nothing was
// packed; 1 when the pack cannot be written (a message on standard error).
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kPackName[] = "kel.qpk";
const char kPartialName[] = "kel.qpk.partial";  // the pack while it is written
constexpr std::size_t kMaxPattern = 259;
// The engine extracts a member to "temp/" and its name, which must fit in 259 characters.
constexpr std::size_t kMaxExtractableName = 254;
constexpr std::size_t kChunk = 64 * 1024;

std::string ReadPattern() {
  std::string word;
  int c;
  while ((c = std::getchar()) != EOF && std::isspace(c)) {
  }
  for (; c != EOF && !std::isspace(c); c = std::getchar()) {
    if (word.size() < kMaxPattern) word.push_back(static_cast<char>(c));
  }
  return word;
}

// The names of the current directory that match, in byte order.
std::vector<std::string> Matches(const std::string& pattern) {
  std::vector<std::string> names;
  if (pattern.empty()) return names;
  DIR* dir = opendir(".");
  if (!dir) return names;
  while (const dirent* e = readdir(dir)) {
    const char* name = e->d_name;
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strcmp(name, kPackName) ||
        !std::strncmp(name, kPartialName, sizeof(kPartialName) - 1)) {
      continue;
    }
    if (fnmatch(pattern.c_str(), name, 0) == 0) names.push_back(name);
  }
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

bool WriteU32(FILE* out, std::uint32_t v) {
  const unsigned char b[4] = {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                              static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
  return std::fwrite(b, 1, 4, out) == 4;
}

enum class Packed { Yes, Skipped, WriteFailed };

Packed Skip(const std::string& name, const std::string& why) {
  std::fprintf(stderr, "packtool: %s skipped (%s)\n", name.c_str(), why.c_str());
  return Packed::Skipped;
}

// Why the engine could never extract a member of this name ("" when it can): it looks
// members up by bare names only, whose copy's path fits in 259 characters.
std::string Unextractable(const std::string& name) {
  if (name.size() > kMaxExtractableName) return "the engine extracts names of at most 254 characters";
  if (name.find('\\') != std::string::npos) return "the engine extracts no name holding \"\\\"";
  const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (c >= 'A' && c <= 'Z' && name.size() > 1 && name[1] == ':') return "the engine reads such a name as a drive";
  return "";
}

// Opens a regular file for reading, without waiting on a FIFO; `st` describes it.
FILE* OpenRegular(const std::string& name, struct stat* st, std::string* why) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || ::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
    *why = fd < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "not a regular file";
    if (fd >= 0) ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* in = ::fdopen(fd, "rb");
  if (!in) {
    *why = std::string("cannot be read: ") + std::strerror(errno);
    ::close(fd);
  }
  return in;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Appends one member. The data size is written after the copy, so it is what was
// really copied even if the file changes meanwhile; a file too large for the format,
// or one whose reading fails, is taken out of the pack again. `earlier` describes the
// pack that stood at "kel.qpk" before (none when its st_nlink is 0).
Packed PackFile(FILE* out, const std::string& name, const struct stat& earlier, std::vector<char>& chunk) {
  struct stat st, pack;
  std::string why;
  FILE* in = OpenRegular(name, &st, &why);
  if (!in) return Skip(name, why);
  // A link to the pack (symbolic or hard) is the pack itself, which would grow while
  // it is copied into itself; one to the earlier pack is that pack.
  if ((fstat(fileno(out), &pack) == 0 && SameFile(st, pack)) || (earlier.st_nlink != 0 && SameFile(st, earlier))) {
    std::fclose(in);
    return Packed::Skipped;
  }

  const off_t start = ftello(out);
  const std::uint32_t nameLength = static_cast<std::uint32_t>(name.size() + 1);
  bool written = start >= 0 && WriteU32(out, nameLength) &&
                 std::fwrite(name.c_str(), 1, nameLength, out) == nameLength && WriteU32(out, 0);
  const off_t sizeAt = start + 4 + static_cast<off_t>(nameLength);
  std::uint64_t size = 0;
  while (written) {
    const std::size_t n = std::fread(chunk.data(), 1, chunk.size(), in);
    if (n == 0) break;
    size += n;
    written = size <= UINT32_MAX && std::fwrite(chunk.data(), 1, n, out) == n;
  }
  const bool readFailed = std::ferror(in) != 0 || size > UINT32_MAX;
  std::fclose(in);
  if (!written && !readFailed) return Packed::WriteFailed;
  if (readFailed) {
    Skip(name, size > UINT32_MAX ? "larger than a pack member can be" : "cannot be read");
    std::fflush(out);
    return (ftruncate(fileno(out), start) == 0 && fseeko(out, start, SEEK_SET) == 0)
               ? Packed::Skipped
               : Packed::WriteFailed;
  }
  if (fseeko(out, sizeAt, SEEK_SET) != 0 || !WriteU32(out, static_cast<std::uint32_t>(size)) ||
      fseeko(out, 0, SEEK_END) != 0) {
    return Packed::WriteFailed;
  }
  return Packed::Yes;
}

int WriteFailed(const char* name) {
  std::fprintf(stderr, "packtool: cannot write %s: %s\n", name, std::strerror(errno));
  return 1;
}

// The new pack, created empty and never through a link, with the permissions a newly
// created file gets (the process's umask applies).
FILE* CreatePartial() {
  ::unlink(kPartialName);  // left by a run that was killed
  const int fd = ::open(kPartialName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  FILE* out = ::fdopen(fd, "wb");
  if (!out) ::close(fd);
  return out;
}

int Abandon(FILE* out) {
  const int status = WriteFailed(kPackName);
  if (out) std::fclose(out);
  ::unlink(kPartialName);
  return status;
}

}  // namespace

int main() {
  struct stat earlier {};
  if (::stat(kPackName, &earlier) != 0) earlier.st_nlink = 0;
  // Created before anything else: a pattern that matches nothing still leaves an
  // empty pack.
  FILE* out = CreatePartial();
  if (!out) return Abandon(nullptr);

  const std::vector<std::string> names = Matches(ReadPattern());
  std::vector<char> chunk(kChunk);
  int packed = 0;
  for (const std::string& name : names) {
    const std::string why = Unextractable(name);
    if (!why.empty()) {
      Skip(name, why);
      continue;
    }
    const Packed result = PackFile(out, name, earlier, chunk);
    if (result == Packed::WriteFailed) return Abandon(out);
    if (result == Packed::Yes) {
      std::printf("%s\n", name.c_str());
      std::fflush(stdout);
      ++packed;
    }
  }
  if (std::fflush(out) != 0) return Abandon(out);
  if (std::fclose(out) != 0) return Abandon(nullptr);
  // The new pack takes the name; whatever stood there (a link too) is replaced, not
  // written into.
  if (::rename(kPartialName, kPackName) != 0) return Abandon(nullptr);
  if (packed == 0) {
    std::fputs("No files", stdout);
    return 255;
  }
  return 0;
}
