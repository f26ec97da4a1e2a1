// The import: each tile id in use gets one texture slot and one picture, cut from its
// tileset's image where Tiled draws it over the cell; the first tile layer fills the
// tiles' lower texture, the second their upper one.
#include "MapImport.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "TiledMap.h"
#include "graphics/CGraphicSystem.h"
#include "platform/ImageFiles.h"
#include "world/CMap.h"
#include "world/internal/MapFile.h"

namespace fs = std::filesystem;

namespace maptool {
namespace {

enum : int { kPictureWidth = 64, kPictureHeight = 36, kCellHeight = 32, kTextureSlots = Vorn2DEngine::CGraphicSystem::kTextureSlots };
constexpr uint32_t kFlipBits = 0xF0000000u;  // flips and hexagonal rotation
constexpr uint32_t kColourKey = 0xFF00FF;

// The colour a source pixel becomes: nothing (the colour key) when less than half
// opaque (a BMP's pixels are all opaque) or of the tileset's transparent colour; the key colour itself, opaque in the
// source, moves to its nearest neighbour so that it stays visible.
uint32_t EngineColour(uint32_t argb, bool bitmapFile, const Tileset& ts) {
  const uint32_t rgb = argb & 0xFFFFFF;
  if ((!bitmapFile && (argb >> 24) < 128) || (ts.hasTransparentColour && rgb == ts.transparentColour))
    return kColourKey;
  return rgb == kColourKey ? 0xFE00FF : rgb;
}

bool WriteBmp(const fs::path& path, const std::vector<uint32_t>& pixels) {
  const int rowBytes = kPictureWidth * 3, imageBytes = rowBytes * kPictureHeight;
  std::string f(54, '\0');
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) f[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  f[0] = 'B';
  f[1] = 'M';
  put(2, 54 + imageBytes, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, kPictureWidth, 4);
  put(22, kPictureHeight, 4);  // bottom row first
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, imageBytes, 4);
  for (int y = kPictureHeight - 1; y >= 0; --y)
    for (int x = 0; x < kPictureWidth; ++x) {
      const uint32_t p = pixels[y * kPictureWidth + x];
      f.push_back(static_cast<char>(p & 0xFF));
      f.push_back(static_cast<char>((p >> 8) & 0xFF));
      f.push_back(static_cast<char>((p >> 16) & 0xFF));
    }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(f.data(), static_cast<std::streamsize>(f.size()));
  return static_cast<bool>(out.flush());
}

struct LoadedTileset {
  const Tileset* ts;
  Vorn2DEngine::platform::DecodedImage image;
  int columns;
  int count;  // tiles the image holds
};

const Tileset& TilesetOf(const TiledMap& map, uint32_t gid) {
  const Tileset* found = nullptr;
  for (const Tileset& ts : map.tilesets)
    if (ts.firstGid <= gid) found = &ts;
  if (!found) throw Refusal("tile id " + std::to_string(gid) + " belongs to no tileset");
  return *found;
}

// The tile's picture as the engine draws it over the cell's box: Tiled puts the bottom
// of a tile's image on the bottom of the cell, so the box's row r shows the image's row
// r + tileHeight − 32, and rows without an image row are the colour key.
std::vector<uint32_t> CutTile(const LoadedTileset& lt, uint32_t localId) {
  const Tileset& ts = *lt.ts;
  const int col = static_cast<int>(localId % lt.columns), row = static_cast<int>(localId / lt.columns);
  const int left = ts.margin + col * (ts.tileWidth + ts.spacing), top = ts.margin + row * (ts.tileHeight + ts.spacing);
  std::vector<uint32_t> pixels(kPictureWidth * kPictureHeight, kColourKey);
  for (int y = 0; y < kPictureHeight; ++y) {
    const int sy = y + ts.tileHeight - kCellHeight;
    if (sy < 0 || sy >= ts.tileHeight) continue;
    for (int x = 0; x < kPictureWidth; ++x)
      pixels[y * kPictureWidth + x] = EngineColour(lt.image.pixels[(top + sy) * lt.image.width + left + x],
                                                   lt.image.bitmapFile, ts);
  }
  return pixels;
}

// A Lua string literal of the path.
std::string LuaString(const std::string& s) {
  std::string out = "\"";
  for (const char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out + "\"";
}

}  // namespace

void Import(const fs::path& mapFile, const fs::path& outDir, int firstTexture, std::ostream& notes) {
  const TiledMap map = ReadTmx(mapFile);

  // Tile ids in use, each given the next slot in rising id order.
  std::map<uint32_t, int> slots;
  for (const TileLayer& layer : map.layers)
    for (const uint32_t gid : layer.gids) {
      if (gid & kFlipBits) throw Refusal("layer \"" + layer.name + "\": flipped tiles are not imported yet");
      if (gid) slots.emplace(gid, 0);
    }
  if (slots.size() > static_cast<size_t>(kTextureSlots - firstTexture))
    throw Refusal(std::to_string(slots.size()) + " tile pictures from slot " + std::to_string(firstTexture) +
                  " do not fit the engine's 2048 texture slots");
  int next = firstTexture;
  for (auto& entry : slots) entry.second = next++;

  // The tilesets whose tiles are in use, their images decoded once.
  std::map<const Tileset*, LoadedTileset> images;
  bool cut = false;
  for (const auto& entry : slots) {
    const Tileset& ts = TilesetOf(map, entry.first);
    if (images.count(&ts)) continue;
    if (ts.tileWidth != kPictureWidth)
      throw Refusal("tileset of " + std::to_string(ts.tileWidth) +
                    " pixels wide tiles: the engine's tiles are 64 wide");
    LoadedTileset lt{&ts, {}, 0, 0};
    if (!Vorn2DEngine::platform::image_files::Decode(ts.image.c_str(), &lt.image))
      throw Refusal(ts.image.string() + ": not a picture the engine reads (BMP or PNG)");
    const int across = (lt.image.width - 2 * ts.margin + ts.spacing) / (ts.tileWidth + ts.spacing);
    const int down = (lt.image.height - 2 * ts.margin + ts.spacing) / (ts.tileHeight + ts.spacing);
    lt.columns = ts.columns > 0 ? std::min(ts.columns, across) : across;
    if (lt.columns < 1 || down < 1) throw Refusal(ts.image.string() + ": smaller than one tile");
    lt.count = ts.tileCount > 0 ? std::min(ts.tileCount, lt.columns * down) : lt.columns * down;
    images.emplace(&ts, std::move(lt));
    cut = cut || ts.tileHeight > kPictureHeight;
  }

  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir)) throw Refusal(outDir.string() + ": cannot be made a folder");
  const std::string name = mapFile.stem().string();

  std::string lua = "-- The tile pictures of " + mapFile.filename().string() +
                    ", made by maptool: run before LoadMap.\n";
  for (const auto& [gid, slot] : slots) {
    const Tileset& ts = TilesetOf(map, gid);
    const LoadedTileset& lt = images.at(&ts);
    const uint32_t localId = gid - ts.firstGid;
    if (localId >= static_cast<uint32_t>(lt.count))
      throw Refusal("tile id " + std::to_string(gid) + " lies beyond its tileset's " + std::to_string(lt.count) +
                    " tiles");
    const std::string picture = name + "_" + std::to_string(slot) + ".bmp";
    if (!WriteBmp(outDir / picture, CutTile(lt, localId)))
      throw Refusal((outDir / picture).string() + ": cannot be written");
    lua += "CGraphicSystem.LoadTexture(" + std::to_string(slot) + ", " +
           LuaString((outDir / picture).generic_string()) + ", 64, 36)\n";
  }

  Vorn2DEngine::CMap engineMap;
  engineMap.width = map.width;
  engineMap.height = map.height;
  const size_t cells = static_cast<size_t>(map.width) * map.height;
  engineMap.tiles = new Vorn2DEngine::Tile[cells];
  for (size_t i = 0; i < cells; ++i) {
    Vorn2DEngine::Tile& t = engineMap.tiles[i];
    int* layerTexture[2] = {&t.texture0, &t.texture1};
    for (int l = 0; l < 2; ++l) {
      const uint32_t gid = l < static_cast<int>(map.layers.size()) ? map.layers[l].gids[i] : 0;
      *layerTexture[l] = gid ? slots.at(gid) : -1;
    }
    t.walkable = 1;
    t.hidden = 1;
    t.reserved[0] = t.reserved[1] = 0;
  }
  const fs::path mapOut = outDir / (name + ".map");
  if (!Vorn2DEngine::internal::WriteMapFile(engineMap, mapOut.c_str()))
    throw Refusal(mapOut.string() + ": cannot be written");
  std::ofstream script(outDir / (name + ".lua"), std::ios::trunc);
  script << lua;
  if (!script.flush()) throw Refusal((outDir / (name + ".lua")).string() + ": cannot be written");
  if (cut) notes << "maptool: tiles taller than 36 pixels are cut to the cell's 64 x 36 picture\n";
}

}  // namespace maptool
