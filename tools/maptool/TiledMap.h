#pragma once
// A Tiled map as the importer needs it: the grid, the tile layers' global tile ids and
// the image tilesets, read from a TMX file and the TSX files it names.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace maptool {

// A refusal: one line for standard error, without the program's name.
struct Refusal : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Tileset {
  uint32_t firstGid = 1;
  int tileWidth = 0, tileHeight = 0, spacing = 0, margin = 0, tileCount = 0, columns = 0;
  std::filesystem::path image;  // inside the map's folder
  bool hasTransparentColour = false;
  uint32_t transparentColour = 0;  // 0xRRGGBB, the image's colour drawn as nothing
};

struct TileLayer {
  std::string name;
  std::vector<uint32_t> gids;  // width × height, row by row; 0 = no tile
};

struct TiledMap {
  int width = 0, height = 0;
  std::vector<Tileset> tilesets;  // in rising firstGid order
  std::vector<TileLayer> layers;  // bottom to top
};

// The largest side of a map the engine loads.
constexpr int kMaxSide = 2048;

// Reads the TMX file; throws Refusal naming what is wrong or not imported.
TiledMap ReadTmx(const std::filesystem::path& file);

// `name` as it stands in `file` (a map or tileset), resolved against that file's folder;
// throws Refusal when it leads outside `root` (the map's folder).
std::filesystem::path Inside(const std::filesystem::path& root, const std::filesystem::path& file,
                             const std::string& name);

// Layer data as Tiled writes it: the decoded bytes of base64 text, inflated when
// `compression` is "zlib" or "gzip"; exactly `bytes` long or a Refusal.
std::string DecodeLayerBytes(const std::string& text, const std::string& compression, size_t bytes);

}  // namespace maptool
