/*
 * Fills, colour-keyed copies, copies through a column table and coverage blends for rows and
 * rectangles of 16-bit and 32-bit pixels. The functions after the anonymous namespace are the
 * entry points; where an operation has several implementations, they ask one shared SimdChoice
 * which to run, and UsePath passes a new limit to that same object. Vector loops take whole blocks
 * and leave the end of the row to a plain loop or to a masked block. Whatever the path, the pixels
 * written have to match those of the plain loops. Pitches are counted in bytes, widths and n in
 * pixels.
 */
#include "PixelOps.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>

namespace Vorn2DEngine::platform::pixels {
namespace {

// A function-local static is built on the first call, so the choice exists even if a pixel
// operation runs during the static initialisation of another translation unit.
internal::SimdChoice& Choice() {
  static internal::SimdChoice choice;
  return choice;
}
Path Current() { return Choice().Current(); }

// The comparison relies on Path's enumerators being ordered from narrow to wide: Avx512 has to
// rank above Avx2 to pass here too.
bool HasAvx2() { return Current() >= Path::Avx2; }

// --- the plain loops: the reference of every other path ----------------------------

template <typename Pixel>
void FillRowPlain(Pixel* d, int n, Pixel v) {
  for (int i = 0; i < n; ++i) d[i] = v;
}

// The key is compared with the whole pixel, so a 32-bit pixel with the key's colour but another
// top byte is copied.
template <typename Pixel>
void KeyedRowPlain(Pixel* d, const Pixel* s, int n, Pixel key) {
  for (int i = 0; i < n; ++i)
    if (s[i] != key) d[i] = s[i];
}

// Each entry of columns is an index into row and is used unchecked, so it must lie within the row.
// Entries may repeat (widening) or skip pixels (narrowing).
template <typename Pixel>
void KeyedGatherPlain(Pixel* d, const Pixel* row, const int* columns, int n, Pixel key) {
  for (int i = 0; i < n; ++i) {
    const Pixel p = row[columns[i]];
    if (p != key) d[i] = p;
  }
}

// The sum and shifts divide by 255 with rounding and without a division, for d, s and a in 0..255.
// With d = 100, s = 200, a = 51: t = 20400 + 10200 + 128 = 30728, t >> 8 = 120, and 30848 >> 8 =
// 120, which is 100 + 100 * 51 / 255.
inline uint32_t Mix(uint32_t d, uint32_t s, uint32_t a) {  // d + (s - d) * a / 255, rounded
  const uint32_t t = d * (255 - a) + s * a + 128;
  return (t + (t >> 8)) >> 8;
}

// A pixel with coverage 0 keeps all 32 bits, while a blended one is rebuilt from three channels
// and ends with a top byte of 0. BlendAvx has to reproduce both cases.
void BlendPlain(uint32_t* d, const uint8_t* coverage, int n, uint32_t colour) {
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  for (int i = 0; i < n; ++i) {
    const uint32_t a = coverage[i], p = d[i];
    if (a != 0) d[i] = Mix((p >> 16) & 0xFF, r, a) << 16 | Mix((p >> 8) & 0xFF, g, a) << 8 | Mix(p & 0xFF, b, a);
  }
}

// --- fills -----------------------------------------------------------------------

void FillRow32Sse(uint32_t* d, int n, uint32_t v) {
  const __m128i p = _mm_set1_epi32(static_cast<int>(v));
  int i = 0;
  // Stores are unaligned because d may start at any pixel. A row of 23 takes one round of 16, one
  // store of 4 and three single pixels.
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

// Fill16 comes through here as well, with two of its pixels packed in v, so v must be treated as a
// bit pattern and not as a colour.
void FillRow32(uint32_t* d, int n, uint32_t v) {
  switch (Current()) {
    case Path::Plain: FillRowPlain(d, n, v); break;
    case Path::Sse2: FillRow32Sse(d, n, v); break;
    default: FillRow32Avx(d, n, v); break;  // a fill is bound by memory: wider gives nothing
  }
}

// --- keyed copies ----------------------------------------------------------------

// The 4-byte and 2-byte pixel lanes of one keyed copy.
template <typename Pixel>
inline __m128i EqualLanes(__m128i a, __m128i b) {
  return sizeof(Pixel) == 4 ? _mm_cmpeq_epi32(a, b) : _mm_cmpeq_epi16(a, b);
}
// Pixel appears in no parameter and cannot be deduced, so callers must name it; it alone decides
// whether the register is compared in 4-byte or 2-byte lanes.
template <typename Pixel>
__attribute__((target("avx2"))) inline __m256i EqualLanes(__m256i a, __m256i b) {
  return sizeof(Pixel) == 4 ? _mm256_cmpeq_epi32(a, b) : _mm256_cmpeq_epi16(a, b);
}
template <typename Pixel>
inline __m128i Splat128(Pixel key) {
  // The casts to signed types only suit the intrinsics' parameters; the key's bits stay the same,
  // which is all an equality test needs.
  return sizeof(Pixel) == 4 ? _mm_set1_epi32(static_cast<int>(key)) : _mm_set1_epi16(static_cast<short>(key));
}
template <typename Pixel>
__attribute__((target("avx2"))) inline __m256i Splat256(Pixel key) {
  return sizeof(Pixel) == 4 ? _mm256_set1_epi32(static_cast<int>(key)) : _mm256_set1_epi16(static_cast<short>(key));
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
    // Lanes equal to the key are all ones in isKey and take dst; the others are zero and take src.
    // Key pixels are therefore stored back with the value just read, not left untouched in memory.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i),
                     _mm_or_si128(_mm_and_si128(isKey, dst), _mm_andnot_si128(isKey, src)));
  }
  // Fewer than kLanes pixels remain here, possibly none. A further full block would read and write
  // past the end of the row.
  KeyedRowPlain(d + i, s + i, n - i, key);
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
    // blendv chooses byte by byte from the top bit of each mask byte. The comparison makes all
    // bytes of a pixel's lane alike, so no pixel is mixed from both sources.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(src, dst, isKey));
  }
  KeyedRowPlain(d + i, s + i, n - i, key);
}

// AVX-512 stores only the lanes that are not the key: the destination is never read,
// and the end of the row is one masked block.
#define VORN_AVX512 __attribute__((target("avx512f,avx512bw")))

VORN_AVX512 inline void KeyedRowWide(uint32_t* d, const uint32_t* s, int n, uint32_t key) {
  const __m512i k = _mm512_set1_epi32(static_cast<int>(key));
  int i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m512i src = _mm512_loadu_si512(s + i);
    _mm512_mask_storeu_epi32(d + i, _mm512_cmpneq_epi32_mask(src, k), src);
  }
  if (i < n) {
    // One bit per remaining pixel, 1 to 15 of them: with 5 left the mask is 0b11111. The masked
    // load does not touch memory beyond the row.
    const __mmask16 tail = static_cast<__mmask16>((1u << (n - i)) - 1);
    const __m512i src = _mm512_maskz_loadu_epi32(tail, s + i);
    // The comparison is limited to tail as well: lanes past the end were loaded as 0, would differ
    // from any non-zero key, and would then be stored beyond the row.
    _mm512_mask_storeu_epi32(d + i, _mm512_mask_cmpneq_epi32_mask(tail, src, k), src);
  }
}

// Overload for 2-byte pixels, picked by the pointer type in KeyedRectWide. A block has 32 lanes,
// and the 16-bit compares and masked stores are what require avx512bw.
VORN_AVX512 inline void KeyedRowWide(uint16_t* d, const uint16_t* s, int n, uint16_t key) {
  const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
  int i = 0;
  for (; i + 32 <= n; i += 32) {
    const __m512i src = _mm512_loadu_si512(s + i);
    _mm512_mask_storeu_epi16(d + i, _mm512_cmpneq_epi16_mask(src, k), src);
  }
  if (i < n) {
    // The shift is done in 64 bits and leaves 1 to 31 low bits set, one for each remaining pixel.
    const __mmask32 tail = static_cast<__mmask32>((1ull << (n - i)) - 1);
    const __m512i src = _mm512_maskz_loadu_epi16(tail, s + i);
    _mm512_mask_storeu_epi16(d + i, _mm512_mask_cmpneq_epi16_mask(tail, src, k), src);
  }
}

// --- stretched rows ----------------------------------------------------------------

// Where the eight columns of a block lie within eight pixels of the row (as they do
// whenever the copy widens its source), one load and a permutation take them; other
// blocks are gathered.
__attribute__((target("avx2"))) void KeyedGather32Avx(uint32_t* d, const uint32_t* row, int rowWidth,
                                                      const int* cols, int n, uint32_t key) {
  const __m256i k = _mm256_set1_epi32(static_cast<int>(key));
  const __m256i outsideWindow = _mm256_set1_epi32(~7);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i idx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cols + i));
    // The window is pulled back so that its eight pixels end within the row. With rowWidth 20 and
    // a first column of 15, base is 12 and columns 15 to 19 become offsets 3 to 7.
    const int base = std::min(cols[i], rowWidth - 8);
    const __m256i rel = _mm256_sub_epi32(idx, _mm256_set1_epi32(base));
    __m256i src;
    // testz succeeds only if each offset is within 0..7; a negative one has high bits set and
    // fails too, so columns in descending order are still read correctly, by the gather. A row
    // narrower than eight pixels gives a negative base and is also gathered.
    if (base >= 0 && _mm256_testz_si256(rel, outsideWindow))
      src = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + base)), rel);
    else
      src = _mm256_i32gather_epi32(reinterpret_cast<const int*>(row), idx, 4);
    const __m256i isKey = _mm256_cmpeq_epi32(src, k);
    const __m256i dst = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(src, dst, isKey));
  }
  KeyedGatherPlain(d + i, row, cols + i, n - i, key);
}

// The sixteen source pixels of a block: from one window of 16 pixels, or of 32 (a copy
// narrowing its source up to half), else gathered. Inactive lanes hold the first column.
VORN_AVX512 inline __m512i GatherBlock(const uint32_t* row, int rowWidth, __m512i idx, int first) {
  // Same pull-back as in the AVX2 version, for 16 pixels. Inactive lanes repeat the first column,
  // so they can neither push a block out of a window nor make the gather read outside the row.
  const int base16 = std::min(first, rowWidth - 16);
  const __m512i rel16 = _mm512_sub_epi32(idx, _mm512_set1_epi32(base16));
  if (base16 >= 0 && _mm512_test_epi32_mask(rel16, _mm512_set1_epi32(~15)) == 0)
    return _mm512_mask_permutexvar_epi32(_mm512_setzero_si512(), 0xFFFF, rel16, _mm512_loadu_si512(row + base16));
  // Columns 0, 2, ... 30 reach offset 30, too far for the first window but within this one. In the
  // two-register permutation, bit 4 of an offset picks the register and the low four bits the
  // lane.
  const int base32 = std::min(first, rowWidth - 32);
  const __m512i rel32 = _mm512_sub_epi32(idx, _mm512_set1_epi32(base32));
  if (base32 >= 0 && _mm512_test_epi32_mask(rel32, _mm512_set1_epi32(~31)) == 0)
    return _mm512_permutex2var_epi32(_mm512_loadu_si512(row + base32), rel32, _mm512_loadu_si512(row + base32 + 16));
  return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), 0xFFFF, idx, row, 4);
}

VORN_AVX512 void KeyedGather32Wide(uint32_t* d, const uint32_t* row, int rowWidth, const int* cols, int n,
                                   uint32_t key) {
  const __m512i k = _mm512_set1_epi32(static_cast<int>(key));
  for (int i = 0; i < n; i += 16) {
    // With n = 20 the second block has four active lanes, mask 0xF. The same mask guards the read
    // of cols and the store to d, so neither array is touched past n.
    const __mmask16 active = n - i >= 16 ? 0xFFFF : static_cast<__mmask16>((1u << (n - i)) - 1);
    const __m512i idx = _mm512_mask_loadu_epi32(_mm512_set1_epi32(cols[i]), active, cols + i);
    const __m512i src = GatherBlock(row, rowWidth, idx, cols[i]);
    _mm512_mask_storeu_epi32(d + i, _mm512_mask_cmpneq_epi32_mask(active, src, k), src);
  }
}

// --- coverage blending ---------------------------------------------------------------

// d + (s - d) * a / 255 rounded, in 16-bit lanes: every term stays below 2^16.
__attribute__((target("avx2"))) inline __m256i Blend16(__m256i d, __m256i s, __m256i a) {
  const __m256i t = _mm256_add_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(d, _mm256_sub_epi16(_mm256_set1_epi16(255), a)), _mm256_mullo_epi16(s, a)),
      _mm256_set1_epi16(128));
  // Sums reach 65025 + 128 + 254 = 65407, which fits 16 bits only as unsigned. The shifts must
  // therefore be logical; arithmetic ones would treat sums above 32767 as negative.
  return _mm256_srli_epi16(_mm256_add_epi16(t, _mm256_srli_epi16(t, 8)), 8);
}

// Eight pixels at a time; blocks without coverage (most of a line of text) are skipped.
__attribute__((target("avx2"))) void BlendAvx(uint32_t* d, const uint8_t* coverage, int n, uint32_t colour) {
  const __m256i zero = _mm256_setzero_si256();
  // Widens the colour to 16-bit lanes in the order blue, green, red, 0, the layout the unpacked
  // destination pixels have below.
  const __m256i s = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(colour & 0xFFFFFF)), zero);
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  int i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t block;
    std::memcpy(&block, coverage + i, sizeof block);
    // Skipping leaves the eight pixels exactly as they are, as BlendPlain does for coverage 0.
    if (block == 0) continue;
    const __m256i a32 = _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + i)));
    // Copies each coverage value into both halves of its 32-bit lane; the unpacking below doubles
    // that again, so all four channels of a pixel are weighted alike.
    const __m256i a16 = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));
    const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    // Unpacking works within each 128-bit half: lo receives pixels 0, 1, 4, 5 and hi 2, 3, 6, 7.
    // packus also works by halves and so restores the original order.
    const __m256i lo = Blend16(_mm256_unpacklo_epi8(p, zero), s, _mm256_unpacklo_epi32(a16, a16));
    const __m256i hi = Blend16(_mm256_unpackhi_epi8(p, zero), s, _mm256_unpackhi_epi32(a16, a16));
    const __m256i blended = _mm256_and_si256(_mm256_packus_epi16(lo, hi), rgb);
    // Pixels without coverage in a mixed block take the original p, since the mask above would
    // otherwise have cleared their top byte.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                        _mm256_blendv_epi8(blended, p, _mm256_cmpeq_epi32(a32, zero)));
  }
  BlendPlain(d + i, coverage + i, n - i, colour);
}

// --- rows and rectangles, one function per path so that the row loop is inlined ------

template <typename Pixel>
void KeyedRectPlain(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, Pixel key) {
  // Pitches are added as signed byte counts, so a negative one walks the rows upwards.
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowPlain(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}
template <typename Pixel>
void KeyedRectSse(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, Pixel key) {
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowSse(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}
// Carries the same target as KeyedRowAvx because the compiler will not inline a function into a
// caller that lacks its instruction set.
template <typename Pixel>
__attribute__((target("avx2"))) void KeyedRectAvx(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch,
                                                  int n, int height, Pixel key) {
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowAvx(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}
template <typename Pixel>
VORN_AVX512 void KeyedRectWide(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height,
                               Pixel key) {
  for (int y = 0; y < height; ++y, dst += dstPitch, src += srcPitch)
    KeyedRowWide(reinterpret_cast<Pixel*>(dst), reinterpret_cast<const Pixel*>(src), n, key);
}

template <typename Pixel>
void KeyedRect(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, Pixel key) {
  // The path is looked up once per rectangle, not per row. There is no default, so a new Path
  // enumerator needs its own case here or the copy draws nothing.
  switch (Current()) {
    case Path::Plain: KeyedRectPlain(dst, dstPitch, src, srcPitch, n, height, key); break;
    case Path::Sse2: KeyedRectSse(dst, dstPitch, src, srcPitch, n, height, key); break;
    case Path::Avx2: KeyedRectAvx(dst, dstPitch, src, srcPitch, n, height, key); break;
    case Path::Avx512: KeyedRectWide(dst, dstPitch, src, srcPitch, n, height, key); break;
  }
}

}  // namespace

Path UsePath(Path widest) { return Choice().Use(widest); }

void Fill32(uint8_t* rows, int pitch, int width, int height, uint32_t value) {
  // y is widened before the multiplication: where long has 64 bits, row 40000 at a pitch of 65536
  // gives 2621440000, which would overflow an int.
  for (int y = 0; y < height; ++y) FillRow32(reinterpret_cast<uint32_t*>(rows + static_cast<long>(y) * pitch), width, value);
}

void Fill16(uint8_t* rows, int pitch, int width, int height, uint16_t value) {
  // Two pixels per 32-bit word, the odd one at either end written alone.
  const uint32_t pair = static_cast<uint32_t>(value) << 16 | value;
  for (int y = 0; y < height; ++y) {
    uint16_t* d = reinterpret_cast<uint16_t*>(rows + static_cast<long>(y) * pitch);
    if (Current() == Path::Plain) {
      FillRowPlain(d, width, value);
      continue;
    }
    int n = width;
    // A row starting halfway into a 32-bit word gets one pixel first, so that the pairs are
    // written at 4-byte aligned addresses. The test of n keeps an empty row from being written.
    if (n > 0 && (reinterpret_cast<uintptr_t>(d) & 2) != 0) {
      *d++ = value;
      --n;
    }
    // With width 8 and a start halfway into a word, one pixel is already written and n is 7: three
    // words cover six pixels, and the line below writes d[6].
    FillRow32(reinterpret_cast<uint32_t*>(d), n / 2, pair);
    if (n & 1) d[n - 1] = value;
  }
}

// A single row is a rectangle of height 1. The pitches can be 0 because no second row is reached.
void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t key) {
  KeyedRect<uint32_t>(reinterpret_cast<uint8_t*>(dst), 0, reinterpret_cast<const uint8_t*>(src), 0, n, 1, key);
}

void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint16_t key) {
  KeyedRect<uint16_t>(reinterpret_cast<uint8_t*>(dst), 0, reinterpret_cast<const uint8_t*>(src), 0, n, 1, key);
}

void KeyedRect32(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint32_t key) {
  KeyedRect<uint32_t>(dst, dstPitch, src, srcPitch, n, height, key);
}

void KeyedRect16(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint16_t key) {
  KeyedRect<uint16_t>(dst, dstPitch, src, srcPitch, n, height, key);
}

// rowWidth must be the true number of readable pixels in row, since the vector versions load whole
// windows up to that limit. Sse2 shares the plain loop.
void KeyedGather32(uint32_t* dst, const uint32_t* row, int rowWidth, const int* columns, int n, uint32_t key) {
  switch (Current()) {
    case Path::Avx512: KeyedGather32Wide(dst, row, rowWidth, columns, n, key); break;
    case Path::Avx2: KeyedGather32Avx(dst, row, rowWidth, columns, n, key); break;
    default: KeyedGatherPlain(dst, row, columns, n, key); break;
  }
}

// One loop serves every path, since the gather instructions load 32-bit or 64-bit elements, not
// 16-bit ones. It reads single pixels only and needs no rowWidth.
void KeyedGather16(uint16_t* dst, const uint16_t* row, int /*rowWidth*/, const int* columns, int n, uint16_t key) {
  KeyedGatherPlain(dst, row, columns, n, key);
}

void BlendCoverage16(uint16_t* dst, const uint8_t* coverage, int n, uint32_t colour) {
  const uint32_t r = (colour >> 16) & 0xFF, g = (colour >> 8) & 0xFF, b = colour & 0xFF;
  // Packs 8-bit channels as 5-6-5 by dropping low bits. Full coverage stores this directly, the
  // same value the blend below would give for a = 255, without its divisions.
  const uint16_t solid = static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  for (int i = 0; i < n; ++i) {
    const uint32_t a = coverage[i];
    uint16_t& p = dst[i];
    if (a == 0) continue;
    if (a == 255) {
      p = solid;
      continue;
    }
    // Channels are expanded to 0..255 before mixing, so that 31 or 63 becomes a full 255. A red of
    // 16 becomes 131; mixed with 255 at a = 128 it gives 193, stored as 193 >> 3 = 24.
    const uint32_t pr = (p >> 11) * 255 / 31, pg = ((p >> 5) & 63) * 255 / 63, pb = (p & 31) * 255 / 31;
    p = static_cast<uint16_t>((Mix(pr, r, a) >> 3) << 11 | (Mix(pg, g, a) >> 2) << 5 | (Mix(pb, b, a) >> 3));
  }
}

// Only two versions exist: Avx512 also runs the AVX2 loop, and Sse2 the plain one.
void BlendCoverage32(uint32_t* dst, const uint8_t* coverage, int n, uint32_t colour) {
  if (HasAvx2())
    BlendAvx(dst, coverage, n, colour);
  else
    BlendPlain(dst, coverage, n, colour);
}

}  // namespace Vorn2DEngine::platform::pixels
