// maptool run as a process on Tiled maps the tests write to the TMX format: the layer
// encodings, the refusals, and a map imported, loaded and drawn by the engine.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CRoot.h"
#include "fixtures/Bitmaps.h"
#include "fixtures/MapFiles.h"
#include "fixtures/PngFiles.h"
#include "graphics/CGraphicSystem.h"
#include "graphics/CRenderSurface.h"
#include "platform/ImageFiles.h"
#include "render/Display.h"
#include "script/CLUA.h"
#include "support/Support.h"
#include "world/CWorldManager.h"

using namespace vorn_test;
namespace fs = std::filesystem;

namespace {

ToolRun Maptool(const std::vector<std::string>& args) { return RunTool("maptool", args); }

// Counts newlines, not lines of text: a message without its final newline counts as 0, so a count
// of 1 also proves that the line was ended.
int LineCount(const std::string& text) {
  int n = 0;
  for (const char c : text) n += c == '\n';
  return n;
}

// Colours are 0xRRGGBB, the form that pixels read back from a surface take once masked with
// 0xFFFFFF.
enum : uint32_t { kRed = 0xE02020, kGreen = 0x20C040, kBlue = 0x3050E0 };

// A tileset image of three 64 × 32 tiles side by side: a red, a green and a blue
// diamond on fully transparent corners; the blue tile's pixel (1, 16), inside its
// diamond, is opaque 0xFF00FF, the engine's colour key.
std::string TilesetPng() {
  PngPicture p;
  p.width = 192;
  p.height = 32;
  p.colourType = PngPicture::kRgba;
  const uint32_t colours[3] = {kRed, kGreen, kBlue};
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) {
      const int lx = x % 64;
      // Distances are measured from pixel centres, hence the + 0.5, and scaled so that the diamond
      // is dx + dy < 1. For the pixel (1, 16), dx is 30.5 / 32 = 0.953 and dy is 0.5 / 16 = 0.031,
      // together 0.984: just inside the left corner.
      const float dx = std::abs(lx + 0.5f - 32.0f) / 32.0f, dy = std::abs(y + 0.5f - 16.0f) / 16.0f;
      uint32_t c = colours[x / 64];
      uint16_t alpha = dx + dy < 1.0f ? 255 : 0;
      if (x == 129 && y == 16) c = 0xFF00FF, alpha = 255;
      // Samples go in row by row, four per pixel in the order red, green, blue, alpha. The
      // transparent corners keep their tile's colour, so alpha alone tells them from the diamond.
      p.samples.insert(p.samples.end(), {uint16_t(c >> 16), uint16_t((c >> 8) & 0xFF), uint16_t(c & 0xFF), alpha});
    }
  return PngBytes(p);
}

// The bytes of a base64 layer: each tile id as 32 bits, lowest byte first. Shifting makes the
// result independent of the host's byte order; 0x80000002 becomes 02 00 00 80.
std::string Le32(const std::vector<uint32_t>& gids) {
  std::string s;
  for (const uint32_t g : gids)
    for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((g >> (8 * i)) & 0xFF));
  return s;
}

// Takes three bytes at a time as one 24-bit number and writes it as four 6-bit digits. Missing
// bytes at the end count as zero bits and their digits become '=': the single byte 0x01 gives v =
// 0x010000, digits 0 and 16, so "AQ==".
std::string Base64(const std::string& bytes) {
  static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // The cast to uint8_t keeps a byte of 0x80 or more from being sign-extended over the other
    // bits of v where char is signed.
    uint32_t v = uint8_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= uint8_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= uint8_t(bytes[i + 2]);
    out += kDigits[v >> 18];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return out;
}

// A zlib (windowBits 15) or gzip (15 + 16) stream of the bytes.
std::string Deflate(const std::string& bytes, int windowBits) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // The buffer must hold the whole stream, since the single deflate call below returns
  // Z_STREAM_END only if everything fits. deflateBound is asked after deflateInit2 because its
  // answer depends on the parameters set there.
  std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = bytes.size();
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = out.size();
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Cuts off the unused end of the buffer; left in place, those zero bytes would follow the stream
  // into the base64 text.
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// One <data> element of the layer in the encoding named.
std::string Data(const std::vector<uint32_t>& gids, const std::string& encoding) {
  if (encoding == "csv") {
    std::string s;
    // Commas stand between ids and a line break follows every third, so {1, 2, 0, 3, 1, 2} becomes
    // "1,2,0," and "3,1,2" on separate lines. Three is the default map's width; for another width
    // the breaks are mere white space.
    for (size_t i = 0; i < gids.size(); ++i) s += (i ? (i % 3 ? "," : ",\n") : "\n") + std::to_string(gids[i]);
    return "<data encoding=\"csv\">" + s + "\n</data>";
  }
  if (encoding == "xml") {
    std::string s;
    // An empty cell is written as a tile element without a gid attribute, so the importer has to
    // take a missing gid as 0.
    for (const uint32_t g : gids) s += g ? "<tile gid=\"" + std::to_string(g) + "\"/>" : "<tile/>";
    return "<data>" + s + "</data>";
  }
  // White space surrounds the digits here but not in the compressed forms below, so running
  // through the encodings covers both.
  if (encoding == "base64") return "<data encoding=\"base64\">\n   " + Base64(Le32(gids)) + "\n</data>";
  // Any other name ends up here and is written out as the compression attribute, but the bytes are
  // a zlib stream unless the name is "gzip". "zstd" therefore gives a zlib stream labelled zstd,
  // enough for a refusal that goes by the label.
  const int bits = encoding == "gzip" ? 15 + 16 : 15;
  return "<data encoding=\"base64\" compression=\"" + encoding + "\">" + Base64(Deflate(Le32(gids), bits)) + "</data>";
}

// A TMX map described by its parts. The defaults form a valid map of 3 x 2 cells; a test changes
// some fields and Text() puts them together. Nothing checks that the fields agree, so a test can
// also describe a broken map, such as a layer with fewer ids than width times height.
struct MapText {
  std::string orientation = "isometric";
  int width = 3, height = 2, tileWidth = 64, tileHeight = 32;
  // With firstgid 1, the ids 1, 2 and 3 in the layers are the red, green and blue tile of
  // TilesetPng, and 0 is an empty cell.
  std::string tileset =
      "<tileset firstgid=\"1\" name=\"ground\" tilewidth=\"64\" tileheight=\"32\" tilecount=\"3\" "
      "columns=\"3\"><image source=\"ground.png\" width=\"192\" height=\"32\"/></tileset>";
  // Ids run row by row. The upper layer's one tile lies over cell (2, 0), which the lower layer
  // leaves empty.
  std::vector<std::vector<uint32_t>> layers{{1, 2, 0, 3, 1, 2}, {0, 0, 3, 0, 0, 0}};
  std::string encoding = "csv";
  std::string firstData;  // the first layer's <data> element as it stands, when given
  // Raw text put after the last layer and before the closing map tag. It is not checked or
  // escaped, so it can add further elements or break the XML.
  std::string extra;

  std::string Text() const {
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.8\" tiledversion=\"1.8.2\" orientation=\"" +
        orientation + "\" renderorder=\"right-down\" width=\"" + std::to_string(width) + "\" height=\"" +
        std::to_string(height) + "\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" +
        std::to_string(tileHeight) + "\" infinite=\"0\" nextlayerid=\"3\" nextobjectid=\"1\">\n" + tileset + "\n";
    // Writes the layers in order, the lower one first. firstData replaces the data of layer 0
    // alone; the others still go through Data().
    for (size_t i = 0; i < layers.size(); ++i)
      s += " <layer id=\"" + std::to_string(i + 1) + "\" name=\"L" + std::to_string(i) + "\" width=\"" +
           std::to_string(width) + "\" height=\"" + std::to_string(height) + "\">\n  " +
           (i == 0 && !firstData.empty() ? firstData : Data(layers[i], encoding)) + "\n </layer>\n";
    return s + extra + "</map>\n";
  }
};

// Gives each test a scratch folder with the tileset image in it. Import writes the map there and
// sends the results to "out", where the files take the map's name: meadow.map, meadow.lua,
// meadow_0.bmp and so on. A test that imports twice removes "out" in between, or files of the
// first run could pass for those of the second.
class MaptoolTest : public ::testing::Test {
 protected:
  ScratchDir dir{"maptool"};
  void SetUp() override { ASSERT_TRUE(WriteFile(dir / "ground.png", TilesetPng())); }
  // Fails the test only when the map cannot be written. The tool's exit status is left to the
  // caller, because a refusal is the expected result in some tests.
  ToolRun Import(const MapText& map, const std::string& name = "meadow.tmx") {
    EXPECT_TRUE(WriteFile(dir / name, map.Text()));
    return Maptool({"import", dir / name, dir / "out"});
  }
};

TEST_F(MaptoolTest, EveryLayerEncodingGivesTheSameFiles) {
  std::string firstMap, firstLua, firstPicture;
  for (const std::string encoding : {"csv", "xml", "base64", "zlib", "gzip"}) {
    SCOPED_TRACE(encoding);
    fs::remove_all(dir / "out");
    MapText map;
    map.encoding = encoding;
    const ToolRun run = Import(map);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::string bytes = ReadFile(dir / "out/meadow.map");
    // A header of 28 bytes, six tiles of 12 bytes and 8 bytes at the end: 108 in all.
    ASSERT_EQ(bytes.size(), 28u + 6 * 12 + 8);
    // The first encoding, csv, supplies the files that the later ones are compared with. Its
    // content is checked by value after the loop, so all five cannot agree on a wrong result
    // unnoticed.
    if (firstMap.empty()) {
      firstMap = bytes;
      firstLua = ReadFile(dir / "out/meadow.lua");
      firstPicture = ReadFile(dir / "out/meadow_2.bmp");
    }
    EXPECT_EQ(bytes, firstMap);
    EXPECT_EQ(ReadFile(dir / "out/meadow.lua"), firstLua);
    EXPECT_EQ(ReadFile(dir / "out/meadow_2.bmp"), firstPicture);
  }
  // Tile ids 1, 2, 3 in slots 0, 1, 2; the first layer is texture 0, the second texture 1.
  EXPECT_EQ(GetInt(firstMap, 4), 3);
  EXPECT_EQ(GetInt(firstMap, 8), 2);
  EXPECT_EQ(GetInt(firstMap, 12), -1);
  // The texture slots expected for the default layers: each id less one, and -1 for an empty cell.
  // A tile's record holds the lower slot at its byte 0, the upper at byte 4 and the walkable mark
  // at byte 8.
  const int lower[6] = {0, 1, -1, 2, 0, 1}, upper[6] = {-1, -1, 2, -1, -1, -1};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(GetInt(firstMap, 28 + 12 * i), lower[i]) << i;
    EXPECT_EQ(GetInt(firstMap, 32 + 12 * i), upper[i]) << i;
    EXPECT_EQ(firstMap[36 + 12 * i], 1) << "walkable " << i;
  }
  // The six tiles end at byte 28 + 72 = 100; the two integers that close the file are both 0.
  EXPECT_EQ(GetInt(firstMap, 28 + 72), 0);
  EXPECT_EQ(GetInt(firstMap, 32 + 72), 0);
  const std::string out = (dir / "out");
  // The script's first line is skipped, so its wording may change freely. The rest must match
  // exactly, including the output folder as it was given on the command line.
  EXPECT_EQ(firstLua.substr(firstLua.find('\n') + 1), "CGraphicSystem.LoadTexture(0, \"" + out +
                                                          "/meadow_0.bmp\", 64, 36)\n"
                                                          "CGraphicSystem.LoadTexture(1, \"" +
                                                          out +
                                                          "/meadow_1.bmp\", 64, 36)\n"
                                                          "CGraphicSystem.LoadTexture(2, \"" +
                                                          out + "/meadow_2.bmp\", 64, 36)\n");
}

TEST_F(MaptoolTest, AnExternalTilesetGivesTheSameFilesAsAnEmbeddedOne) {
  MapText map;
  ASSERT_EQ(Import(map).status, 0);
  const std::string embedded = ReadFile(dir / "out/meadow.map"), picture = ReadFile(dir / "out/meadow_1.bmp");
  fs::create_directories(dir / "sets");
  // The image moves away from the map, so its source "ground.png" can be found only by starting
  // from the folder of the tileset file.
  fs::rename(dir / "ground.png", dir / "sets/ground.png");
  ASSERT_TRUE(
      WriteFile(dir / "sets/ground.tsx",
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.8\" name=\"ground\" tilewidth=\"64\" "
                "tileheight=\"32\" tilecount=\"3\" columns=\"3\"><image source=\"ground.png\" width=\"192\" "
                "height=\"32\"/></tileset>\n"));
  // The first id stays in the map while the rest of the description moves to the tileset file, so
  // the tile ids in the layers keep their meaning.
  map.tileset = "<tileset firstgid=\"1\" source=\"sets/ground.tsx\"/>";
  fs::remove_all(dir / "out");
  const ToolRun run = Import(map);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadFile(dir / "out/meadow.map"), embedded);
  EXPECT_EQ(ReadFile(dir / "out/meadow_1.bmp"), picture);
}

// A tileset image whose pixel (x, y) is the opaque colour 0x00xxyy (x and y below 256),
// so that a picture's pixel names the image pixel it came from.
std::string CoordinatePng(int width, int height) {
  PngPicture p;
  p.width = width;
  p.height = height;
  p.colourType = PngPicture::kRgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.samples.insert(p.samples.end(), {0, uint16_t(x), uint16_t(y)});
  return PngBytes(p);
}

uint32_t PicturePixel(const std::string& bmp, int x, int y) {
  Vorn2DEngine::platform::DecodedImage image;
  EXPECT_TRUE(Vorn2DEngine::platform::image_files::Decode(bmp.c_str(), &image)) << bmp;
  EXPECT_EQ(image.width, 64);
  EXPECT_EQ(image.height, 36);
  // Pixels are stored row by row, and the mask drops the top byte. A picture of another size
  // yields 0xDEAD, a colour none of the tests expects, instead of an index that might lie outside
  // it.
  return image.width == 64 && image.height == 36 ? image.pixels[y * 64 + x] & 0xFFFFFF : 0xDEADu;
}

// The picture of a tile is the part of its image Tiled draws over the cell's 64 × 36
// picture: the image's bottom row on the cell's bottom row (31), nothing below it.
TEST_F(MaptoolTest, TilePicturesAreCutWhereTiledDrawsThem) {
  // A gid's tile starts at margin + column * (64 + spacing) across and margin + row * (tileHeight
  // + spacing) down, in a tileset two tiles wide. Gid 4 with margin 2 and spacing 3 is column 1,
  // row 1: it starts at (69, 37), or 0x45 and 0x25, hence 0x004525 at the picture's (0, 0). A tile
  // 64 high has its row 63 on picture row 31, so picture row 0 shows its row 32.
  struct Case {
    const char* what;
    struct {
      int tileHeight, margin, spacing;
      uint32_t gid;
    } set;
    // The exact text on standard error of an import that succeeds; an empty string means that
    // nothing may be printed.
    const char* note;
    struct Probe {
      int x, y;
      uint32_t colour;
    } probes[4];
  } cases[] = {
      {"a tile of the cell's height",
       {32, 0, 0, 2},
       "",
       {{0, 0, 0x004000}, {63, 31, 0x007F1F}, {5, 32, 0xFF00FF}, {5, 35, 0xFF00FF}}},
      {"a tall tile, its top cut",
       {64, 0, 0, 1},
       "maptool: tiles taller than 36 pixels are cut to the cell's 64 x 36 picture\n",
       {{0, 0, 0x000020}, {7, 31, 0x00073F}, {7, 32, 0xFF00FF}, {63, 35, 0xFF00FF}}},
      {"a short tile on the cell's bottom",
       {16, 0, 0, 1},
       "",
       {{3, 15, 0xFF00FF}, {3, 16, 0x000300}, {3, 31, 0x00030F}, {3, 32, 0xFF00FF}}},
      {"margin and spacing",
       {32, 2, 3, 4},
       "",
       {{0, 0, 0x004525}, {63, 31, 0x008444}, {0, 32, 0xFF00FF}, {10, 10, 0x004F2F}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    const auto& c = test.set;
    // Two tiles, the gap between them and a margin on both sides. The last case gives 128 + 3 + 4
    // = 135 by 64 + 3 + 4 = 71; each side must stay below 256 for CoordinatePng.
    const int across = 2 * 64 + c.spacing + 2 * c.margin, down = 2 * c.tileHeight + c.spacing + 2 * c.margin;
    ASSERT_TRUE(WriteFile(dir / "coords.png", CoordinatePng(across, down)));
    MapText map;
    map.width = 1;
    map.height = 1;
    // A single cell uses a single tile, which lands in slot 0 whatever its gid; the probes can
    // therefore read meadow_0.bmp in every case.
    map.layers = {{c.gid}};
    map.tileset = "<tileset firstgid=\"1\" name=\"c\" tilewidth=\"64\" tileheight=\"" + std::to_string(c.tileHeight) +
                  "\" spacing=\"" + std::to_string(c.spacing) + "\" margin=\"" + std::to_string(c.margin) +
                  "\" tilecount=\"4\" columns=\"2\"><image source=\"coords.png\"/></tileset>";
    fs::remove_all(dir / "out");
    const ToolRun run = Import(map);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, test.note);
    for (const auto& p : test.probes)
      EXPECT_EQ(PicturePixel(dir / "out/meadow_0.bmp", p.x, p.y), p.colour) << p.x << ", " << p.y;
  }
}

// A BMP tileset (no alpha: every pixel opaque, whatever a 32-bit BMP's fourth byte)
// cuts the same pictures as a PNG of the same pixels.
TEST_F(MaptoolTest, ABmpTilesetGivesThePicturesOfThePng) {
  MapText map;
  map.layers = {{1, 2, 0, 2, 1, 0}};
  const std::string tileset =
      "<tileset firstgid=\"1\" name=\"c\" tilewidth=\"64\" tileheight=\"40\" tilecount=\"2\" "
      "columns=\"2\"><image source=\"coords.";
  map.tileset = tileset + "png\"/></tileset>";
  ASSERT_TRUE(WriteFile(dir / "coords.png", CoordinatePng(128, 40)));
  ASSERT_EQ(Import(map).status, 0);
  const std::string fromPng[2] = {ReadFile(dir / "out/meadow_0.bmp"), ReadFile(dir / "out/meadow_1.bmp")};
  BmpOptions zeroFourthByte;
  zeroFourthByte.bitsPerPixel = 32;
  // The same 0x00xxyy colours as in CoordinatePng, so the two imports differ only in the image
  // format.
  ASSERT_TRUE(WriteBmp(dir / "coords.bmp", MakePicture(128, 40, [](int x, int y) { return uint32_t(x << 8 | y); }),
                       zeroFourthByte));
  map.tileset = tileset + "bmp\"/></tileset>";
  fs::remove_all(dir / "out");
  ASSERT_EQ(Import(map).status, 0);
  EXPECT_EQ(ReadFile(dir / "out/meadow_0.bmp"), fromPng[0]);
  EXPECT_EQ(ReadFile(dir / "out/meadow_1.bmp"), fromPng[1]);
  // The second tile starts at x = 64, and a tile 40 high loses its top 8 rows. Picture pixel (1,
  // 2) is therefore image pixel (65, 10), the colour 0x00410A.
  EXPECT_EQ(PicturePixel(dir / "out/meadow_1.bmp", 1, 2), 0x004000 | 1 << 8 | 10);
}

// Half-transparent pixels and the tileset's transparent colour become the colour key;
// the key colour itself, opaque, is kept visible as its neighbour.
TEST_F(MaptoolTest, TransparencyBecomesTheColourKey) {
  PngPicture p;
  p.width = 64;
  p.height = 32;
  p.colourType = PngPicture::kRgba;
  // Pairs of colour and alpha, one for each band of ten pixels, the last running on to the right
  // edge. 127 and 128 lie on either side of the limit for transparency, and 0x00FE00 is one step
  // from the transparent colour, which must match exactly.
  const uint32_t colours[5][2] = {{0x102030, 127}, {0x102030, 128}, {0xFF00FF, 255}, {0x00FF00, 255}, {0x00FE00, 255}};
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) {
      const uint32_t* c = colours[std::min(x / 10, 4)];
      p.samples.insert(p.samples.end(),
                       {uint16_t(c[0] >> 16), uint16_t((c[0] >> 8) & 0xFF), uint16_t(c[0] & 0xFF), uint16_t(c[1])});
    }
  ASSERT_TRUE(WriteFile(dir / "keyed.png", PngBytes(p)));
  MapText map;
  map.width = map.height = 1;
  map.layers = {{1}};
  map.tileset =
      "<tileset firstgid=\"1\" name=\"k\" tilewidth=\"64\" tileheight=\"32\"><image source=\"keyed.png\" "
      "trans=\"00ff00\"/></tileset>";
  const ToolRun run = Import(map);
  ASSERT_EQ(run.status, 0) << run.err;
  const uint32_t expected[5] = {0xFF00FF, 0x102030, 0xFE00FF, 0xFF00FF, 0x00FE00};
  // Reads each band in its middle, at x = 5, 15, 25, 35 and 45.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(PicturePixel(dir / "out/meadow_0.bmp", 10 * i + 5, 20), expected[i]) << i;
}

// One map to be refused. The name becomes part of the test's name, so it may hold only letters and
// digits. A null line means that the wording is left open and just the number of lines is checked.
struct Refused {
  const char* name;
  void (*change)(MapText&);
  const char* line;  // the line on standard error
};

// Each entry alters a fresh default MapText, which by itself imports without complaint, so the
// refusal is due to the change made here.
const Refused kRefused[] = {
    {"Orthogonal", [](MapText& m) { m.orientation = "orthogonal"; },
     "maptool: a map of orientation \"orthogonal\": only isometric maps are imported\n"},
    {"Hexagonal", [](MapText& m) { m.orientation = "hexagonal"; },
     "maptool: a map of orientation \"hexagonal\": only isometric maps are imported\n"},
    {"Staggered", [](MapText& m) { m.orientation = "staggered"; },
     "maptool: a map of orientation \"staggered\": only isometric maps are imported\n"},
    {"OtherGrid", [](MapText& m) { m.tileWidth = 32, m.tileHeight = 16; },
     "maptool: a grid of 32 x 16 pixels: the engine's grid is 64 x 32\n"},
    {"Zstd", [](MapText& m) { m.encoding = "zstd"; }, "maptool: layer data: zstd compression is not imported yet\n"},
    {"ThreeLayers", [](MapText& m) { m.layers.push_back(m.layers[0]); },
     "maptool: 3 tile layers: the engine's tiles hold two\n"},
    {"FlippedTile", [](MapText& m) { m.layers[0][1] |= 0x80000000u; },
     "maptool: layer \"L0\": flipped tiles are not imported yet\n"},
    {"ShortLayer", [](MapText& m) { m.layers[0].pop_back(); }, "maptool: layer data: CSV of other than 6 tile ids\n"},
    {"UnknownTile", [](MapText& m) { m.layers[0][0] = 4; }, "maptool: tile id 4 lies beyond its tileset's 3 tiles\n"},
    {"BadBase64", [](MapText& m) { m.firstData = "<data encoding=\"base64\">AAAA@AAA</data>"; },
     "maptool: layer data: not base64\n"},
    // 16 MiB of zeros in a stream of a few kilobytes, for a layer of 24 bytes.
    {"InflatesBeyondTheLayer",
     [](MapText& m) {
       m.firstData = "<data encoding=\"base64\" compression=\"zlib\">" +
                     Base64(Deflate(std::string(16 << 20, '\0'), 15)) + "</data>";
     },
     "maptool: layer data: a damaged zlib stream or one not 6 tiles long\n"},
    {"TruncatedGzip",
     [](MapText& m) {
       const std::string gz = Deflate(Le32(m.layers[0]), 15 + 16);
       // A gzip stream ends with 8 bytes of checksum and length. Cutting 6 leaves the compressed
       // data whole, so all 24 bytes of the layer can still be inflated; the importer must notice
       // that the stream never reached its end.
       m.firstData = "<data encoding=\"base64\" compression=\"gzip\">" + Base64(gz.substr(0, gz.size() - 6)) +
                     "</data>";
     },
     "maptool: layer data: a damaged gzip stream or one not 6 tiles long\n"},
    {"NotXml", [](MapText& m) { m.extra = "<layer"; }, nullptr},
    {"ObjectLayer", [](MapText& m) { m.extra = "<objectgroup id=\"9\" name=\"things\"/>\n"; },
     "maptool: <objectgroup> \"things\": layers of this kind are not imported yet\n"},
    {"TooWide", [](MapText& m) { m.width = 3000, m.layers = {}; },
     "maptool: a map of 3000 x 2 tiles: the engine's maps have sides from 1 to 2048\n"},
    {"ImageOutside",
     [](MapText& m) {
       m.tileset =
           "<tileset firstgid=\"1\" name=\"g\" tilewidth=\"64\" tileheight=\"32\"><image "
           "source=\"../ground.png\"/></tileset>";
     },
     "maptool: \"../ground.png\" lies outside the map's folder\n"},
    {"ImageAbsolute",
     [](MapText& m) {
       m.tileset =
           "<tileset firstgid=\"1\" name=\"g\" tilewidth=\"64\" tileheight=\"32\"><image "
           "source=\"/etc/passwd\"/></tileset>";
     },
     "maptool: \"/etc/passwd\" lies outside the map's folder\n"},
    {"TilesetOutside", [](MapText& m) { m.tileset = "<tileset firstgid=\"1\" source=\"../../etc/passwd.tsx\"/>"; },
     "maptool: \"../../etc/passwd.tsx\" lies outside the map's folder\n"},
};

class MaptoolRefusalTest : public MaptoolTest, public ::testing::WithParamInterface<Refused> {};

TEST_P(MaptoolRefusalTest, PrintsOneLineAndWritesNoMap) {
  MapText map;
  GetParam().change(map);
  // The map lies one folder down, so that "../ground.png" names a file that exists.
  fs::create_directories(dir / "maps");
  // The default tileset needs its image beside the map. Without this copy, the cases that leave
  // the tileset alone could be refused for a missing image instead of their own fault.
  fs::copy_file(dir / "ground.png", dir / "maps/ground.png");
  const ToolRun run = Import(map, "maps/meadow.tmx");
  EXPECT_EQ(run.status, 1);
  if (GetParam().line)
    EXPECT_EQ(run.err, GetParam().line);
  else
    EXPECT_EQ(LineCount(run.err), 1) << run.err;
  // The output folder is still the one beside "maps", since Import moves only the map with the
  // name it is given.
  EXPECT_FALSE(fs::exists(dir / "out/meadow.map"));
}

// Names the tests after their entries, ending in "/Zstd" for example, where the default would be a
// bare index.
INSTANTIATE_TEST_SUITE_P(Maps, MaptoolRefusalTest, ::testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A link in the map's folder is followed before the folder is checked.
TEST_F(MaptoolTest, ALinkLeadingOutsideTheFolderIsRefused) {
  // The link lies beside the map and its name holds no "..", so only following it shows where it
  // leads. The message still quotes the source as the tileset wrote it.
  fs::create_symlink("/etc/passwd", dir / "linked.png");
  MapText map;
  map.tileset =
      "<tileset firstgid=\"1\" name=\"g\" tilewidth=\"64\" tileheight=\"32\"><image source=\"linked.png\"/></tileset>";
  const ToolRun run = Import(map);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "maptool: \"linked.png\" lies outside the map's folder\n");
}

// These runs need no scratch folder. The test creates neither a.tmx nor missing.tmx, so a bad
// option must be reported before the map is opened.
TEST(MaptoolCommandLine, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* err;
  } cases[] = {
      {{}, 1, "maptool: no command (maptool --help tells the commands)\n"},
      {{"export"}, 1, "maptool: unknown command \"export\"\n"},
      {{"import", "a.tmx"}, 1, "maptool: import takes MAP OUTDIR [--first-texture N]\n"},
      {{"import", "a.tmx", "out", "--first-texture", "2048"},
       1,
       "maptool: --first-texture \"2048\" is no texture slot from 0 to 2047\n"},
      {{"import", "a.tmx", "out", "--first", "1"}, 1, "maptool: unknown option \"--first\"\n"},
      {{"import", "missing.tmx", "out"}, 1, "maptool: missing.tmx: cannot be read\n"},
      {{"--help"}, 0, ""},
  };
  for (const Case& c : cases) {
    const ToolRun run = Maptool(c.args);
    EXPECT_EQ(run.status, c.status) << c.err;
    EXPECT_EQ(run.err, c.err);
    // A failure prints exactly one line on standard error. Help prints none there; its text goes
    // to standard output, which is checked after the loop.
    EXPECT_EQ(LineCount(run.err), c.status ? 1 : 0);
  }
  EXPECT_NE(Maptool({"--help"}).out.find("maptool import MAP OUTDIR [--first-texture N]"), std::string::npos);
}

// Imported, loaded through the script and the world manager, drawn into a render surface.
TEST_F(MaptoolTest, TheImportedMapDrawsAsTiledShowsIt) {
  MapText map;
  map.encoding = "zlib";
  ASSERT_TRUE(WriteFile(dir / "meadow.tmx", map.Text()));
  // Called directly because Import passes no options. Starting at 100, the three tiles take the
  // slots 100 to 102, and the checks on 99 and 103 below show that no neighbouring slot is filled.
  const ToolRun run = Maptool({"import", dir / "meadow.tmx", dir / "out", "--first-texture", "100"});
  ASSERT_EQ(run.status, 0) << run.err;

  using namespace Vorn2DEngine;
  CRoot* root = CreateRoot();
  ASSERT_TRUE(root->Init("maptool.log", 320, 240, 32));
  CGraphicSystem* gs = root->GetGraphicSystem();
  // The script loads the tile pictures into the slots that the map's tiles refer to, so it has to
  // run before the map is drawn.
  EXPECT_TRUE(root->GetLUA()->DoFile((dir / "out/meadow.lua").c_str()));
  EXPECT_TRUE(gs->IsTextureValid(100) && gs->IsTextureValid(102));
  EXPECT_FALSE(gs->IsTextureValid(99) || gs->IsTextureValid(103));
  ASSERT_TRUE(root->GetWorldManager()->LoadMap(0, (dir / "out/meadow.map").c_str()));
  ASSERT_TRUE(gs->CreateRenderSurface(0));
  CRenderSurface* rs = gs->renderSurfaces[0];
  ASSERT_TRUE(rs->Create(320, 240));
  // Moves the drawing 100 pixels to the right. The cell (0, 1) starts 32 pixels left of the map's
  // origin, and its left half would otherwise fall off the surface.
  rs->SetViewOffset(-100, 0);
  gs->Clear(0, 0);
  ASSERT_TRUE(gs->DrawMap(0, false, 0));
  // The centre of the cell (x, y)'s diamond, on the surface.
  auto centre = [&](int x, int y) {
    // A step in x moves a cell 32 pixels right and 16 down, a step in y 32 left and 16 down; the
    // last 32 and 16 lead from the picture's corner to its centre. The cell (1, 0) is thus read at
    // (164, 32).
    return rs->surface->PixelAt(100 + 32 * x - 32 * y + 32, 16 * x + 16 * y + 16) & 0xFFFFFF;
  };
  EXPECT_EQ(centre(0, 0), kRed);
  EXPECT_EQ(centre(1, 0), kGreen);
  EXPECT_EQ(centre(2, 0), kBlue);  // the upper layer's tile over an empty lower one
  EXPECT_EQ(centre(0, 1), kBlue);
  EXPECT_EQ(centre(1, 1), kRed);
  // The transparent top-left corner of the cell (1, 0), drawn after the cell (0, 0),
  // leaves that cell's diamond visible, and the blue tile's opaque key pixel is drawn.
  EXPECT_EQ(rs->surface->PixelAt(100 + 32 + 2, 16 + 2) & 0xFFFFFF, kRed);
  // The cell (2, 0) starts at (164, 32), so its pixel (1, 16) is at (165, 48). It appears as
  // 0xFE00FF because the import shifts an opaque key colour by one step; unshifted, it would be
  // left out as transparent.
  EXPECT_EQ(rs->surface->PixelAt(100 + 64 + 1, 32 + 16) & 0xFFFFFF, 0xFE00FFu);
  root->Shutdown();
  delete root;
}

}  // namespace
