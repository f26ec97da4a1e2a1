#pragma once
// The reader of RIFF WAVE files for sound loading: opens a file, gives its format record
// and the size of its sample data, and reads the sample data from the start.
#include <cstdint>
#include <vector>

#include "../../riff/RiffFile.h"
#include "WaveFormat.h"

namespace Vorn2DEngine {

class CWaveFile {
 public:
  // Result codes: 0 or one of the three failures (callers test for a negative result).
  static constexpr int32_t kOk = 0;
  static constexpr int32_t kFail = static_cast<int32_t>(0x80004005);            // missing, damaged, I/O
  static constexpr int32_t kInvalidArgument = static_cast<int32_t>(0x80070057); // no name, buffer or count
  static constexpr int32_t kNotOpen = static_cast<int32_t>(0x800401F0);         // no file is open

  CWaveFile();
  ~CWaveFile();
  CWaveFile(const CWaveFile&) = delete;
  CWaveFile& operator=(const CWaveFile&) = delete;

  // Opens the file `name`, reads its header and goes to the start of its sample data.
  int32_t Open(const char* name);
  // The same for WAV data in memory, of which the reader keeps a copy.
  int32_t OpenMemory(const void* data, uint32_t size);

  // The format record, owned by the reader; null until a header was read.
  const WaveFormat* GetFormat() const { return format; }
  // The size of the "data" chunk in bytes as found by Open.
  uint32_t GetDataSize() const { return dataSize; }

  // Goes back to the start of the sample data.
  int32_t Rewind();
  // Copies up to `size` bytes of sample data; `*bytesRead` gets the number copied, 0 at
  // the end of the data.
  int32_t Read(unsigned char* buffer, uint32_t size, uint32_t* bytesRead);
  // Closes the file and drops the memory copy.
  int32_t Close();

  WaveFormat* format;
  platform::RiffFile* file;
  platform::RiffFile::Chunk dataChunk;  // its size counts down the bytes not yet read
  platform::RiffFile::Chunk riffChunk;
  uint32_t dataSize;
  // The copy of WAV data opened from memory. (WAV data stored with the program is not
  // looked up by name: a game ships its sounds as files or in packs.)
  std::vector<uint8_t> memoryCopy;

 private:
  int32_t OpenReader(platform::RiffFile* reader);
  int32_t ReadHeader();
};

}  // namespace Vorn2DEngine
