#pragma once
// A Tiled map turned into the engine's files in a folder: NAME.map, one 64 × 36 BMP per
// tile used, and NAME.lua loading those pictures into texture slots from a first slot.
#include <filesystem>
#include <iosfwd>

namespace maptool {

// Throws Refusal (TiledMap.h) when the map cannot be imported faithfully; what is
// imported in a simpler form is told on `notes`, one line each.
void Import(const std::filesystem::path& map, const std::filesystem::path& outDir, int firstTexture,
            std::ostream& notes);

}  // namespace maptool
