#pragma once
// Reading of RIFF files (the published chunk format of WAV files) from a C stream or
// from memory: chunk headers, searches for a chunk inside another, and the bytes of a
// chunk. Every chunk size and offset is checked against what the file really holds.
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace Vorn2DEngine::platform {

class RiffFile {
 public:
  // A chunk as found in the file: identifier, size of its data, form type (for "RIFF"
  // and "LIST" chunks only, else 0) and the file offset of its data (for "RIFF" and
  // "LIST" the form type is the first four bytes of the data).
  struct Chunk {
    uint32_t id = 0;
    uint32_t size = 0;
    uint32_t formType = 0;
    uint32_t dataOffset = 0;
  };

  // The four-character code of a chunk identifier: FourCC("fmt ").
  static constexpr uint32_t FourCC(const char (&s)[5]) {
    return static_cast<uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(s[3])) << 24;
  }

  // Opens a file for reading; null when it cannot be opened.
  static RiffFile* OpenFile(const char* name);
  // Reads `size` bytes of memory, which stay the caller's and must outlive the reader.
  static RiffFile* OpenMemory(const void* data, size_t size);
  // Closes the file.
  ~RiffFile();

  // Reads the chunk header at the current position (and the form type of a "RIFF" or
  // "LIST" chunk) and stays inside the chunk, after the header and form type. False
  // when the file ends inside the header.
  bool Descend(Chunk* chunk);
  // Searches the chunks from the current position to the end of `parent` (or of the
  // file, whichever comes first) for the first one called `id`, and descends into it.
  bool FindChunk(Chunk* chunk, const Chunk& parent, uint32_t id);
  // Moves to just after the chunk, one of the chunks of `parent`: after its pad byte
  // when its size is odd, unless the chunks that follow show that the writer left the
  // pad out (see NextAfterOdd). False when the chunk runs past the end of the file.
  bool Ascend(const Chunk& chunk, const Chunk& parent);
  // Moves to the given offset from the start of the file; false past its end.
  bool Seek(uint64_t offset);
  // Copies up to `bytes` bytes from the current position; the number copied, fewer at
  // the end of the file and 0 when reading failed (step "RiffFile.Read").
  size_t Read(void* buffer, size_t bytes);

  // The size of the whole file in bytes.
  uint64_t Size() const { return size_; }

  RiffFile(const RiffFile&) = delete;
  RiffFile& operator=(const RiffFile&) = delete;

 private:
  RiffFile() = default;
  bool ReadUint32(uint32_t* value);
  // The end of a chunk's data, or of the file if that comes first.
  uint64_t EndOf(const Chunk& chunk) const;
  // Whether a chunk header can start at `offset` (an identifier of printable ASCII and a
  // size that fits in the file); its identifier and size go to `id` and `size`.
  bool HeaderAt(uint64_t offset, uint32_t* id, uint32_t* size);
  // Where the chunk after one of odd size ending at `unpadded` starts, inside a parent
  // ending at `end`: after the pad byte or, when the writer left it out, right there.
  uint64_t NextAfterOdd(uint64_t unpadded, uint64_t end);
  // How well a next chunk at `offset` reads; the greater, the likelier (see the source).
  int ReadingAt(uint64_t offset, uint64_t end);
  // Whether chunk headers from `offset` follow one another up to `end`, each odd chunk
  // with or without its pad byte; `budget` counts down the headers looked at.
  bool ChunksReachEnd(uint64_t offset, uint64_t end, int* budget);

  std::FILE* stream_ = nullptr;
  const uint8_t* memory_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = 0;
};

}  // namespace Vorn2DEngine::platform
