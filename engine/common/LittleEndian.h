#pragma once
// Little-endian 16- and 32-bit words in byte buffers (file records, chunk headers, wire
// packets), read and written a byte at a time, so the host's byte order and the
// buffer's alignment do not matter.
#include <cstdint>

namespace Vorn2DEngine::internal {

inline uint16_t Load16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

inline uint32_t Load32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline void Store32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

}  // namespace Vorn2DEngine::internal
