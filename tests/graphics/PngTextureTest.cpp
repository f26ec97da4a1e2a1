// PNG textures of every colour type and bit depth, with tRNS chunks and interlacing,
// drawn and compared pixel by pixel with the colours their samples stand for; and
// damaged image data refused cleanly.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GraphicsTest.h"
#include "common/FailureCause.h"
#include "fixtures/PngFiles.h"
#include "render/ImageLoader.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using vorn_test::PngPicture;

namespace {

constexpr uint32_t kBackground = 0x00123456;
constexpr uint32_t kNothing = 0xFFFFFFFFu;  // no colour: the pixel is transparent

// What a pixel of the picture draws as in a 32-bit display: its colour at 8 bits a
// channel, or kNothing. Samples below 8 bits span the full range (a 2-bit 2 is 0xAA);
// 16-bit samples keep their high byte, so a 16-bit alpha below 256 is transparent
// like an 8-bit alpha of 0. A tRNS grey or RGB value is compared with the samples at
// the file's own depth; a palette entry's alpha comes from tRNS (opaque past its end).
uint32_t ExpectedColour(const PngPicture& p, int x, int y) {
  const uint16_t* s = p.Pixel(x, y);
  const auto to8 = [&p](uint32_t v) -> uint32_t {
    return p.bitDepth == 16 ? v >> 8 : v * 255 / ((1u << p.bitDepth) - 1);
  };
  const auto grey = [](uint32_t g) { return g << 16 | g << 8 | g; };
  const auto rgb = [](uint32_t r, uint32_t g, uint32_t b) { return r << 16 | g << 8 | b; };
  switch (p.colourType) {
    case PngPicture::kGrey:
      return !p.transparent.empty() && s[0] == p.transparent[0] ? kNothing : grey(to8(s[0]));
    case PngPicture::kGreyAlpha:
      return to8(s[1]) == 0 ? kNothing : grey(to8(s[0]));
    case PngPicture::kRgb:
      if (p.transparent.size() == 3 && s[0] == p.transparent[0] && s[1] == p.transparent[1] &&
          s[2] == p.transparent[2])
        return kNothing;
      return rgb(to8(s[0]), to8(s[1]), to8(s[2]));
    case PngPicture::kRgba:
      return to8(s[3]) == 0 ? kNothing : rgb(to8(s[0]), to8(s[1]), to8(s[2]));
    default:
      return s[0] < p.paletteAlpha.size() && p.paletteAlpha[s[0]] == 0 ? kNothing : p.palette[s[0]];
  }
}

// A picture whose pixel (x, y) has the channels `at` gives.
PngPicture Make(int colourType, int bitDepth, int w, int h,
                const std::function<std::vector<uint16_t>(int x, int y)>& at) {
  PngPicture p;
  p.width = w;
  p.height = h;
  p.colourType = colourType;
  p.bitDepth = bitDepth;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (uint16_t s : at(x, y)) p.samples.push_back(s);
  return p;
}

// The values in turn, one a pixel.
std::function<std::vector<uint16_t>(int, int)> Cycle(int w, std::vector<std::vector<uint16_t>> values) {
  return [w, values](int x, int y) { return values[(static_cast<size_t>(y) * w + x) % values.size()]; };
}

// Every value of the depth in turn (for depths up to 8 bits).
std::function<std::vector<uint16_t>(int, int)> Ramp(int w, int bitDepth, int stride) {
  return [w, bitDepth, stride](int x, int y) {
    return std::vector<uint16_t>{static_cast<uint16_t>(((y * w + x) * stride) % (1 << bitDepth))};
  };
}

PngPicture WithTransparent(PngPicture p, std::vector<uint16_t> t) {
  p.transparent = std::move(t);
  return p;
}

PngPicture WithPalette(PngPicture p, std::vector<uint32_t> palette, std::vector<uint8_t> alpha) {
  p.palette = std::move(palette);
  p.paletteAlpha = std::move(alpha);
  return p;
}

PngPicture Interlaced(PngPicture p) {
  p.interlaced = true;
  return p;
}

std::vector<uint32_t> PaletteOf(int n) {
  std::vector<uint32_t> palette;
  for (int i = 0; i < n; ++i) palette.push_back(static_cast<uint32_t>(0x102030 + i * 0x050301) & 0xFFFFFFu);
  return palette;
}

// 16-bit samples that share the high byte of 0x1234, or its low byte, or neither.
const std::vector<uint16_t> kNearGrey16 = {0x1234, 0x1200, 0x12FF, 0x3412, 0x0034, 0x1235, 0xFFFF, 0x0000, 0x00FF};

class PngTextureTest : public vorn_test::GraphicsTest {};

}  // namespace

TEST_F(PngTextureTest, EveryColourTypeDrawsTheColoursOfItsSamples) {
  using P = PngPicture;
  std::vector<std::vector<uint16_t>> grey16;
  for (uint16_t g : kNearGrey16) grey16.push_back({g});
  const struct Case {
    const char* name;
    PngPicture picture;
  } cases[] = {
      {"grey 1 bit, white transparent", WithTransparent(Make(P::kGrey, 1, 11, 5, Ramp(11, 1, 1)), {1})},
      {"grey 1 bit, black transparent", WithTransparent(Make(P::kGrey, 1, 9, 3, Ramp(9, 1, 1)), {0})},
      {"grey 2 bits, 2 transparent", WithTransparent(Make(P::kGrey, 2, 9, 5, Ramp(9, 2, 1)), {2})},
      {"grey 4 bits, 5 transparent", WithTransparent(Make(P::kGrey, 4, 13, 4, Ramp(13, 4, 3)), {5})},
      {"grey 8 bits, 0x80 transparent", WithTransparent(Make(P::kGrey, 8, 16, 16, Ramp(16, 8, 1)), {0x80})},
      {"grey 16 bits, 0x1234 transparent", WithTransparent(Make(P::kGrey, 16, 7, 4, Cycle(7, grey16)), {0x1234})},
      {"grey 8 bits, no tRNS", Make(P::kGrey, 8, 5, 3, Ramp(5, 8, 17))},
      {"grey and alpha, 8 bits",
       Make(P::kGreyAlpha, 8, 7, 3, Cycle(7, {{0x40, 0}, {0x41, 1}, {0x42, 128}, {0x43, 255}, {0, 0}}))},
      {"grey and alpha, 16 bits",
       Make(P::kGreyAlpha, 16, 5, 3, Cycle(5, {{0x1234, 0}, {0x5678, 0x00FF}, {0x9ABC, 0x0100}, {0xFFFF, 0xFFFF}}))},
      {"palette 1 bit, entry 0 transparent", WithPalette(Make(P::kPalette, 1, 10, 3, Ramp(10, 1, 1)), PaletteOf(2), {0})},
      {"palette 2 bits, entry 1 transparent",
       WithPalette(Make(P::kPalette, 2, 7, 3, Ramp(7, 2, 1)), PaletteOf(4), {255, 0})},
      {"palette 4 bits, two transparent entries and a translucent one",
       WithPalette(Make(P::kPalette, 4, 9, 4, Ramp(9, 4, 1)), PaletteOf(16), {255, 0, 128, 255, 0, 1})},
      {"palette 8 bits, 200 entries",
       WithPalette(Make(P::kPalette, 8, 20, 10, Ramp(20, 8, 1)), PaletteOf(200), {0, 255, 0, 7})},
      {"RGB 8 bits, (10, 20, 30) transparent",
       WithTransparent(Make(P::kRgb, 8, 4, 3, Cycle(4, {{10, 20, 30}, {10, 20, 31}, {30, 20, 10}, {0, 0, 0}, {255, 255, 255}})),
                       {10, 20, 30})},
      {"RGB 16 bits, (0x1234, 0x5678, 0x9ABC) transparent",
       WithTransparent(Make(P::kRgb, 16, 5, 2,
                            Cycle(5, {{0x1234, 0x5678, 0x9ABC},
                                      {0x12FF, 0x56FF, 0x9AFF},
                                      {0x3412, 0x7856, 0xBC9A},
                                      {0x1234, 0x5678, 0x9ABD},
                                      {0x1200, 0x5600, 0x9A00},
                                      {0xFFFF, 0, 0x8000}})),
                       {0x1234, 0x5678, 0x9ABC})},
      {"RGBA 8 bits", Make(P::kRgba, 8, 3, 2, Cycle(3, {{1, 2, 3, 0}, {4, 5, 6, 1}, {7, 8, 9, 255}, {200, 100, 50, 0}}))},
      {"RGBA 16 bits",
       Make(P::kRgba, 16, 3, 2, Cycle(3, {{0x1111, 0x2222, 0x3333, 0}, {0x4444, 0x5555, 0x6666, 0x00FF}, {0x7777, 0x8888, 0x9999, 0x0100}}))},
      // Adam7: sides that leave passes partly or wholly empty.
      {"interlaced grey 2 bits, 3 transparent", Interlaced(WithTransparent(Make(P::kGrey, 2, 13, 11, Ramp(13, 2, 1)), {3}))},
      {"interlaced grey 16 bits", Interlaced(WithTransparent(Make(P::kGrey, 16, 9, 9, Cycle(9, grey16)), {0x1234}))},
      {"interlaced RGB 16 bits",
       Interlaced(WithTransparent(Make(P::kRgb, 16, 10, 7, Cycle(10, {{0x1234, 0x5678, 0x9ABC}, {0x12FF, 0x56FF, 0x9AFF}, {1, 2, 3}})),
                                  {0x1234, 0x5678, 0x9ABC}))},
      {"interlaced palette 4 bits, 3 x 2", Interlaced(WithPalette(Make(P::kPalette, 4, 3, 2, Ramp(3, 4, 5)), PaletteOf(16), {255, 255, 255, 255, 255, 0}))},
      {"interlaced grey and alpha, 2 x 1", Interlaced(Make(P::kGreyAlpha, 8, 2, 1, Cycle(2, {{0x77, 0}, {0x88, 0xFF}})))},
  };
  Start();
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PngPicture& p = c.picture;
    const std::string file = "case" + std::to_string(slot) + ".png";
    ASSERT_TRUE(vorn_test::WriteFile(file, vorn_test::PngBytes(p)));
    char name[260];
    std::snprintf(name, sizeof(name), "%s", file.c_str());
    ASSERT_TRUE(gs->LoadTexture(slot, name, p.width, p.height));
    ASSERT_TRUE(gs->Clear(kBackground, -1));
    ASSERT_TRUE(gs->DrawTexture(slot, 0, 0, p.width, p.height, -1));
    int wrong = 0, transparent = 0;
    for (int y = 0; y < p.height; ++y) {
      for (int x = 0; x < p.width; ++x) {
        const uint32_t colour = ExpectedColour(p, x, y);
        ASSERT_NE(colour, 0x00FF00FFu) << "the case would draw the key colour";
        transparent += colour == kNothing;
        const uint32_t drawn = colour == kNothing ? kBackground : colour;
        if (Pixel(x, y) != drawn && ++wrong <= 3) {
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << Pixel(x, y) << ", not " << drawn;
        }
      }
    }
    EXPECT_EQ(wrong, 0) << "of " << p.width * p.height;
    // Every case but the one without tRNS or alpha has transparent pixels, and all have opaque ones.
    if (p.colourType != PngPicture::kGrey || !p.transparent.empty()) {
      EXPECT_GT(transparent, 0);
    }
    EXPECT_LT(transparent, p.width * p.height);
    ++slot;
  }
}

// Image data that libpng refuses: the load fails, with libpng's message as the cause,
// and nothing is left behind (the sanitizer build checks for leaks).
TEST(PngDecoding, DamagedImageDataIsRefused) {
  PngPicture p = Make(PngPicture::kRgb, 8, 8, 8, [](int x, int y) {
    return std::vector<uint16_t>{static_cast<uint16_t>(x * 30), static_cast<uint16_t>(y * 30), 7};
  });
  const std::string whole = vorn_test::PngBytes(p);
  // Signature and IHDR, then IDAT (length, type, data, CRC), then IEND.
  const size_t idat = whole.find("IDAT") - 4, iend = whole.find("IEND") - 4;
  const std::string data = whole.substr(idat + 8, iend - idat - 12);
  const auto withData = [&](const std::string& body) {
    return whole.substr(0, idat) + vorn_test::PngChunk("IDAT", body) + whole.substr(iend);
  };
  std::string badCrc = whole, badEndCrc = whole;
  badCrc[iend - 1] ^= 0x55;
  badEndCrc.back() ^= 0x55;
  std::string reservedBlock = data;
  reservedBlock[2] = 7;  // the first deflate block: final, of the reserved type 3
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"image data's CRC wrong", badCrc},
      {"end chunk's CRC wrong, after whole image data", badEndCrc},
      {"deflate block of a reserved type", withData(reservedBlock)},
      {"image data ending after three of eight rows", withData(data.substr(0, 2 + 5 + 3 * 25))},
      {"no image data", withData("")},
      {"image data that is no zlib stream", withData(std::string(40, '\x55'))},
  };
  ASSERT_TRUE(vorn_test::WriteFile("whole.png", whole));
  ASSERT_NE(std::unique_ptr<platform::Bitmap>(platform::ImageLoader::Load("whole.png", 0, 0)), nullptr);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(vorn_test::WriteFile("damaged.png", c.bytes));
    platform::TakeFailureCause("Image.Load");
    EXPECT_EQ(std::unique_ptr<platform::Bitmap>(platform::ImageLoader::Load("damaged.png", 0, 0)), nullptr);
    EXPECT_NE(platform::TakeFailureCause("Image.Load"), "");
  }
}
