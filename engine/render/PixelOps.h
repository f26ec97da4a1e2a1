#pragma once
// The software renderer's pixel loops: fills, colour-keyed row copies and coverage
// blending in 32-bit and 16-bit formats. Each has a plain loop (the reference every
// other path must equal exactly) and SSE2, AVX2 and AVX-512 paths, the widest the
// processor has chosen at run time.
#include <cstdint>

#include "../common/SimdPath.h"

namespace Vorn2DEngine::platform::pixels {

using Path = internal::SimdPath;

// Uses the widest path up to `widest` that the processor has (the default: the widest
// there is); the plain loops for Path::Plain. Returns the path in use afterwards.
Path UsePath(Path widest);

void Fill32(uint8_t* rows, int pitch, int width, int height, uint32_t value);
void Fill16(uint8_t* rows, int pitch, int width, int height, uint16_t value);

// dst[i] = src[i] for every i < n with src[i] != key.
void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t key);
void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint16_t key);

// KeyedRow over `height` rows, `dstPitch` and `srcPitch` bytes apart.
void KeyedRect32(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint32_t key);
void KeyedRect16(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint16_t key);

// dst[i] = row[columns[i]] for every i < n whose source pixel is not the key; the row
// holds `rowWidth` pixels and every column lies inside it.
void KeyedGather32(uint32_t* dst, const uint32_t* row, int rowWidth, const int* columns, int n, uint32_t key);
void KeyedGather16(uint16_t* dst, const uint16_t* row, int rowWidth, const int* columns, int n, uint16_t key);

// Blends the colour (0x00RRGGBB) over n pixels of 0x00RRGGBB at the coverage of each
// (0 leaves the pixel alone, 255 gives the colour): each channel d + (s - d) * a / 255,
// rounded; blended pixels have a zero fourth byte.
void BlendCoverage32(uint32_t* dst, const uint8_t* coverage, int n, uint32_t colour);
// The same over 16-bit 5/6/5 pixels, on the plain loop only: each pixel is widened to 8
// bits a channel, blended, and narrowed again; full coverage gives the colour's own
// pixel.
void BlendCoverage16(uint16_t* dst, const uint8_t* coverage, int n, uint32_t colour);

}  // namespace Vorn2DEngine::platform::pixels
