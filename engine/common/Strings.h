#pragma once
// Bounded text copies into the engine's 260-character name and text buffers.
#include <cstddef>
#include <cstring>

namespace Vorn2DEngine::internal {

enum { kNameLength = 259 };  // characters a 260-byte buffer holds before its terminator

// Copies at most `limit` characters of `from` and a terminator into `to`, which holds
// limit + 1 bytes; a null `from` gives the empty text.
inline void CopyBounded(char* to, const char* from, size_t limit = kNameLength) {
  const size_t n = from ? strnlen(from, limit) : 0;
  std::memcpy(to, from ? from : "", n);
  to[n] = '\0';
}

}  // namespace Vorn2DEngine::internal
