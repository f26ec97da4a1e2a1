// The engine's own bitmap reader (engine/platform/null) and the backends' PNG decoder
// (engine/platform/png): every depth and layout gives the picture it was written from,
// and every file of the bitmap fuzzer's seeds decodes as the build's own loader
// (SDL2_image for BMP in the SDL build) decodes it, or fails as it fails.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/Bitmaps.h"
#include "platform/ImageFiles.h"
#include "platform/null/BmpFile.h"
#include "platform/png/PngDecoder.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using platform::DecodedImage;
using vorn_test::BmpOptions;
using vorn_test::MakePicture;
using vorn_test::Picture;

namespace {

bool OwnDecode(const std::string& bytes, DecodedImage* image) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  if (platform::bmp_file::IsBitmap(data, bytes.size())) return platform::bmp_file::Decode(data, bytes.size(), image);
  std::FILE* file = fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb");
  if (!file) return false;
  const bool decoded = platform::png::IsPng(data, bytes.size()) && platform::png::Decode(file, image);
  std::fclose(file);
  return decoded;
}

// A bitmap file's fourth byte is no transparency: only its colours count.
uint32_t Visible(const DecodedImage& image, size_t i) {
  return image.bitmapFile ? image.pixels[i] & 0x00FFFFFFu : image.pixels[i];
}

// The pixels that differ between two decodings of one file (the size counts as all).
size_t Differences(const DecodedImage& a, const DecodedImage& b) {
  if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size()) return SIZE_MAX;
  size_t wrong = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) wrong += Visible(a, i) != Visible(b, i);
  return wrong;
}

std::string FirstDifference(const DecodedImage& a, const DecodedImage& b) {
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    if (Visible(a, i) == Visible(b, i)) continue;
    char text[80];
    std::snprintf(text, sizeof(text), ": first at pixel %zu, %08x against %08x", i, Visible(a, i), Visible(b, i));
    return text;
  }
  return "";
}

// Decodes the bytes with the own decoders and through the build's decoder: a file the
// own decoders read, the build's reads to the same pixels. (SDL2_image reads more than
// they do: header sizes it does not know, unknown compressions as plain rows.)
void ExpectAgreement(const std::string& bytes, const std::string& what, bool mustDecode = true) {
  ASSERT_TRUE(vorn_test::WriteFile("agree.img", bytes));
  DecodedImage own, build;
  const bool ownDecoded = OwnDecode(bytes, &own);
  const bool buildDecoded = platform::image_files::Decode("agree.img", &build);
  if (mustDecode) {
    EXPECT_TRUE(ownDecoded) << what;
  }
  if (ownDecoded) {
    EXPECT_TRUE(buildDecoded) << what;
  }
  if (ownDecoded && buildDecoded) {
    EXPECT_EQ(own.bitmapFile, build.bitmapFile) << what;
    EXPECT_EQ(Differences(own, build), 0u) << what << FirstDifference(own, build);
  }
}

Picture Quadrants(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) -> uint32_t {
    if (x == 1 && y == 1) return 0x00FF00FF;
    if (y < h / 2) return x < w / 2 ? 0x00102030 : 0x00405060;
    return x < w / 2 ? 0x00708090 : 0x00A0B0C0;
  });
}
Picture Gradient(int w, int h) {
  return MakePicture(w, h, [](int x, int y) -> uint32_t { return static_cast<uint32_t>(x << 16 | y << 8 | (x ^ y)); });
}
// Full and empty channels, which 5 and 6 bits hold exactly.
Picture Primaries(int w, int h) {
  return MakePicture(w, h, [](int x, int y) -> uint32_t {
    const uint32_t colours[] = {0x00FF0000, 0x00000000, 0x000000FF, 0x00FF00FF};
    return colours[(x + 2 * y) % 4];
  });
}
// Every 5-bit red and blue and 6-bit green once: how each depth widens its channels.
Picture ChannelSteps() {
  return MakePicture(64, 2, [](int x, int y) -> uint32_t {
    const uint32_t five = (x % 32) << 3, six = static_cast<uint32_t>(x) << 2;
    return y == 0 ? (five << 16 | six << 8 | five) : (five << 16 | five);
  });
}

std::string Le16(uint32_t v) { return {static_cast<char>(v), static_cast<char>(v >> 8)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// A bitmap file from its parts: an info header of `infoSize` bytes (12: OS/2's), the
// palette entries, and the pixel bytes.
std::string BitmapFile(uint32_t infoSize, int width, int height, int bpp, uint32_t compression,
                       const std::vector<uint32_t>& palette, const std::string& pixels) {
  const uint32_t entry = infoSize == 12 ? 3 : 4;
  const uint32_t offset = 14 + infoSize + entry * static_cast<uint32_t>(palette.size());
  std::string info;
  if (infoSize == 12) {
    info = Le32(12) + Le16(width) + Le16(height) + Le16(1) + Le16(bpp);
  } else {
    info = Le32(infoSize) + Le32(width) + Le32(height) + Le16(1) + Le16(bpp) + Le32(compression) +
           Le32(static_cast<uint32_t>(pixels.size())) + Le32(2835) + Le32(2835) +
           Le32(static_cast<uint32_t>(palette.size())) + Le32(0);
    info.resize(infoSize, '\0');
  }
  std::string s = "BM" + Le32(offset + static_cast<uint32_t>(pixels.size())) + Le32(0) + Le32(offset) + info;
  for (uint32_t c : palette) s += Le32(c).substr(0, entry);
  return s + pixels;
}

}  // namespace

TEST(ImageFiles, EveryDepthAndLayoutGivesItsPicture) {
  struct Case {
    const char* name;
    BmpOptions options;
    Picture picture;
  };
  const auto twoColours = MakePicture(13, 7, [](int x, int y) -> uint32_t { return (x + y) % 3 ? 0x00FFFFFF : 0x80; });
  const Case cases[] = {
      {"1 bit", {1}, twoColours},
      {"4 bits", {4}, Quadrants(9, 6)},
      {"8 bits", {8}, Quadrants(10, 5)},
      {"8 bits top-down", {8, true}, Quadrants(3, 7)},
      {"8 bits RLE", {8, false, true}, Quadrants(17, 9)},
      {"24 bits", {24}, Gradient(7, 5)},
      {"24 bits top-down", {24, true}, Gradient(6, 4)},
      {"32 bits", {32}, Gradient(5, 6)},
      {"32 bits top-down", {32, true}, Quadrants(8, 8)},
      {"32 bits with masks", {32, false, false, true}, Gradient(5, 4)},
      {"16 bits 5/6/5", {16, false, false, true}, Primaries(7, 3)},
  };
  for (const Case& c : cases) {
    const std::string bytes = vorn_test::BmpBytes(c.picture, c.options);
    DecodedImage image;
    ASSERT_TRUE(OwnDecode(bytes, &image)) << c.name;
    EXPECT_TRUE(image.bitmapFile) << c.name;
    ASSERT_EQ(image.width, c.picture.width) << c.name;
    ASSERT_EQ(image.height, c.picture.height) << c.name;
    size_t wrong = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) wrong += Visible(image, i) != c.picture.pixels[i];
    EXPECT_EQ(wrong, 0u) << c.name;
    ExpectAgreement(bytes, c.name);
  }
}

// The layouts the tests' writer does not make, built by hand: OS/2's header, 4-bit runs
// with every escape, 2 bits, 16 bits without masks (5/5/5), channels of each width.
TEST(ImageFiles, HandMadeLayoutsDecodeAsTheBuildsDecoder) {
  const std::vector<uint32_t> four = {0x00112233, 0x00445566, 0x00778899, 0x00AABBCC};
  // 4 x 3, bottom row first: a run; absolute pixels and a run; a move and a run; the
  // ends of the lines and of the bitmap.
  const std::string rle4 = std::string("\x04\x01\x00\x00", 4) + std::string("\x00\x03\x23\x10\x01\x30\x00\x00", 8) +
                           std::string("\x00\x02\x02\x00\x02\x12\x00\x00\x00\x01", 10);
  const std::string rle8 = std::string("\x02\x03\x00\x03\x01\x02\x00\x00", 8) + std::string("\x00\x02\x02\x01", 4) +
                           std::string("\x01\x01\x00\x01", 4);
  std::string rgb555;
  for (int i = 0; i < 32; ++i) rgb555 += Le16(static_cast<uint32_t>(i << 10 | (31 - i) << 5 | (i * 7 % 32)));
  std::string masked16 = Le32(0x0F00) + Le32(0x00F0) + Le32(0x000F);  // 4/4/4 after the 40-byte header
  std::string steps;
  for (int i = 0; i < 16; ++i) steps += Le16(static_cast<uint32_t>(i << 8 | i << 4 | (15 - i)));
  std::string withMasks = BitmapFile(40, 16, 1, 16, 3, {}, masked16 + steps);
  // The masks come before the pixels: the offset counts them.
  withMasks.replace(10, 4, Le32(14 + 40 + 12));
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"OS/2 header, 8 bits", BitmapFile(12, 2, 2, 8, 0, four, std::string("\x00\x01\x00\x00\x02\x03\x00\x00", 8))},
      {"OS/2 header, 24 bits", BitmapFile(12, 1, 1, 24, 0, {}, std::string("\x10\x20\x30\x00", 4))},
      {"4 bits RLE", BitmapFile(40, 4, 3, 4, 2, four, rle4)},
      {"8 bits RLE with a move", BitmapFile(40, 5, 3, 8, 1, four, rle8)},
      {"2 bits", BitmapFile(40, 5, 1, 2, 0, four, std::string("\x1B\x40\x00\x00", 4))},
      {"16 bits 5/5/5", BitmapFile(40, 32, 1, 16, 0, {}, rgb555)},
      {"a 108-byte header", BitmapFile(108, 1, 1, 24, 0, {}, std::string("\x01\x02\x03\x00", 4))},
  };
  for (const auto& c : cases) ExpectAgreement(c.bytes, c.name);
  // Refused: what no depth or compression can show.
  const struct {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"a palette index beyond the palette", BitmapFile(40, 2, 1, 8, 0, {0x00FFFFFF}, std::string("\x00\x05\x00\x00", 4))},
      {"JPEG compression", BitmapFile(40, 1, 1, 24, 4, {}, std::string("\x01\x02\x03\x00", 4))},
      {"no pixels at all", BitmapFile(40, 1, 1, 24, 0, {}, "")},
      {"16 bits 4/4/4 masks", withMasks},
  };
  for (const auto& c : refused) {
    DecodedImage image;
    EXPECT_FALSE(OwnDecode(c.bytes, &image)) << c.name;
  }
  for (const int bpp : {16, 32}) {
    ExpectAgreement(vorn_test::BmpBytes(ChannelSteps(), {bpp, false, false, true}),
                    "channel steps with masks in " + std::to_string(bpp) + " bits");
  }
}

TEST(ImageFiles, APngGivesItsColoursAndAlpha) {
  const Picture picture = Gradient(9, 4);
  std::vector<uint8_t> alpha(picture.pixels.size());
  for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<uint8_t>(i * 37);
  ASSERT_TRUE(vorn_test::WritePng("alpha.png", picture, alpha));
  const std::string bytes = vorn_test::ReadFile("alpha.png");
  DecodedImage image;
  ASSERT_TRUE(OwnDecode(bytes, &image));
  EXPECT_FALSE(image.bitmapFile);
  ASSERT_EQ(image.width, 9);
  ASSERT_EQ(image.height, 4);
  size_t wrong = 0;
  for (size_t i = 0; i < image.pixels.size(); ++i)
    wrong += image.pixels[i] != (static_cast<uint32_t>(alpha[i]) << 24 | picture.pixels[i]);
  EXPECT_EQ(wrong, 0u);
  ExpectAgreement(bytes, "RGBA");
}

// Every seed of the bitmap fuzzer (BMP and PNG files of many kinds, damaged ones among
// them) that the own decoders read, the build's decoder reads the same.
TEST(ImageFiles, TheFuzzSeedsDecodeAsTheBuildsDecoder) {
  const std::filesystem::path seeds = std::filesystem::path(std::getenv("VORN_SOURCE_DIR")) / "fuzz/seeds/fuzz_bitmap";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
    ExpectAgreement(vorn_test::ReadFile(entry.path().string()), entry.path().filename().string(), false);
    ++files;
  }
  EXPECT_GT(files, 50);
}
