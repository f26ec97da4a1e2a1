#pragma once
// The software renderer's pixel loops: fills and colour-keyed row copies in 32-bit and
// 16-bit formats, with SSE2 and, where the processor has it, AVX2.
#include <cstdint>

namespace Vorn2DEngine::platform::pixels {

// Lets the loops use AVX2 where the processor has it (the default), or keeps them to
// SSE2 (tests of both paths). True when AVX2 is in use afterwards.
bool AllowAvx2(bool allowed);

void Fill32(uint8_t* rows, int pitch, int width, int height, uint32_t value);
void Fill16(uint8_t* rows, int pitch, int width, int height, uint16_t value);

// dst[i] = src[i] for every i < n with src[i] != key.
void KeyedRow32(uint32_t* dst, const uint32_t* src, int n, uint32_t key);
void KeyedRow16(uint16_t* dst, const uint16_t* src, int n, uint16_t key);

// KeyedRow over `height` rows, `dstPitch` and `srcPitch` bytes apart.
void KeyedRect32(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint32_t key);
void KeyedRect16(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int n, int height, uint16_t key);

// dst[i] = row[columns[i]] for every i < n whose source pixel is not the key.
void KeyedGather32(uint32_t* dst, const uint32_t* row, const int* columns, int n, uint32_t key);
void KeyedGather16(uint16_t* dst, const uint16_t* row, const int* columns, int n, uint16_t key);

}  // namespace Vorn2DEngine::platform::pixels
