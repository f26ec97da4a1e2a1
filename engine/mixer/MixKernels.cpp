#include "MixKernels.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cstring>

// GCC 12's AVX-512 intrinsics start from an undefined vector that its own analysis then
// reports as maybe uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace Vorn2DEngine::platform::mixing {
namespace {

internal::SimdChoice& Choice() {
  static internal::SimdChoice choice;
  return choice;
}
Path Current() { return Choice().Current(); }

inline int32_t Load16(const uint8_t* p) {
  int16_t v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

// --- the plain loops: the reference of every other path ----------------------------

template <int Channels>
void AddFramesPlain(int32_t* m, const uint8_t* p, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  for (size_t k = 0; k < run; ++k) {
    const int32_t left = Load16(p + k * kFrameBytes);
    m[2 * k] += left;
    m[2 * k + 1] += Channels == 2 ? Load16(p + k * kFrameBytes + 2) : left;
  }
}

template <int Channels>
void AddInterpolatedPlain(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  for (size_t k = 0; k < run; ++k, pos += step, m += 2) {
    const uint8_t* p = base + (pos >> 32) * kFrameBytes;
    const uint8_t* q = p + kFrameBytes;
    const int32_t w = static_cast<int32_t>(static_cast<uint32_t>(pos) >> (32 - kWeightBits));
    const int32_t left = Lerp(Load16(p), Load16(q), w);
    m[0] += left;
    m[1] += Channels == 2 ? Lerp(Load16(p + 2), Load16(q + 2), w) : left;
  }
}

void SaturatePlain(int16_t* out, const int32_t* mix, size_t n) {
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
}

// --- SSE2: four frames at a time -----------------------------------------------------

template <int Channels>
void AddFramesSse(int32_t* m, const uint8_t* p, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  size_t k = 0;
  for (; k + 4 <= run; k += 4) {
    // Four frames widened to 32 bits (a mono sample going to both sides).
    __m128i x = Channels == 2 ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kFrameBytes))
                              : _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k * kFrameBytes));
    if (Channels == 1) x = _mm_unpacklo_epi16(x, x);
    __m128i* out = reinterpret_cast<__m128i*>(m + 2 * k);
    _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16)));
    _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), _mm_srai_epi32(_mm_unpackhi_epi16(x, x), 16)));
  }
  AddFramesPlain<Channels>(m + 2 * k, p + k * kFrameBytes, run - k);
}

// The source samples of interpolated frames, laid out for multiplying by weight pairs
// (1 - w, w) and summing pairwise in 32 bits.
// Stereo: the frame and the next, L0 R0 L1 R1, as L0 L1 R0 R1.
inline __m128i PairOf(const uint8_t* frame) {
  return _mm_shufflelo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(frame)), _MM_SHUFFLE(3, 1, 2, 0));
}
// Mono: the sample and the next, s0 s1.
inline __m128i MonoPairOf(const uint8_t* frame) {
  int32_t both;
  std::memcpy(&both, frame, sizeof both);
  return _mm_cvtsi32_si128(both);
}

// Four output frames: their weights from the low halves of the four positions.
template <int Channels>
inline void AddFourInterpolated(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, __m128i low) {
  constexpr size_t kFrameBytes = Channels * 2;
  const uint64_t pos1 = pos + step, pos2 = pos + 2 * step, pos3 = pos1 + 2 * step;
  const __m128i w = _mm_srli_epi32(low, 32 - kWeightBits);
  const __m128i weights = _mm_or_si128(_mm_slli_epi32(w, 16), _mm_sub_epi32(_mm_set1_epi32(kWeightOne), w));
  __m128i sumAB, sumCD;
  if (Channels == 2) {
    const __m128i ab =
        _mm_unpacklo_epi64(PairOf(base + (pos >> 32) * kFrameBytes), PairOf(base + (pos1 >> 32) * kFrameBytes));
    const __m128i cd =
        _mm_unpacklo_epi64(PairOf(base + (pos2 >> 32) * kFrameBytes), PairOf(base + (pos3 >> 32) * kFrameBytes));
    sumAB = _mm_srai_epi32(_mm_madd_epi16(ab, _mm_unpacklo_epi32(weights, weights)), kWeightBits);
    sumCD = _mm_srai_epi32(_mm_madd_epi16(cd, _mm_unpackhi_epi32(weights, weights)), kWeightBits);
  } else {
    // One pair of samples per frame; each result then goes to both sides.
    const __m128i pairs = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(MonoPairOf(base + (pos >> 32) * kFrameBytes), MonoPairOf(base + (pos1 >> 32) * kFrameBytes)),
        _mm_unpacklo_epi32(MonoPairOf(base + (pos2 >> 32) * kFrameBytes), MonoPairOf(base + (pos3 >> 32) * kFrameBytes)));
    const __m128i sum = _mm_srai_epi32(_mm_madd_epi16(pairs, weights), kWeightBits);
    sumAB = _mm_unpacklo_epi32(sum, sum);
    sumCD = _mm_unpackhi_epi32(sum, sum);
  }
  __m128i* out = reinterpret_cast<__m128i*>(m);
  _mm_storeu_si128(out, _mm_add_epi32(_mm_loadu_si128(out), sumAB));
  _mm_storeu_si128(out + 1, _mm_add_epi32(_mm_loadu_si128(out + 1), sumCD));
}

template <int Channels>
void AddInterpolatedSse(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, size_t run) {
  // The low halves of the four positions step by the low half of 4 * step.
  __m128i low = _mm_setr_epi32(static_cast<int32_t>(pos), static_cast<int32_t>(pos + step),
                               static_cast<int32_t>(pos + 2 * step), static_cast<int32_t>(pos + 3 * step));
  const __m128i lowStep = _mm_set1_epi32(static_cast<int32_t>(4 * step));
  size_t k = 0;
  for (; k + 4 <= run; k += 4, pos += 4 * step, m += 8, low = _mm_add_epi32(low, lowStep))
    AddFourInterpolated<Channels>(m, base, pos, step, low);
  AddInterpolatedPlain<Channels>(m, base, pos, step, run - k);
}

void SaturateSse(int16_t* out, const int32_t* mix, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_packs_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i)),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(mix + i + 4))));
  SaturatePlain(out + i, mix + i, n - i);
}

// --- AVX2: eight frames at a time ------------------------------------------------------

#define VORN_AVX2 __attribute__((target("avx2")))

template <int Channels>
VORN_AVX2 void AddFramesAvx(int32_t* m, const uint8_t* p, size_t run) {
  constexpr size_t kFrameBytes = Channels * 2;
  size_t k = 0;
  for (; k + 8 <= run; k += 8) {
    __m256i first, second;  // frames k..k+3 and k+4..k+7 as 32-bit left and right
    if (Channels == 2) {
      first = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kFrameBytes)));
      second = _mm256_cvtepi16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kFrameBytes + 16)));
    } else {
      const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k * kFrameBytes));
      first = _mm256_cvtepi16_epi32(_mm_unpacklo_epi16(s, s));
      second = _mm256_cvtepi16_epi32(_mm_unpackhi_epi16(s, s));
    }
    __m256i* out = reinterpret_cast<__m256i*>(m + 2 * k);
    _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), first));
    _mm256_storeu_si256(out + 1, _mm256_add_epi32(_mm256_loadu_si256(out + 1), second));
  }
  AddFramesPlain<Channels>(m + 2 * k, p + k * kFrameBytes, run - k);
}

// The eight positions of a block as whole frames and fractions in 32-bit lanes, moved on
// by eight steps with the carry out of the fractions.
struct Positions {
  __m256i whole, fraction;
  __m256i stepWhole, stepFraction, stepFractionFlipped;  // eight steps

  VORN_AVX2 Positions(uint64_t pos, uint64_t step) {
    alignas(32) uint32_t w[8], f[8];
    for (int k = 0; k < 8; ++k) {
      w[k] = static_cast<uint32_t>((pos + k * step) >> 32);
      f[k] = static_cast<uint32_t>(pos + k * step);
    }
    whole = _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
    fraction = _mm256_load_si256(reinterpret_cast<const __m256i*>(f));
    stepWhole = _mm256_set1_epi32(static_cast<int>((8 * step) >> 32));
    stepFraction = _mm256_set1_epi32(static_cast<int>(static_cast<uint32_t>(8 * step)));
    stepFractionFlipped = _mm256_xor_si256(stepFraction, _mm256_set1_epi32(INT32_MIN));
  }
  VORN_AVX2 void Next() {
    fraction = _mm256_add_epi32(fraction, stepFraction);
    // The sum wrapped (a carry) where it came out below what was added, compared unsigned.
    const __m256i carry = _mm256_cmpgt_epi32(stepFractionFlipped, _mm256_xor_si256(fraction, _mm256_set1_epi32(INT32_MIN)));
    whole = _mm256_sub_epi32(_mm256_add_epi32(whole, stepWhole), carry);
  }
};

// Frame offsets (relative to `from`) and weight pairs (1 - w, w) of the eight frames.
VORN_AVX2 inline void OffsetsAndWeights(const Positions& p, uint32_t from, __m256i* offsets, __m256i* weights) {
  *offsets = _mm256_sub_epi32(p.whole, _mm256_set1_epi32(static_cast<int>(from)));
  const __m256i w = _mm256_srli_epi32(p.fraction, 32 - kWeightBits);
  *weights = _mm256_or_si256(_mm256_slli_epi32(w, 16), _mm256_sub_epi32(_mm256_set1_epi32(kWeightOne), w));
}

// The 32-bit lanes of a 16-lane window (two vectors) at the offsets 0..15.
VORN_AVX2 inline __m256i Pick(__m256i low, __m256i high, __m256i offsets) {
  return _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, offsets), _mm256_permutevar8x32_epi32(high, offsets),
                            _mm256_cmpgt_epi32(offsets, _mm256_set1_epi32(7)));
}

// Adds results of frames 0 1 | 4 5 and 2 3 | 6 7 (left and right each) in order.
VORN_AVX2 inline void AddEight(int32_t* m, __m256i firstHalves, __m256i secondHalves) {
  __m256i* out = reinterpret_cast<__m256i*>(m);
  _mm256_storeu_si256(out, _mm256_add_epi32(_mm256_loadu_si256(out), _mm256_permute2x128_si256(firstHalves, secondHalves, 0x20)));
  _mm256_storeu_si256(out + 1,
                      _mm256_add_epi32(_mm256_loadu_si256(out + 1), _mm256_permute2x128_si256(firstHalves, secondHalves, 0x31)));
}

// Eight output frames whose source frames lie within 16 frames from `from` (a step of up
// to two frames): the frames are taken from that window by permutation, not loaded one
// by one.
template <int Channels>
VORN_AVX2 inline void AddEightInterpolated(int32_t* m, const uint8_t* base, uint32_t from, uint32_t span,
                                           const Positions& p) {
  __m256i offsets, weights;
  OffsetsAndWeights(p, from, &offsets, &weights);
  const uint8_t* window = base + static_cast<size_t>(from) * Channels * 2;
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window));
  if (Channels == 2) {
    // Each lane one frame, left and right: the frames at the offsets and the ones after,
    // from eight frames and the eight after the first where the offsets stay below 8.
    __m256i a, b;
    if (span < 8) {
      a = _mm256_permutevar8x32_epi32(low, offsets);
      b = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 4)), offsets);
    } else {
      const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 32));
      a = Pick(low, high, offsets);
      b = Pick(low, high, _mm256_add_epi32(offsets, _mm256_set1_epi32(1)));
    }
    const __m256i sums01 = _mm256_madd_epi16(_mm256_unpacklo_epi16(a, b), _mm256_unpacklo_epi32(weights, weights));
    const __m256i sums23 = _mm256_madd_epi16(_mm256_unpackhi_epi16(a, b), _mm256_unpackhi_epi32(weights, weights));
    AddEight(m, _mm256_srai_epi32(sums01, kWeightBits), _mm256_srai_epi32(sums23, kWeightBits));
  } else {
    // Pairs of samples (s, next): lane j of `low` holds samples 2j, 2j + 1, of `shifted`
    // 2j + 1, 2j + 2.
    const __m256i shifted = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(window + 2));
    const __m256i half = _mm256_srli_epi32(offsets, 1);
    const __m256i odd = _mm256_srai_epi32(_mm256_slli_epi32(offsets, 31), 31);
    const __m256i pairs = _mm256_blendv_epi8(_mm256_permutevar8x32_epi32(low, half),
                                             _mm256_permutevar8x32_epi32(shifted, half), odd);
    const __m256i sums = _mm256_srai_epi32(_mm256_madd_epi16(pairs, weights), kWeightBits);
    AddEight(m, _mm256_unpacklo_epi32(sums, sums), _mm256_unpackhi_epi32(sums, sums));
  }
}

template <int Channels>
VORN_AVX2 void AddInterpolatedAvx(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, size_t run,
                                  size_t readable) {
  // The window's end: 16 frames, or 17 samples of mono.
  constexpr uint64_t kWindow = Channels == 2 ? 16 : 17;
  Positions p(pos, step);
  size_t k = 0;
  for (; k + 8 <= run; k += 8, pos += 8 * step, m += 16, p.Next()) {
    const uint64_t from = pos >> 32, span = ((pos + 7 * step) >> 32) - from;
    if (span <= 14 && from + kWindow <= readable)
      AddEightInterpolated<Channels>(m, base, static_cast<uint32_t>(from), static_cast<uint32_t>(span), p);
    else
      AddInterpolatedPlain<Channels>(m, base, pos, step, 8);
  }
  AddInterpolatedPlain<Channels>(m, base, pos, step, run - k);
}

VORN_AVX2 void SaturateAvx(int16_t* out, const int32_t* mix, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    const __m256i packed = _mm256_packs_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(mix + i)),
                                              _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mix + i + 8)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), _mm256_permute4x64_epi64(packed, 0xD8));
  }
  SaturatePlain(out + i, mix + i, n - i);
}


// --- AVX-512: sixteen frames at a time ---------------------------------------------------

#define VORN_AVX512 __attribute__((target("avx512f,avx512bw")))

// As Positions, sixteen lanes.
struct WidePositions {
  __m512i whole, fraction, stepWhole, stepFraction;  // sixteen steps

  VORN_AVX512 WidePositions(uint64_t pos, uint64_t step) {
    alignas(64) uint32_t w[16], f[16];
    for (int k = 0; k < 16; ++k) {
      w[k] = static_cast<uint32_t>((pos + k * step) >> 32);
      f[k] = static_cast<uint32_t>(pos + k * step);
    }
    whole = _mm512_load_si512(w);
    fraction = _mm512_load_si512(f);
    stepWhole = _mm512_set1_epi32(static_cast<int>((16 * step) >> 32));
    stepFraction = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(16 * step)));
  }
  VORN_AVX512 void Next() {
    fraction = _mm512_add_epi32(fraction, stepFraction);
    const __mmask16 carry = _mm512_cmplt_epu32_mask(fraction, stepFraction);
    whole = _mm512_mask_add_epi32(_mm512_add_epi32(whole, stepWhole), carry,
                                  _mm512_add_epi32(whole, stepWhole), _mm512_set1_epi32(1));
  }
};

// Adds results of frame pairs 0 1 | 4 5 | 8 9 | 12 13 and 2 3 | 6 7 | 10 11 | 14 15 in order.
VORN_AVX512 inline void AddSixteen(int32_t* m, __m512i firstPairs, __m512i secondPairs) {
  const __m512i order0 = _mm512_setr_epi64(0, 1, 8, 9, 2, 3, 10, 11), order1 = _mm512_setr_epi64(4, 5, 12, 13, 6, 7, 14, 15);
  _mm512_storeu_si512(m, _mm512_add_epi32(_mm512_loadu_si512(m), _mm512_permutex2var_epi64(firstPairs, order0, secondPairs)));
  _mm512_storeu_si512(m + 16,
                      _mm512_add_epi32(_mm512_loadu_si512(m + 16), _mm512_permutex2var_epi64(firstPairs, order1, secondPairs)));
}

// Sixteen output frames whose source frames lie within 32 frames (stereo) or 33 samples
// (mono) from `from`, taken from that window by permutation.
template <int Channels>
VORN_AVX512 inline void AddSixteenInterpolated(int32_t* m, const uint8_t* base, uint32_t from, const WidePositions& p) {
  const __m512i offsets = _mm512_sub_epi32(p.whole, _mm512_set1_epi32(static_cast<int>(from)));
  const __m512i w = _mm512_srli_epi32(p.fraction, 32 - kWeightBits);
  const __m512i weights = _mm512_or_si512(_mm512_slli_epi32(w, 16), _mm512_sub_epi32(_mm512_set1_epi32(kWeightOne), w));
  const uint8_t* window = base + static_cast<size_t>(from) * Channels * 2;
  const __m512i low = _mm512_loadu_si512(window);
  if (Channels == 2) {
    const __m512i high = _mm512_loadu_si512(window + 64);
    const __m512i a = _mm512_permutex2var_epi32(low, offsets, high);
    const __m512i b = _mm512_permutex2var_epi32(low, _mm512_add_epi32(offsets, _mm512_set1_epi32(1)), high);
    const __m512i sums01 = _mm512_madd_epi16(_mm512_unpacklo_epi16(a, b), _mm512_unpacklo_epi32(weights, weights));
    const __m512i sums23 = _mm512_madd_epi16(_mm512_unpackhi_epi16(a, b), _mm512_unpackhi_epi32(weights, weights));
    AddSixteen(m, _mm512_srai_epi32(sums01, kWeightBits), _mm512_srai_epi32(sums23, kWeightBits));
  } else {
    // Pairs of samples (s, next) from the window and the window one sample on.
    const __m512i shifted = _mm512_loadu_si512(window + 2);
    const __m512i half = _mm512_srli_epi32(offsets, 1);
    const __mmask16 odd = _mm512_test_epi32_mask(offsets, _mm512_set1_epi32(1));
    const __m512i pairs = _mm512_mask_blend_epi32(odd, _mm512_permutexvar_epi32(half, low),
                                                  _mm512_permutexvar_epi32(half, shifted));
    const __m512i sums = _mm512_srai_epi32(_mm512_madd_epi16(pairs, weights), kWeightBits);
    AddSixteen(m, _mm512_unpacklo_epi32(sums, sums), _mm512_unpackhi_epi32(sums, sums));
  }
}

template <int Channels>
VORN_AVX512 void AddInterpolatedWide(int32_t* m, const uint8_t* base, uint64_t pos, uint64_t step, size_t run,
                                     size_t readable) {
  constexpr uint64_t kWindow = Channels == 2 ? 32 : 33;
  WidePositions p(pos, step);
  size_t k = 0;
  for (; k + 16 <= run; k += 16, pos += 16 * step, m += 32, p.Next()) {
    const uint64_t from = pos >> 32;
    if (((pos + 15 * step) >> 32) - from <= 30 && from + kWindow <= readable)
      AddSixteenInterpolated<Channels>(m, base, static_cast<uint32_t>(from), p);
    else
      AddInterpolatedPlain<Channels>(m, base, pos, step, 16);
  }
  AddInterpolatedAvx<Channels>(m, base, pos, step, run - k, readable);
}

}  // namespace

Path UsePath(Path widest) { return Choice().Use(widest); }

template <int Channels>
void AddFrames(int32_t* mix, const uint8_t* frames, size_t run) {
  switch (Current()) {
    case Path::Plain: AddFramesPlain<Channels>(mix, frames, run); break;
    case Path::Sse2: AddFramesSse<Channels>(mix, frames, run); break;
    default: AddFramesAvx<Channels>(mix, frames, run); break;  // bound by memory: wider gives nothing
  }
}

template <int Channels>
void AddInterpolated(int32_t* mix, const uint8_t* base, uint64_t pos, uint64_t step, size_t run, size_t readable) {
  switch (Current()) {
    case Path::Plain: AddInterpolatedPlain<Channels>(mix, base, pos, step, run); break;
    case Path::Sse2: AddInterpolatedSse<Channels>(mix, base, pos, step, run); break;
    case Path::Avx2: AddInterpolatedAvx<Channels>(mix, base, pos, step, run, readable); break;
    case Path::Avx512: AddInterpolatedWide<Channels>(mix, base, pos, step, run, readable); break;
  }
}

void Saturate(int16_t* out, const int32_t* mix, size_t n) {
  switch (Current()) {
    case Path::Plain: SaturatePlain(out, mix, n); break;
    case Path::Sse2: SaturateSse(out, mix, n); break;
    default: SaturateAvx(out, mix, n); break;
  }
}

void Prefetch(const uint8_t* from, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 64) _mm_prefetch(reinterpret_cast<const char*>(from + i), _MM_HINT_T0);
}

template void AddFrames<1>(int32_t*, const uint8_t*, size_t);
template void AddFrames<2>(int32_t*, const uint8_t*, size_t);
template void AddInterpolated<1>(int32_t*, const uint8_t*, uint64_t, uint64_t, size_t, size_t);
template void AddInterpolated<2>(int32_t*, const uint8_t*, uint64_t, uint64_t, size_t, size_t);

}  // namespace Vorn2DEngine::platform::mixing
