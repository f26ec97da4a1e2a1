// RIFF chunk reading over a C stream or memory: chunk headers, searches for a chunk
// inside its parent, and a chunk's bytes, every size checked against what the file
// holds. It depends on the C library only; it reads, never writes.
#include "RiffFile.h"

#include <cstring>
#include <new>

#include "../common/Faults.h"
#include "../common/LittleEndian.h"
#include "../common/RegularFile.h"

namespace Vorn2DEngine::platform {

RiffFile* RiffFile::OpenFile(const char* name) {
  if (!name) return nullptr;
  std::FILE* f = OpenRegularFile(name);
  if (!f) return nullptr;
  long size = -1;
  if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
  if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    std::fclose(f);
    return nullptr;
  }
  RiffFile* file = new (std::nothrow) RiffFile();
  if (!file) {
    std::fclose(f);
    return nullptr;
  }
  file->stream_ = f;
  file->size_ = static_cast<uint64_t>(size);
  return file;
}

RiffFile* RiffFile::OpenMemory(const void* data, size_t size) {
  if (!data && size != 0) return nullptr;
  RiffFile* file = new (std::nothrow) RiffFile();
  if (!file) return nullptr;
  file->memory_ = static_cast<const uint8_t*>(data);
  file->size_ = size;
  return file;
}

RiffFile::~RiffFile() {
  if (stream_) std::fclose(stream_);
}

bool RiffFile::Seek(uint64_t offset) {
  if (offset > size_) return false;
  if (stream_ && std::fseek(stream_, static_cast<long>(offset), SEEK_SET) != 0) return false;
  position_ = offset;
  return true;
}

size_t RiffFile::Read(void* buffer, size_t bytes) {
  if (ShouldFail("RiffFile.Read")) return 0;
  const uint64_t left = size_ - position_;
  if (bytes > left) bytes = static_cast<size_t>(left);
  if (bytes == 0) return 0;
  if (stream_) {
    const size_t got = std::fread(buffer, 1, bytes, stream_);
    position_ += got;
    return got;
  }
  std::memcpy(buffer, memory_ + position_, bytes);
  position_ += bytes;
  return bytes;
}

bool RiffFile::ReadUint32(uint32_t* value) {
  uint8_t b[4];
  if (Read(b, 4) != 4) return false;
  *value = internal::Load32(b);
  return true;
}

bool RiffFile::Descend(Chunk* chunk) {
  Chunk c;
  if (!ReadUint32(&c.id) || !ReadUint32(&c.size)) return false;
  c.dataOffset = static_cast<uint32_t>(position_);
  if (c.id == FourCC("RIFF") || c.id == FourCC("LIST")) {
    if (!ReadUint32(&c.formType)) return false;
  }
  *chunk = c;
  return true;
}

uint64_t RiffFile::EndOf(const Chunk& chunk) const {
  const uint64_t end = static_cast<uint64_t>(chunk.dataOffset) + chunk.size;
  return end < size_ ? end : size_;
}

bool RiffFile::FindChunk(Chunk* chunk, const Chunk& parent, uint32_t id) {
  const uint64_t end = EndOf(parent);
  for (;;) {
    if (position_ + 8 > end) return false;
    Chunk c;
    if (!Descend(&c)) return false;
    if (c.id == id) {
      *chunk = c;
      return true;
    }
    if (!Ascend(c, parent)) return false;
  }
}

bool RiffFile::HeaderAt(uint64_t offset, uint32_t* id, uint32_t* size) {
  uint8_t b[4];
  if (offset + 8 > size_ || !Seek(offset) || Read(b, 4) != 4 || !ReadUint32(size)) return false;
  for (uint8_t c : b) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  *id = internal::Load32(b);
  return offset + 8 + *size <= size_;
}

namespace {

// The chunks a WAV file holds, by the format's published description and the common
// extensions to it.
bool KnownIdentifier(uint32_t id) {
  static constexpr uint32_t kKnown[] = {
      RiffFile::FourCC("fmt "), RiffFile::FourCC("data"), RiffFile::FourCC("fact"), RiffFile::FourCC("LIST"),
      RiffFile::FourCC("cue "), RiffFile::FourCC("plst"), RiffFile::FourCC("smpl"), RiffFile::FourCC("inst"),
      RiffFile::FourCC("wavl"), RiffFile::FourCC("slnt"), RiffFile::FourCC("bext"), RiffFile::FourCC("iXML"),
      RiffFile::FourCC("JUNK"), RiffFile::FourCC("junk"), RiffFile::FourCC("PAD "), RiffFile::FourCC("PEAK"),
      RiffFile::FourCC("id3 "), RiffFile::FourCC("ID3 "), RiffFile::FourCC("acid"), RiffFile::FourCC("cart"),
      RiffFile::FourCC("DISP"), RiffFile::FourCC("umid"), RiffFile::FourCC("levl"), RiffFile::FourCC("labl"),
      RiffFile::FourCC("note"), RiffFile::FourCC("ltxt"),
  };
  for (uint32_t k : kKnown) {
    if (k == id) return true;
  }
  return false;
}

// Headers looked at for one reading: a WAV has a handful of chunks at its top level, and
// a damaged file with a great many odd ones costs no more than this each.
constexpr int kHeaderBudget = 64;

}  // namespace

bool RiffFile::ChunksReachEnd(uint64_t offset, uint64_t end, int* budget) {
  for (;;) {
    // The last chunk's pad byte may lie just outside its parent.
    if (offset == end || offset == end + 1) return true;
    uint32_t id = 0, size = 0;
    if (offset > end || --*budget < 0 || !HeaderAt(offset, &id, &size)) return false;
    const uint64_t unpadded = offset + 8 + size;
    if ((size & 1u) == 0 || unpadded >= end) {
      offset = unpadded;
      continue;
    }
    return ChunksReachEnd(unpadded + 1, end, budget) || ChunksReachEnd(unpadded, end, budget);
  }
}

// A reading that runs through well-formed chunk headers to the end of the parent counts
// most, then one that starts with an identifier WAV files hold, then any header at all.
int RiffFile::ReadingAt(uint64_t offset, uint64_t end) {
  uint32_t id = 0, size = 0;
  if (!HeaderAt(offset, &id, &size)) return 0;
  int budget = kHeaderBudget;
  return 1 + (KnownIdentifier(id) ? 2 : 0) + (ChunksReachEnd(offset, end, &budget) ? 4 : 0);
}

// A chunk of odd size is followed by a pad byte, but many writers leave it out. Data
// that happens to look like a header one byte on (an identifier of printable bytes and
// a size that fits) must not make the reader prefer the padded reading: of the two
// places, the one whose chunks read better is taken, the pad's place when they read
// alike.
uint64_t RiffFile::NextAfterOdd(uint64_t unpadded, uint64_t end) {
  const int padded = ReadingAt(unpadded + 1, end);
  return ReadingAt(unpadded, end) > padded ? unpadded : unpadded + 1;
}

bool RiffFile::Ascend(const Chunk& chunk, const Chunk& parent) {
  const uint64_t unpadded = static_cast<uint64_t>(chunk.dataOffset) + chunk.size;
  const uint64_t end = EndOf(parent);
  // A missing pad after the last chunk of a file is tolerated.
  if ((chunk.size & 1u) == 0 || unpadded >= size_) return Seek(unpadded);
  if (unpadded + 1 >= end) return Seek(unpadded + 1);
  return Seek(NextAfterOdd(unpadded, end));
}

}  // namespace Vorn2DEngine::platform
