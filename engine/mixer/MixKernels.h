#pragma once
// The mixer's inner loops: adding a voice's frames into the 32-bit mix as they are or
// interpolated to the output rate, and saturating the mix to 16 bits. Each has a plain
// loop (the reference every other path must equal sample for sample) and SSE2 and AVX2
// paths, with an AVX-512 interpolation, the widest the processor has chosen at run time.
#include <cstddef>
#include <cstdint>

#include "../common/SimdPath.h"

namespace Vorn2DEngine::platform::mixing {

using Path = internal::SimdPath;

// Uses the widest path up to `widest` that the processor has (the default: the widest
// there is); the plain loops for Path::Plain. Returns the path in use afterwards.
Path UsePath(Path widest);

constexpr int kWeightBits = 14;  // interpolation weights are w / 2^14
constexpr int32_t kWeightOne = 1 << kWeightBits;

// Linear interpolation between a and b at w / 2^14, as every path computes it.
inline int32_t Lerp(int32_t a, int32_t b, int32_t w) { return (a * (kWeightOne - w) + b * w) >> kWeightBits; }

// mix (interleaved stereo) += `run` frames of 16-bit samples at `frames`, a mono sample
// going to both sides.
template <int Channels>
void AddFrames(int32_t* mix, const uint8_t* frames, size_t run);

// mix += `run` output frames interpolated from the frames at `base`: output frame k lies
// at pos + k * step (32.32 fixed point, in frames from base) and takes the frame there and
// the next at the weight of the fraction's top 14 bits. Every frame read lies below
// `readable` frames from base.
template <int Channels>
void AddInterpolated(int32_t* mix, const uint8_t* base, uint64_t pos, uint64_t step, size_t run, size_t readable);

// Asks for the bytes to be brought into the cache: a voice's next block, fetched while the
// other voices are mixed (with dozens of voices, more streams than the processor's own
// prefetching follows).
void Prefetch(const uint8_t* from, size_t bytes);

// out[i] = mix[i] saturated to 16 bits, for n samples.
void Saturate(int16_t* out, const int32_t* mix, size_t n);

}  // namespace Vorn2DEngine::platform::mixing
