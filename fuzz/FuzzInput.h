#pragma once
// What the fuzz targets share: the input written to the file a loader opens, and a
// check that stops the run where a property does not hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace vorn_fuzz {

// Writes the fuzzer's bytes to `path`; false when the file cannot be made.
inline bool WriteInput(const char* path, const std::uint8_t* data, std::size_t size) {
  std::FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

// A property of the engine that failed: the run stops here.
inline void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace vorn_fuzz
