// packtool: packs the files of the current directory that match a pattern into the
// resource pack "kel.qpk".
//
// Standard input holds one word, the pattern (shell-style wildcards: * ? [...]); at most
// its first 259 characters are used. Matching entries are packed in name order, each
// member being its name length with the terminating zero, the name with its zero, the
// data size and the data, integers unsigned 32-bit little-endian. Each packed name is
// printed on a line of its own. Directories, entries that cannot be read, "." and ".."
// and the pack itself (under its own name or through a link) are not packed.
//
// Exit status: 0 after packing; 255 with "No files" (no line end) when nothing was
// packed; 1 when the pack cannot be written (a message on standard error).
#include <dirent.h>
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
constexpr std::size_t kMaxPattern = 259;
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
    if (!std::strcmp(name, ".") || !std::strcmp(name, "..") || !std::strcmp(name, kPackName)) continue;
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

// Appends one member. The data size is written after the copy, so it is what was
// really copied even if the file changes meanwhile; a file too large for the format,
// or one whose reading fails, is taken out of the pack again.
Packed PackFile(FILE* out, const std::string& name, std::vector<char>& chunk) {
  struct stat st, pack;
  if (stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return Packed::Skipped;
  // A link to the pack (symbolic or hard) is the pack itself, which would grow while
  // it is copied into itself.
  if (fstat(fileno(out), &pack) == 0 && st.st_dev == pack.st_dev && st.st_ino == pack.st_ino) {
    return Packed::Skipped;
  }
  FILE* in = std::fopen(name.c_str(), "rb");
  if (!in) return Packed::Skipped;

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
    std::fprintf(stderr, "packtool: %s skipped (%s)\n", name.c_str(),
                 size > UINT32_MAX ? "larger than a pack member can be" : "cannot be read");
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

int WriteFailed() {
  std::fprintf(stderr, "packtool: cannot write %s: %s\n", kPackName, std::strerror(errno));
  return 1;
}

}  // namespace

int main() {
  // Created (or truncated) before anything else: a pattern that matches nothing
  // still leaves an empty pack.
  FILE* out = std::fopen(kPackName, "wb");
  if (!out) return WriteFailed();

  const std::vector<std::string> names = Matches(ReadPattern());
  std::vector<char> chunk(kChunk);
  int packed = 0;
  for (const std::string& name : names) {
    const Packed result = PackFile(out, name, chunk);
    if (result == Packed::WriteFailed) {
      const int status = WriteFailed();
      std::fclose(out);
      return status;
    }
    if (result == Packed::Yes) {
      std::printf("%s\n", name.c_str());
      std::fflush(stdout);
      ++packed;
    }
  }
  if (std::fclose(out) != 0) return WriteFailed();
  if (packed == 0) {
    std::fputs("No files", stdout);
    return 255;
  }
  return 0;
}
