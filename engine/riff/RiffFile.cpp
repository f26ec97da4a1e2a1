// RIFF chunk reading over a C stream or memory: chunk headers, searches for a chunk
// inside its parent, and a chunk's bytes, every size checked against what the file
// holds. It depends on the C library only; it reads, never writes.
#include "RiffFile.h"

#include <cstring>
#include <new>

#include "../core/internal/LittleEndian.h"
#include "../platform/Faults.h"
#include "../platform/RegularFile.h"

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

bool RiffFile::FindChunk(Chunk* chunk, const Chunk& parent, uint32_t id) {
  uint64_t end = static_cast<uint64_t>(parent.dataOffset) + parent.size;
  if (end > size_) end = size_;
  for (;;) {
    if (position_ + 8 > end) return false;
    Chunk c;
    if (!Descend(&c)) return false;
    if (c.id == id) {
      *chunk = c;
      return true;
    }
    if (!Ascend(c)) return false;
  }
}

// Whether a chunk header can start at `offset`: an identifier of printable ASCII and a
// size that fits in the file.
bool RiffFile::HeaderAt(uint64_t offset) {
  uint8_t id[4];
  uint32_t size = 0;
  if (offset + 8 > size_ || !Seek(offset) || Read(id, 4) != 4 || !ReadUint32(&size)) return false;
  for (uint8_t c : id) {
    if (c < 0x20 || c > 0x7E) return false;
  }
  return offset + 8 + size <= size_;
}

bool RiffFile::Ascend(const Chunk& chunk) {
  const uint64_t unpadded = static_cast<uint64_t>(chunk.dataOffset) + chunk.size;
  // A missing pad after the last chunk of a file is tolerated.
  if ((chunk.size & 1u) == 0 || unpadded >= size_) return Seek(unpadded);
  // A chunk of odd size is followed by a pad byte. Many writers leave it out: the next
  // chunk then starts right after the data, which shows as a chunk header there and
  // none one byte later.
  if (unpadded + 1 < size_ && !HeaderAt(unpadded + 1) && HeaderAt(unpadded)) return Seek(unpadded);
  return Seek(unpadded + 1);
}

}  // namespace Vorn2DEngine::platform
