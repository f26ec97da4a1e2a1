// Textures: bitmap files of every kind the tests write, scaling, the slot rules, every
// failure with its log line, reloading after a loss, and drawing with the colour key.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "GraphicsTest.h"
#include "fixtures/Bitmaps.h"
#include "fixtures/PackFiles.h"
#include "packs/CPackManager.h"
#include "render/ImageLoader.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using vorn_test::BmpOptions;
using vorn_test::GraphicsTest;
using vorn_test::MakePicture;
using vorn_test::Picture;

namespace {

// Four colours in quadrants, a key pixel at (1, 1): fits every palette but 1 bit.
Picture Quadrants(int w, int h) {
  return MakePicture(w, h, [w, h](int x, int y) -> uint32_t {
    if (x == 1 && y == 1) return 0x00FF00FF;
    if (y < h / 2) return x < w / 2 ? 0x00102030 : 0x00405060;
    return x < w / 2 ? 0x00708090 : 0x00A0B0C0;
  });
}

// Colours whose 5-bit red and blue come back exactly from 16 bits (SDL widens a full
// 6-bit green to 0xFE), the key among them.
Picture Primaries(int w, int h) {
  return MakePicture(w, h, [](int x, int y) -> uint32_t {
    const uint32_t colours[] = {0x00FF0000, 0x00000000, 0x000000FF, 0x00FF00FF};
    return colours[(x + 2 * y) % 4];
  });
}

Picture TwoColours(int w, int h) {
  return MakePicture(w, h, [](int x, int y) -> uint32_t { return (x + y) % 3 ? 0x00FFFFFF : 0x00000080; });
}

// Every pixel its own colour, so that a scaled copy shows where each came from.
Picture Gradient(int w, int h) {
  return MakePicture(w, h, [](int x, int y) -> uint32_t { return static_cast<uint32_t>(x << 8 | y); });
}

class TextureTest : public GraphicsTest {
 protected:
  // Loads into the slot and returns the texture (null when loading failed).
  CTexture* Load(int slot, const std::string& file, int w, int h) {
    char name[260];
    std::snprintf(name, sizeof(name), "%s", file.c_str());
    return gs->LoadTexture(slot, name, w, h) ? gs->textures[slot] : nullptr;
  }
  void ExpectPicture(const CTexture* t, const Picture& p, const std::string& what) {
    ASSERT_EQ(t->surface->Width(), p.width) << what;
    ASSERT_EQ(t->surface->Height(), p.height) << what;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) wrong += t->surface->PixelAt(x, y) != p.At(x, y);
    EXPECT_EQ(wrong, 0) << what;
  }
};

}  // namespace

TEST_F(TextureTest, LoadsBitmapsOfEveryDepthAndLayout) {
  Start();
  struct Case {
    const char* name;
    BmpOptions options;
    Picture picture;
  };
  const Case cases[] = {
      {"1 bit", {1, false, false}, TwoColours(13, 7)},
      {"4 bits", {4, false, false}, Quadrants(9, 6)},
      {"8 bits", {8, false, false}, Quadrants(10, 5)},
      {"8 bits RLE", {8, false, true}, Quadrants(17, 9)},
      {"24 bits", {24, false, false}, Gradient(7, 5)},
      {"24 bits top-down", {24, true, false}, Gradient(6, 4)},
      {"32 bits", {32, false, false}, Gradient(5, 6)},
      {"16 bits 5/6/5", {16, false, false, true}, Primaries(7, 3)},
      {"32 bits with masks", {32, false, false, true}, Gradient(5, 4)},
      {"32 bits top-down", {32, true, false}, Quadrants(8, 8)},
  };
  int slot = 0;
  for (const Case& c : cases) {
    const std::string file = "depth" + std::to_string(slot) + ".bmp";
    ASSERT_TRUE(vorn_test::WriteBmp(file, c.picture, c.options));
    const CTexture* t = Load(slot, file, c.picture.width, c.picture.height);
    ASSERT_NE(t, nullptr) << c.name;
    EXPECT_EQ(t->index, slot);
    EXPECT_EQ(t->width, c.picture.width);
    EXPECT_EQ(t->height, c.picture.height);
    EXPECT_STREQ(t->fileName, ("DEPTH" + std::to_string(slot) + ".BMP").c_str());  // as the pack manager left it
    ExpectPicture(t, c.picture, c.name);
    ++slot;
  }
  int count = 0;
  EXPECT_TRUE(gs->GetTextureCount(&count));
  EXPECT_EQ(count, slot);
  EXPECT_EQ(gs->surfaceDesc.flags, 0x10007u);
  EXPECT_EQ(gs->surfaceDesc.caps, 0x40u);
  EXPECT_EQ(gs->surfaceDesc.width, 8u);
  EXPECT_EQ(gs->surfaceDesc.colourKeyHigh, 0x00FF00FFu);
}

TEST_F(TextureTest, LoadsPngWithTransparentPixelsAsTheKey) {
  Start();
  const Picture p = Gradient(4, 3);
  std::vector<uint8_t> alpha(12, 255);
  alpha[5] = 0;
  ASSERT_TRUE(vorn_test::WritePng("sprite.png", p, alpha));
  const CTexture* t = Load(1, "sprite.png", 4, 3);
  ASSERT_NE(t, nullptr);
  Picture expected = p;
  expected.pixels[5] = 0x00FF00FF;
  ExpectPicture(t, expected, "png");
}

TEST_F(TextureTest, ScalesTheBitmapToTheRequestedSize) {
  Start();
  const Picture p = Gradient(32, 32);
  ASSERT_TRUE(vorn_test::WriteBmp("big.bmp", p));
  const CTexture* t = Load(2, "big.bmp", 64, 16);
  ASSERT_NE(t, nullptr);
  // Each column twice, every second row: the centre of each new pixel's source.
  const Picture expected = MakePicture(64, 16, [&](int x, int y) { return p.At(x / 2, 2 * y + 1); });
  ExpectPicture(t, expected, "64 x 16");
}

TEST_F(TextureTest, TheSlotRules) {
  Start();
  ASSERT_TRUE(vorn_test::WriteBmp("a.bmp", Gradient(2, 2)));
  char outside[260] = "a.bmp";
  EXPECT_FALSE(gs->LoadTexture(-1, outside, 2, 2));
  EXPECT_FALSE(gs->LoadTexture(2048, outside, 2, 2));
  const CTexture* first = Load(0, "a.bmp", 2, 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(Load(2047, "a.bmp", 2, 2), nullptr);
  char name[260] = "a.bmp";
  EXPECT_FALSE(gs->LoadTexture(0, name, 4, 4));
  EXPECT_EQ(gs->textures[0], first);
  EXPECT_STREQ(name, "a.bmp");  // untouched: nothing was asked of the pack manager
  EXPECT_FALSE(gs->LoadTexture(1, nullptr, 4, 4));
  int count = 0;
  EXPECT_TRUE(gs->GetTextureCount(&count));
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(gs->IsTextureValid(2047));
  EXPECT_FALSE(gs->IsTextureValid(2048));
  EXPECT_FALSE(gs->IsTextureValid(-1));
  EXPECT_FALSE(gs->FreeTexture(5));
  EXPECT_TRUE(gs->FreeTexture(2047));
  EXPECT_FALSE(gs->IsTextureValid(2047));
  EXPECT_TRUE(gs->TextureReserved(0xFFFFFFFF, 7));
  EXPECT_TRUE(gs->GetTextureCount(&count));
  EXPECT_EQ(count, 1);
}

TEST_F(TextureTest, EveryFailedStepEmptiesTheSlotWithItsLine) {
  Start();
  ASSERT_TRUE(vorn_test::WriteBmp("ok.bmp", Gradient(3, 3)));
  struct Case {
    const char* step;
    const char* file;
    int width;
    const char* line;  // null: no line
  };
  const Case cases[] = {
      {"Display.CreateSurface", "ok.bmp", 3, "Failed to create DirectDraw surface"},
      {nullptr, "ok.bmp", -3, "Failed to create DirectDraw surface"},
      {"Image.Load", "ok.bmp", 3, "Failed to load texture: OK.BMP"},
      {nullptr, "nothing/there.bmp", 3, "Failed to load texture: NOTHING/THERE.BMP"},
      {"Surface.GetDC", "ok.bmp", 3, "Failed to get surface DC"},
      {"Canvas.CopyBitmap", "ok.bmp", 3, nullptr},
  };
  for (const Case& c : cases) {
    if (c.step) platform::ArmFault(c.step, 1);
    const size_t before = Log().size();
    EXPECT_EQ(Load(9, c.file, c.width, 3), nullptr) << c.file;
    EXPECT_FALSE(gs->IsTextureValid(9));
    const auto lines = Log();
    if (c.line) {
      ASSERT_EQ(lines.size(), before + 1) << c.line;
      EXPECT_EQ(lines.back(), c.line);
    } else {
      EXPECT_EQ(lines.size(), before);
    }
  }
  EXPECT_NE(Load(9, "ok.bmp", 3, 3), nullptr);
}

TEST_F(TextureTest, NotABitmapOrADamagedOneIsRefused) {
  Start();
  const std::string good = vorn_test::BmpBytes(Gradient(8, 8), {});
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string huge = good;
  huge[18] = '\xFF', huge[19] = '\xFF', huge[20] = '\x00';  // width 65535
  const Case cases[] = {
      {"text", "just some text, not a picture"},
      {"empty", ""},
      {"cut short", good.substr(0, good.size() / 2)},
      {"header only", good.substr(0, 54)},
      {"too wide", huge},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(vorn_test::WriteFile("bad.bmp", c.bytes));
    EXPECT_EQ(Load(3, "bad.bmp", 8, 8), nullptr) << c.name;
    EXPECT_EQ(Log().back(), "Failed to load texture: BAD.BMP") << c.name;
  }
  // A FIFO is not waited on, however good the bitmap it would give.
  vorn_test::FifoFile fifo("fifo.bmp", good);
  EXPECT_EQ(Load(3, "fifo.bmp", 8, 8), nullptr);
  EXPECT_EQ(Log().back(), "Failed to load texture: FIFO.BMP");
}

// A header declaring more rows than the file holds is refused before the decoder is
// asked, so a small damaged file never makes it allocate the declared picture.
TEST(ImageLoader, RowsBeyondTheFileAreRefusedBeforeDecoding) {
  struct Case {
    const char* name;
    BmpOptions options;
  };
  const Case cases[] = {
      {"24 bits", {24}},
      {"32 bits with masks", {32, false, false, true}},
      {"16 bits 5/6/5", {16, false, false, true}},
  };
  for (const Case& c : cases) {
    BmpOptions damaged = c.options;
    damaged.declaredWidth = damaged.declaredHeight = 8192;
    ASSERT_TRUE(vorn_test::WriteBmp("damaged.bmp", Primaries(2, 2), damaged));
    SDL_ClearError();
    EXPECT_EQ(std::unique_ptr<platform::Bitmap>(platform::ImageLoader::Load("damaged.bmp", 4, 4)), nullptr)
        << c.name;
    EXPECT_STREQ(SDL_GetError(), "") << c.name << ": the decoder was asked";
    ASSERT_TRUE(vorn_test::WriteBmp("whole.bmp", Primaries(2, 2), c.options));
    EXPECT_NE(std::unique_ptr<platform::Bitmap>(platform::ImageLoader::Load("whole.bmp", 4, 4)), nullptr)
        << c.name;
  }
}

// A compressed picture may declare at most 1024 pixels a byte of its file (or 2^20
// pixels), and a PNG's chunks must lie inside it: a tiny file declaring a huge picture
// or chunk is refused before the decoder is asked, so it costs neither the memory nor
// the time. Real pictures that compress well load.
TEST(ImageLoader, ACompressedPictureMustFitItsFile) {
  // 8192 x 8192 pixels of 8 bits, run-length coded, a palette of two colours, one run
  // and the end of the bitmap: 68 bytes.
  const auto le32 = [](uint32_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  const std::string hostileRle = "BM" + le32(68) + le32(0) + le32(62) + le32(40) + le32(8192) + le32(8192) +
                                 std::string("\x01\x00\x08\x00", 4) + le32(1) + le32(6) + le32(2835) + le32(2835) +
                                 le32(2) + le32(0) + le32(0x00336699) + le32(0x00FFFFFF) +
                                 std::string("\x04\x00\x00\x00\x00\x01", 6);
  ASSERT_EQ(hostileRle.size(), 68u);
  const auto blank = [](int, int) { return 0x00336699u; };
  const struct {
    const char* what;
    std::function<bool(const std::string&)> write;
    bool loads;
  } cases[] = {
      {"run-length bitmap of 8192 x 8192 in 68 bytes", [&](const std::string& p) { return vorn_test::WriteFile(p, hostileRle); },
       false},
      {"PNG of 8192 x 8192 in 45 bytes", [](const std::string& p) { return vorn_test::WriteFile(p, vorn_test::PngHeaderBytes(8192, 8192)); },
       false},
      {"PNG of 1100 x 1000 in 45 bytes", [](const std::string& p) { return vorn_test::WriteFile(p, vorn_test::PngHeaderBytes(1100, 1000)); },
       false},
      // Found by fuzzing: the decoder would checksum 1.7 GB of nothing.
      {"PNG with a chunk running 1.7 GB past its end",
       [](const std::string& p) {
         if (!vorn_test::WritePng(p, Primaries(3, 2))) return false;
         std::string bytes = vorn_test::ReadFile(p);
         bytes.insert(33, std::string(64, 'j'));  // after IHDR: length 0x6a6a6a6a, type "jjjj"
         return vorn_test::WriteFile(p, bytes);
       },
       false},
      {"PNG cut before its end chunk",
       [](const std::string& p) {
         if (!vorn_test::WritePng(p, Primaries(3, 2))) return false;
         const std::string bytes = vorn_test::ReadFile(p);
         return vorn_test::WriteFile(p, bytes.substr(0, bytes.size() - 12));
       },
       false},
      {"one-colour run-length bitmap of 1100 x 1000",
       [&](const std::string& p) { return vorn_test::WriteBmp(p, vorn_test::MakePicture(1100, 1000, blank), {8, false, true}); },
       true},
      {"one-colour PNG of 2048 x 2048",
       [&](const std::string& p) { return vorn_test::WritePng(p, vorn_test::MakePicture(2048, 2048, blank)); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.write("compressed.img"));
    SDL_ClearError();
    std::unique_ptr<platform::Bitmap> bitmap(platform::ImageLoader::Load("compressed.img", 0, 0));
    EXPECT_EQ(bitmap != nullptr, c.loads);
    if (!c.loads) {
      EXPECT_STREQ(SDL_GetError(), "") << "the decoder was asked";
    }
    if (bitmap) {
      EXPECT_EQ(bitmap->Row(bitmap->Height() - 1)[bitmap->Width() - 1], 0x00336699u);
    }
  }
}

TEST_F(TextureTest, AMissingFileIsReportedUnderTheUpperCasedName) {
  Start();
  char name[260] = "gfx/hero.bmp";
  EXPECT_FALSE(gs->LoadTexture(5, name, 64, 64));
  EXPECT_EQ(Log().back(), "Failed to load texture: GFX/HERO.BMP");
  EXPECT_STREQ(name, "GFX/HERO.BMP");  // the pack manager's contract: the buffer is changed
  EXPECT_FALSE(gs->IsTextureValid(5));

  // The line is cut at 259 characters.
  char longName[260];
  std::memset(longName, 'q', 259);
  longName[259] = '\0';
  EXPECT_FALSE(gs->LoadTexture(5, longName, 64, 64));
  EXPECT_EQ(Log().back(), "Failed to load texture: " + std::string(259 - 24, 'Q'));
}

TEST_F(TextureTest, NamesWithEitherSeparatorOpenTheCallersFile) {
  Start();
  std::filesystem::create_directories("gfx");
  ASSERT_TRUE(vorn_test::WriteBmp("gfx/hero.bmp", Quadrants(4, 4)));
  const CTexture* t = Load(5, "gfx/hero.bmp", 4, 4);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->fileName, "GFX/HERO.BMP");
  EXPECT_NE(Load(6, "gfx\\hero.bmp", 4, 4), nullptr);
  // A reload reads the file that was opened, not the upper-cased name.
  gs->textures[5]->surface->MarkLost();
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawTexture(5, 0, 0, 4, 4, -1));
  EXPECT_EQ(Pixel(3, 3), 0x00A0B0C0u);
}

TEST_F(TextureTest, ATextureFromAPackIsLoadedFromItsExtractedCopy) {
  Start();
  const Picture p = Quadrants(6, 4);
  ASSERT_TRUE(vorn_test::WriteFile(
      "art.qpk", vorn_test::PackBytes({{"readme.txt", "not a picture"}, {"Hero.bmp", vorn_test::BmpBytes(p, {})}})));
  ASSERT_TRUE(root->GetPackManager()->OpenPack(0, "art.qpk"));
  char name[260] = "hero.bmp";  // no such file on disk
  ASSERT_TRUE(gs->LoadTexture(3, name, 6, 4));
  EXPECT_STREQ(name, gs->textures[3]->fileName);
  EXPECT_NE(std::string(name).find("HERO.BMP"), std::string::npos);
  EXPECT_NE(std::string(name).rfind("temp", 0), std::string::npos);
  ExpectPicture(gs->textures[3], p, "from the pack");
  // Reload reads the extracted copy again, without asking the pack manager.
  ASSERT_TRUE(root->GetPackManager()->ClosePack(0));
  gs->textures[3]->surface->MarkLost();
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawTexture(3, 0, 0, 6, 4, -1));
  EXPECT_EQ(Pixel(5, 3), 0x00A0B0C0u);
}

TEST_F(TextureTest, DrawTextureStretchesWithTheKeyAndClips) {
  Start();
  ASSERT_TRUE(vorn_test::WriteBmp("q.bmp", Quadrants(4, 4)));
  ASSERT_NE(Load(0, "q.bmp", 4, 4), nullptr);
  gs->Clear(0x00000001, -1);

  // Magnified twice: 8 x 8, the key pixel (1, 1) becomes a transparent 2 x 2 block.
  EXPECT_TRUE(gs->DrawTexture(0, 100, 100, 8, 8, -1));
  EXPECT_EQ(Pixel(100, 100), 0x00102030u);
  EXPECT_EQ(Pixel(102, 102), 0x00000001u);
  EXPECT_EQ(Pixel(103, 103), 0x00000001u);
  EXPECT_EQ(Pixel(104, 102), 0x00405060u);
  EXPECT_EQ(Pixel(107, 107), 0x00A0B0C0u);
  EXPECT_EQ(Pixel(108, 107), 0x00000001u);
  EXPECT_EQ(Count(0x00FF00FF), 0);

  // Shrunk to 2 x 2: the centre pixel (1, 1), (3, 1), (1, 3), (3, 3) of each quadrant;
  // the first is the key.
  EXPECT_TRUE(gs->DrawTexture(0, 200, 200, 2, 2, -1));
  EXPECT_EQ(Pixel(200, 200), 0x00000001u);
  EXPECT_EQ(Pixel(201, 200), 0x00405060u);
  EXPECT_EQ(Pixel(200, 201), 0x00708090u);
  EXPECT_EQ(Pixel(201, 201), 0x00A0B0C0u);

  // Partly outside: the part inside is the part of the picture that lands there.
  gs->Clear(0x00000001, -1);
  EXPECT_TRUE(gs->DrawTexture(0, -4, -4, 8, 8, -1));
  EXPECT_EQ(Pixel(0, 0), 0x00A0B0C0u);
  EXPECT_EQ(Pixel(3, 3), 0x00A0B0C0u);
  EXPECT_EQ(Count(0x00A0B0C0), 16);
  EXPECT_TRUE(gs->DrawTexture(0, 796, 598, 8, 8, -1));
  EXPECT_EQ(Pixel(799, 599), 0x00102030u);

  // View offsets and invalid slots.
  CRenderSurface* rs = MakeRenderSurface(0, 20, 20);
  rs->SetViewOffset(30, 40);
  EXPECT_TRUE(gs->DrawTexture(0, 30, 40, 4, 4, 0));
  EXPECT_EQ(Pixel(0, 0, 0), 0x00102030u);
  EXPECT_EQ(Pixel(1, 1, 0), 0u);  // the key, left alone
  EXPECT_FALSE(gs->DrawTexture(1, 0, 0, 4, 4, -1));
  EXPECT_FALSE(gs->DrawTexture(2048, 0, 0, 4, 4, -1));
  EXPECT_FALSE(gs->DrawTexture(0, 0, 0, 4, 4, 7));
  platform::ArmFault("Surface.Blit", 1);
  EXPECT_FALSE(gs->DrawTexture(0, 0, 0, 4, 4, -1));
}

TEST_F(TextureTest, ALostTextureIsReloadedAtItsNextDraw) {
  Start();
  ASSERT_TRUE(vorn_test::WriteBmp("q.bmp", Quadrants(4, 4)));
  CTexture* t = Load(0, "q.bmp", 4, 4);
  ASSERT_NE(t, nullptr);
  gs->Clear(0, -1);
  gs->directDraw->LoseSurfaces();
  EXPECT_TRUE(t->surface->IsLost());
  gs->Clear(0, -1);  // restores the back buffer
  EXPECT_TRUE(gs->DrawTexture(0, 0, 0, 4, 4, -1));
  EXPECT_FALSE(t->surface->IsLost());
  EXPECT_EQ(Pixel(3, 3), 0x00A0B0C0u);
  EXPECT_EQ(Pixel(0, 0), 0x00102030u);

  // A reload that cannot read the file keeps the texture, without a picture.
  std::filesystem::remove("q.bmp");
  t->surface->MarkLost();
  EXPECT_FALSE(gs->DrawTexture(0, 0, 0, 4, 4, -1));
  EXPECT_EQ(Log().back(), "Failed to load texture: Q.BMP");
  EXPECT_TRUE(gs->IsTextureValid(0));
  EXPECT_EQ(t->surface, nullptr);
  // Once the file is back, the next draw loads it again.
  ASSERT_TRUE(vorn_test::WriteBmp("q.bmp", Quadrants(4, 4)));
  gs->Clear(0, -1);
  EXPECT_TRUE(gs->DrawTexture(0, 0, 0, 4, 4, -1));
  EXPECT_EQ(Pixel(3, 3), 0x00A0B0C0u);
}

TEST_F(TextureTest, SixteenBitTexturesHoldConvertedPixels) {
  Start(16);
  // Red, green, magenta: in 16 bits magenta is an ordinary colour, not the key. A PNG's
  // transparent pixel becomes the 16-bit surface's key, 0x00FF, and stays transparent.
  const Picture p = MakePicture(3, 1, [](int x, int) -> uint32_t {
    return x == 0 ? 0x00FF0000 : x == 1 ? 0x0000FF00 : 0x00FF00FF;
  });
  ASSERT_TRUE(vorn_test::WriteBmp("c.bmp", p));
  ASSERT_TRUE(vorn_test::WritePng("c.png", p, {255, 0, 255}));
  const uint32_t kBackground = 0x1234;
  struct Case {
    const char* file;
    uint32_t held[3], drawn[3];
  };
  const Case cases[] = {
      {"c.bmp", {0xF800, 0x07E0, 0xF81F}, {0xF800, 0x07E0, 0xF81F}},
      {"c.png", {0xF800, 0x00FF, 0xF81F}, {0xF800, kBackground, 0xF81F}},
  };
  int slot = 0;
  for (const Case& c : cases) {
    const CTexture* t = Load(slot, c.file, 3, 1);
    ASSERT_NE(t, nullptr) << c.file;
    gs->Clear(kBackground, -1);
    EXPECT_TRUE(gs->DrawTexture(slot, 0, 0, 3, 1, -1));
    for (int x = 0; x < 3; ++x) {
      EXPECT_EQ(t->surface->PixelAt(x, 0), c.held[x]) << c.file << " " << x;
      EXPECT_EQ(Pixel(x, 0), c.drawn[x]) << c.file << " " << x;
    }
    ++slot;
  }
}
