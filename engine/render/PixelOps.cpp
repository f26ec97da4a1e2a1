#include "PixelOps.h"

#include <immintrin.h>

#include <cstring>

namespace Vorn2DEngine::platform::pixels {
namespace {

bool g_avx2Allowed = true;

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && g_avx2Allowed;
}

// --- fills -----------------------------------------------------------------------

void FillRow32Sse(uint32_t* d, int n, uint32_t v) {
  const __m128i p = _mm_set1_epi32(static_cast<int>(v));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 4), p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 8), p);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i + 12), p);
  }
  for (; i + 4 <= n; i += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), p);
  for (; i < n; ++i) d[i] = v;
}

__attribute__((target("avx2"))) void FillRow32Avx(uint32_t* d, int n, uint32_t v) {
  const __m256i p = _mm256_set1_epi32(static_cast<int>(v));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), p);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 8), p);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 16), p);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i + 24), p);
  }
  for (; i + 8 <= n; i += 8) _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), p);
  for (; i < n; ++i) d[i] = v;
}

// --- keyed copies ----------------------------------------------------------------

// The 4-byte and 2-byte pixel lanes of one keyed copy.
template <typename Pixel>
inline __m128i EqualLanes(__m128i a, __m128i b) {
  return sizeof(Pixel) == 4 ? _mm_cmpeq_epi32(a, b) : _mm_cmpeq_epi16(a, b);
}
template <typename Pixel>
__attribute__((target("avx2"))) inline __m256i EqualLanes(__m256i a, __m256i b) {
  return sizeof(Pixel) == 4 ? _mm256_cmpeq_epi32(a, b) : _mm256_cmpeq_epi16(a, b);
}
template <typename Pixel>
inline __m128i Splat128(Pixel key) {
  return sizeof(Pixel) == 4 ? _mm_set1_epi32(static_cast<int>(key)) : _mm_set1_epi16(static_cast<short>(key));
}
template <typename Pixel>
__attribute__((target("avx2"))) inline __m256i Splat256(Pixel key) {
  return sizeof(Pixel) == 4 ? _mm256_set1_epi32(static_cast<int>(key)) : _mm256_set1_epi16(static_cast<short>(key));
}

template <typename Pixel>
inline void KeyedTail(Pixel* d, const Pixel* s, int i, int n, Pixel key) {
  for (; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

// Every block is blended with what the destination holds, without a branch: the
// store has to bring the destination's cache line in anyway, and branching on the key
// pattern costs more in mispredictions than the load.
template <typename Pixel>
inline void KeyedRowSse(Pixel* d, const Pixel* s, int n, Pixel key) {
  constexpr int kLanes = 16 / sizeof(Pixel);
  const __m128i k = Splat128<Pixel>(key);
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const __m128i src = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
    const __m128i isKey = EqualLanes<Pixel>(src, k);
    const __m128i dst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(isKey, dst), _mm_andnot_si128(isKey, src)));
  }
  KeyedTail(d, s, i, n, key);
}

template <typename Pixel>
__attribute__((target("avx2"))) inline void KeyedRowAvx(Pixel* d, const Pixel* s, int n, Pixel key) {
  constexpr int kLanes = 32 / sizeof(Pixel);
  const __m256i k = Splat256<Pixel>(key);
  int i = 0;
  for (; i + kLanes <= n; i += kLanes) {
    const __m256i src = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i isKey = EqualLanes<Pixel>(src, k);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(src, dst, isKey));
  }
  KeyedTail(d, s, i, n, key);
}

__attribute__((target("avx2"))) void KeyedGather32Avx(uint32_t* d, const uint32_t* row, const int* cols,
                                                      int n, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i));
    const __m256i src = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4);
    const __m256i isKey = _mm256_cmpeq_epi32(src, k);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(src, dst, isKey));
  }
  for (; i < n; ++i) {
    const uint32_t p = row[cols[i]];
    if (p != key) d[i] = p;
  }
}

}  // namespace

bool AllowAvx2(bool allowed) {
  g_avx2Allowed = allowed;
  return HasAvx2();
}

void Fill32(uint8_t* rows, int pitch, int width, int height, uint32_t value) {
  const bool avx = HasAvx2();
  for (int y = 0; y < height; ++y) {
    uint32_t* d = reinterpret_cast<uint32_t*>(rows + static_cast<long>(y) * pitch);
    if (avx)
      FillRow32Avx(d, width, value);
    else
      FillRow32Sse(d, width, value);
  }
}

void Fill16(uint8_t* rows, int pitch, int width, int height, uint16_t value) {
  // Two pixels per 32-bit word, the odd one at either end written alone.
  const uint32_t pair = static_cast<uint32_t>(value) << 16 | value;
  const bool avx = HasAvx2();
  for (int y = 0; y < height; ++y) {
    uint16_t* d = reinterpret_cast<uint16_t*>(rows + static_cast<long>(y) * pitch);
    int n = width;
    if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 2) != 0) {
      *d++ = value;
      --n;
    }
    uint32_t* w = reinterpret_cast<uint32_t*>(d);
    if (avx)
      FillRow32Avx(w, n / 2, pair);
    else
      FillRow32Sse(w, n / 2, pair);
    if (n & 1) d[n - 1] = value;
  }
}

void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t key) {
  if (HasAvx2())
    KeyedRowAvx(dst, src, n, key);
  else
    KeyedRowSse(dst, src, n, key);
}

void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint16_t key) {
  if (HasAvx2())
    KeyedRowAvx(dst, src, n, key);
  else
    KeyedRowSse(dst, src, n, key);
}

namespace {
// The rows of a rectangle in one function per path, so that the row loop is inlined.
template <typename Pixel>
__attribute__((target("avx2"))) void KeyedRectAvx(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch,
                                                  int n, int height, Pixel key) {
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowAvx(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}
template <typename Pixel>
void KeyedRectSse(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, Pixel key) {
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowSse(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}
template <typename Pixel>
void KeyedRect(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, Pixel key) {
  if (HasAvx2())
    KeyedRectAvx(dst, dstPitch, src, srcPitch, n, height, key);
  else
    KeyedRectSse(dst, dstPitch, src, srcPitch, n, height, key);
}
}  // namespace

void KeyedRect32(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint32_t key) {
  KeyedRect<uint32_t>(dst, dstPitch, src, srcPitch, n, height, key);
}

void KeyedRect16(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint16_t key) {
  KeyedRect<uint16_t>(dst, dstPitch, src, srcPitch, n, height, key);
}

void KeyedGather32(uint32_t* dst, const uint32_t* row, const int* columns, int n, uint32_t key) {
  if (HasAvx2()) {
    KeyedGather32Avx(dst, row, columns, n, key);
    return;
  }
  for (int i = 0; i < n; ++i) {
    const uint32_t p = row[columns[i]];
    if (p != key) dst[i] = p;
  }
}

void KeyedGather16(uint16_t* dst, const uint16_t* row, const int* columns, int n, uint16_t key) {
  for (int i = 0; i < n; ++i) {
    const uint16_t p = row[columns[i]];
    if (p != key) dst[i] = p;
  }
}

}  // namespace Vorn2DEngine::platform::pixels
