// The renderer's pixel loops against a plain loop, on every instruction-set path, for
// every length around the vector widths and every alignment of the rows, and coverage
// blends against values worked out by hand.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/PixelOps.h"
#include "support/SimdPathName.h"

using namespace Vorn2DEngine::platform;

namespace {

template <typename Pixel>
std::vector<Pixel> Random(size_t n, std::mt19937& rng, Pixel key) {
  std::vector<Pixel> v(n);
  for (Pixel& p : v) p = rng() % 3 == 0 ? key : static_cast<Pixel>(rng());
  return v;
}

class PixelOps : public ::testing::TestWithParam<pixels::Path> {
 protected:
  void SetUp() override {
    if (pixels::UsePath(GetParam()) != GetParam()) GTEST_SKIP() << "this processor has no such path";
  }
  void TearDown() override { pixels::UsePath(pixels::Path::Avx512); }
};

}  // namespace

TEST_P(PixelOps, KeyedCopiesSkipExactlyTheKeyPixels) {
  std::mt19937 rng(7);
  for (int n = 0; n <= 70; ++n)
    for (int offset = 0; offset < 3; ++offset) {
      const uint32_t key32 = 0x00FF00FF;
      auto src32 = Random<uint32_t>(n + 3, rng, key32), dst32 = Random<uint32_t>(n + 3, rng, 0u);
      auto expect32 = dst32;
      for (int i = 0; i < n; ++i)
        if (src32[i + offset] != key32) expect32[i + offset] = src32[i + offset];
      pixels::KeyedRow32(dst32.data() + offset, src32.data() + offset, n, key32);
      ASSERT_EQ(dst32, expect32) << n << " " << offset;

      const uint16_t key16 = 0x00FF;
      auto src16 = Random<uint16_t>(n + 3, rng, key16), dst16 = Random<uint16_t>(n + 3, rng, uint16_t{0});
      auto expect16 = dst16;
      for (int i = 0; i < n; ++i)
        if (src16[i + offset] != key16) expect16[i + offset] = src16[i + offset];
      pixels::KeyedRow16(dst16.data() + offset, src16.data() + offset, n, key16);
      ASSERT_EQ(dst16, expect16) << n << " " << offset;

      std::vector<int> columns(n);
      for (int& c : columns) c = static_cast<int>(rng() % (n + 3));
      auto gathered = dst32;
      auto expectGather = dst32;
      for (int i = 0; i < n; ++i)
        if (src32[columns[i]] != key32) expectGather[i] = src32[columns[i]];
      pixels::KeyedGather32(gathered.data(), src32.data(), n + 3, columns.data(), n, key32);
      ASSERT_EQ(gathered, expectGather) << n;
    }
}

TEST_P(PixelOps, FillsWriteExactlyTheirRectangle) {
  for (int width = 0; width <= 40; ++width)
    for (int left = 0; left < 3; ++left) {
      std::vector<uint32_t> rows32(3 * 48, 1);
      pixels::Fill32(reinterpret_cast<uint8_t*>(rows32.data() + 48 + left), 48 * 4, width, 1, 0xABCDEF);
      std::vector<uint16_t> rows16(3 * 48, 1);
      pixels::Fill16(reinterpret_cast<uint8_t*>(rows16.data() + 48 + left), 48 * 2, width, 1, 0xBEEF);
      for (int i = 0; i < 3 * 48; ++i) {
        const bool inside = i >= 48 + left && i < 48 + left + width;
        ASSERT_EQ(rows32[i], inside ? 0xABCDEFu : 1u) << width << " " << left << " " << i;
        ASSERT_EQ(rows16[i], inside ? 0xBEEF : 1) << width << " " << left << " " << i;
      }
    }
}

// Coverage blends each channel d + (s - d) * a / 255, rounded, worked out by hand here;
// 16-bit pixels are widened to 8 bits a channel and narrowed again. Each value stands
// in a run of 19 pixels, so that every path blends it in blocks and in its tail.
TEST_P(PixelOps, CoverageBlendsGiveTheRoundedMixOfEachChannel) {
  const struct {
    uint8_t coverage;
    uint32_t colour;  // 0x00RRGGBB
    uint32_t before32, after32;
    uint16_t before16, after16;
  } cases[] = {
      {0, 0xFF8040, 0xAB123456, 0xAB123456, 0x1234, 0x1234},  // nothing: the pixel stays, whole
      {255, 0xFF8040, 0x00123456, 0xFF8040, 0x1234, 0xFC08},  // full: the colour's own pixel
      {255, 0xFF8040, 0xAB123456, 0xFF8040, 0x1234, 0xFC08},  // ... with a zero fourth byte
      {128, 0xFF8040, 0x000000, 0x804020, 0x0000, 0x8204},    // half over black
      {128, 0x000000, 0xFFFFFF, 0x7F7F7F, 0xFFFF, 0x7BEF},    // half of black over white
      {1, 0xFFFFFF, 0x000000, 0x010101, 0x0000, 0x0000},      // the least coverage
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "coverage " << int{c.coverage} << " colour " << std::hex << c.colour);
    const std::vector<uint8_t> coverage(19, c.coverage);
    std::vector<uint32_t> d32(19, c.before32);
    pixels::BlendCoverage32(d32.data(), coverage.data(), 19, c.colour);
    EXPECT_EQ(d32, std::vector<uint32_t>(19, c.after32));
    std::vector<uint16_t> d16(19, c.before16);
    pixels::BlendCoverage16(d16.data(), coverage.data(), 19, c.colour);
    EXPECT_EQ(d16, std::vector<uint16_t>(19, c.after16));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryPath, PixelOps,
                         ::testing::Values(pixels::Path::Plain, pixels::Path::Sse2, pixels::Path::Avx2,
                                           pixels::Path::Avx512),
                         [](const auto& info) { return vorn_test::TestNameOf(info.param); });
