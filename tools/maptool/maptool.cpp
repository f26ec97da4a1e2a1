// maptool: imports a Tiled map into the engine's files.
//   maptool import MAP OUTDIR [--first-texture N]
// Exit status 0 only when everything was written; a refusal is one line on standard error.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "MapImport.h"
#include "TiledMap.h"
#include "graphics/CGraphicSystem.h"

namespace {

const char kUsage[] =
    "usage: maptool import MAP OUTDIR [--first-texture N]\n"
    "  Reads the isometric Tiled map MAP (TMX, a 64 x 32 grid) and writes into OUTDIR:\n"
    "  NAME.map (the engine's map file), NAME_<slot>.bmp (one 64 x 36 picture per tile\n"
    "  used) and NAME.lua, which loads those pictures into texture slots from N (0 when\n"
    "  not given). A game run from this folder does DoFile(\"OUTDIR/NAME.lua\") and then\n"
    "  LoadMap(m, \"OUTDIR/NAME.map\").\n";

// Gives back the failing exit status, so a caller can print the line and leave main in one
// statement.
int Refuse(const std::string& line) {
  std::cerr << "maptool: " << line << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  if (argc < 2) return Refuse("no command (maptool --help tells the commands)");
  if (std::strcmp(argv[1], "import") != 0) return Refuse(std::string("unknown command \"") + argv[1] + "\"");
  // The program name counts too: import MAP OUTDIR makes 4, the option with its value makes 6, and
  // 5 would be an option lacking its value.
  if (argc != 4 && argc != 6) return Refuse("import takes MAP OUTDIR [--first-texture N]");
  int first = 0;
  if (argc == 6) {
    if (std::strcmp(argv[4], "--first-texture") != 0) return Refuse(std::string("unknown option \"") + argv[4] + "\"");
    char* end = nullptr;
    // strtol sets errno on overflow but never clears it, so a stale ERANGE would refuse a good
    // number.
    errno = 0;
    const long v = std::strtol(argv[5], &end, 10);
    // An empty or non-numeric value leaves end at the start; "12x" parses as 12 but leaves end on
    // the x. The range is tested while v is still a long, so the cast to int cannot truncate.
    if (end == argv[5] || *end != '\0' || errno == ERANGE || v < 0 || v >= Vorn2DEngine::CGraphicSystem::kTextureSlots)
      return Refuse(std::string("--first-texture \"") + argv[5] + "\" is no texture slot from 0 to 2047");
    first = static_cast<int>(v);
  }
  try {
    // Only an exception from here turns the exit status to 1; a return counts as success.
    maptool::Import(argv[2], argv[3], first, std::cerr);
  } catch (const maptool::Refusal& r) {
    return Refuse(r.what());
  } catch (const std::exception& e) {
    return Refuse(std::string("failed: ") + e.what());
  }
  return 0;
}
