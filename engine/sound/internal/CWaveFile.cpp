/*
 * Parses a RIFF WAVE source, either a named file or a private copy of bytes in memory, and then
 * hands out its samples piece by piece. Both ways of opening end in OpenReader, which takes over
 * the reader, has ReadHeader build the format record and lets Rewind find the sample data. Read
 * continues from there, sharing the reader's position and the count in dataChunk.size with Rewind.
 * The format record survives Close and is dropped by the next open or the destructor.
 */
#include "CWaveFile.h"

#include <new>

#include "../../common/LittleEndian.h"

namespace Vorn2DEngine {

using platform::RiffFile;

using internal::Load16;
using internal::Load32;

CWaveFile::CWaveFile() : format(nullptr), file(nullptr), dataSize(0) {}

CWaveFile::~CWaveFile() {
  Close();
  delete format;
}

int32_t CWaveFile::Open(const char* name) {
  if (!name) return kInvalidArgument;
  delete format;
  format = nullptr;
  Close();
  RiffFile* reader = RiffFile::OpenFile(name);
  if (!reader) return kFail;
  return OpenReader(reader);
}

int32_t CWaveFile::OpenMemory(const void* data, uint32_t size) {
  if (!data) return kInvalidArgument;
  delete format;
  format = nullptr;
  Close();
  try {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    memoryCopy.assign(bytes, bytes + size);
  } catch (const std::bad_alloc&) {
    return kFail;
  }
  RiffFile* reader = RiffFile::OpenMemory(memoryCopy.data(), memoryCopy.size());
  if (!reader) {
    Close();
    return kFail;
  }
  return OpenReader(reader);
}

int32_t CWaveFile::OpenReader(RiffFile* reader) {
  // Ownership passes here, before anything can fail, so Close frees the reader on both error
  // paths.
  file = reader;
  const int32_t header = ReadHeader();
  if (header < 0) {
    Close();
    return header;
  }
  const int32_t result = Rewind();
  if (result < 0) {
    Close();  // a reader whose Open failed reads nothing
    return result;
  }
  // Kept apart from dataChunk.size, which Read counts down.
  dataSize = dataChunk.size;
  return result;
}

int32_t CWaveFile::ReadHeader() {
  if (!file->Descend(&riffChunk)) return kFail;
  if (riffChunk.id != RiffFile::FourCC("RIFF") || riffChunk.formType != RiffFile::FourCC("WAVE")) return kFail;

  RiffFile::Chunk fmt;
  if (!file->FindChunk(&fmt, riffChunk, RiffFile::FourCC("fmt ")) || fmt.size < 16) return kFail;
  uint8_t b[16];
  if (file->Read(b, 16) != 16) return kFail;

  WaveFormat* record = new (std::nothrow) WaveFormat();
  if (!record) return kFail;
  record->formatTag = Load16(b);
  record->channels = Load16(b + 2);
  record->samplesPerSecond = Load32(b + 4);
  record->avgBytesPerSecond = Load32(b + 8);
  record->blockAlign = Load16(b + 12);
  record->bitsPerSample = Load16(b + 14);
  if (record->formatTag != WaveFormat::kPcm) {
    // Other formats carry a count of extra bytes and the bytes, inside the chunk.
    uint8_t c[2];
    // Testing for 18 first keeps the subtraction below from wrapping; a chunk of 40 bytes leaves
    // room for 22 extra bytes.
    if (fmt.size < 18 || file->Read(c, 2) != 2) {
      delete record;
      return kFail;
    }
    record->extraSize = Load16(c);
    if (fmt.size - 18 < record->extraSize) {
      delete record;
      return kFail;
    }
    record->extra.resize(record->extraSize);
    if (record->extraSize != 0 && file->Read(record->extra.data(), record->extraSize) != record->extraSize) {
      delete record;
      return kFail;
    }
  }
  if (!file->Ascend(fmt, riffChunk)) {
    delete record;
    return kFail;
  }
  // Published only once complete, so a failed header leaves format null.
  format = record;
  return kOk;
}

int32_t CWaveFile::Rewind() {
  if (!file) return kNotOpen;
  // The 4 bytes skipped are the form type "WAVE"; the search for "data" starts at the first chunk
  // after it.
  if (!file->Seek(static_cast<uint64_t>(riffChunk.dataOffset) + 4)) return kFail;
  if (!file->FindChunk(&dataChunk, riffChunk, RiffFile::FourCC("data"))) return kFail;
  // A "data" chunk that claims more bytes than the file holds is short.
  if (static_cast<uint64_t>(dataChunk.dataOffset) + dataChunk.size > file->Size()) return kFail;
  return kOk;
}

int32_t CWaveFile::Read(unsigned char* buffer, uint32_t size, uint32_t* bytesRead) {
  if (!file) return kNotOpen;
  if (!buffer || !bytesRead) return kInvalidArgument;
  *bytesRead = 0;
  // With 10 bytes left, reads of 4 give 4, 4, 2 and then 0, so chunks after the samples are never
  // returned.
  const uint32_t n = size < dataChunk.size ? size : dataChunk.size;
  dataChunk.size -= n;
  if (n != 0 && file->Read(buffer, n) != n) return kFail;
  *bytesRead = n;
  return kOk;
}

int32_t CWaveFile::Close() {
  // The reader goes first because it may have been opened on memoryCopy's bytes.
  delete file;
  file = nullptr;
  memoryCopy.clear();
  memoryCopy.shrink_to_fit();
  return kOk;
}

}  // namespace Vorn2DEngine
