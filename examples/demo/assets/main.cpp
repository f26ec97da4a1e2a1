// The demo's asset generator: writes every picture, sound, the music, the intro video,
// the map file and the GUI window file of the demo into three folders below the output
// directory, one per pack (gfx, sfx, media); the build packs each with packtool.
//   demo_assets <output directory>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "../Assets.h"
#include "Audio.h"
#include "Painter.h"
#include "Pictures.h"
#include "fixtures/WavWriter.h"
#include "support/Support.h"

namespace {

using vorn_test::Le32;

std::string Byte(int v) { return std::string(1, static_cast<char>(v)); }

// The meadow: grass with darker patches, flowers and rocks, a dirt road, a stone yard
// closed by walls on three sides with a gate, every tile hidden until the hero sees it.
std::string MapFile() {
  const int n = demo::kMapSide;
  std::string bytes = Le32(0) + Le32(n) + Le32(n) + Le32(0) + Le32(demo::kTileFog) + Le32(demo::kMapUnitBound) +
                      Le32(demo::kMapObjectBound);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      int ground = demo_assets::Noise(x / 3, y / 3, 21) < 0.3f ? demo::kTileGrassDark : demo::kTileGrass;
      int upper = -1;
      const float r = demo_assets::Noise(x, y, 22);
      if (r < 0.08f) upper = demo::kTileFlowers;
      else if (r < 0.11f) upper = demo::kTileRocks;
      if (y == 9 || (x == 4 && y < 9)) ground = demo::kTileDirt, upper = -1;
      const bool yard = x >= 11 && x <= 17 && y >= 2 && y <= 8;
      if (yard) ground = demo::kTileStone, upper = -1;
      const bool wall = (x == 10 && y >= 1 && y <= 9 && y != 5) || ((y == 1 || y == 9) && x >= 10 && x <= 18 && x != 14) ||
                        (x == 18 && y >= 1 && y <= 9);
      if (wall) upper = demo::kTileWall;
      bytes += Le32(ground) + Le32(upper) + Byte(wall ? 0 : 1) + Byte(1) + Byte(0) + Byte(0);
    }
  }
  return bytes + Le32(0) + Le32(0);  // no units or objects: the game places them
}

struct WindowRecord {
  int slot, x, y, width, height;
  const char* text;
  int kind;  // 0 button, 1 edit box, 2 label, 3 picture
  bool visible;
  int normalTexture, pressedTexture;
};

// The GUI: the hero's panel with the name box and the figures, two buttons, and the LAN
// screen (hidden until opened).
std::string WindowFile() {
  using namespace demo;
  const WindowRecord windows[] = {
      {kWindowPanel, 560, 8, 232, 144, "", 3, true, kGuiPanel, -1},
      {kWindowNameLabel, 576, 14, 200, 20, "Name", 2, true, -1, -1},
      {kWindowNameEdit, 580, 36, 192, 28, "", 1, true, kGuiEdit, -1},
      {kWindowHealth, 576, 70, 200, 20, "Health", 2, true, -1, -1},
      {kWindowLevel, 576, 92, 200, 20, "Level", 2, true, -1, -1},
      {kWindowExperience, 576, 114, 200, 20, "Experience", 2, true, -1, -1},
      {kWindowLanButton, 664, 560, 128, 32, "LAN game", 0, true, kGuiButton, kGuiButtonPressed},
      {kWindowQuitButton, 528, 560, 128, 32, "Quit", 0, true, kGuiButton, kGuiButtonPressed},
      {kWindowHostButton, 336, 250, 128, 32, "Host", 0, false, kGuiButton, kGuiButtonPressed},
      {kWindowSearchButton, 336, 290, 128, 32, "Search", 0, false, kGuiButton, kGuiButtonPressed},
      {kWindowJoinButton, 336, 330, 128, 32, "Join", 0, false, kGuiButton, kGuiButtonPressed},
      {kWindowBackButton, 336, 370, 128, 32, "Back", 0, false, kGuiButton, kGuiButtonPressed},
      {kWindowLanStatus, 200, 200, 400, 24, "", 2, false, -1, -1},
  };
  std::string bytes = Le32(sizeof(windows) / sizeof(windows[0]));
  for (const WindowRecord& w : windows) {
    std::string text(260, '\0');
    std::memcpy(&text[0], w.text, std::strlen(w.text));
    bytes += Le32(w.slot) + Le32(0) + Le32(w.slot) + Le32(w.x) + Le32(w.y) + Le32(w.width) + Le32(w.height) + text +
             Le32(w.kind) + Byte(w.visible) + Byte(0) + Byte(0) + Byte(0) + Byte(0) + std::string(3, '\0') +
             Le32(w.normalTexture) + Le32(w.pressedTexture);
  }
  return bytes;
}

bool Fail(const char* what) {
  std::fprintf(stderr, "demo_assets: could not write %s\n", what);
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: demo_assets <output directory> <script file>\n");
    return 2;
  }
  const std::string out = argv[1];
  const std::string gfx = out + "/gfx", sfx = out + "/sfx", media = out + "/media";
  std::error_code ec;
  for (const std::string& dir : {gfx, sfx, media}) {
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    if (ec) return Fail(dir.c_str()), 1;
  }
  bool ok = demo_assets::WritePictures(gfx) || Fail("the pictures");
  ok = (vorn_test::WriteFile(gfx + "/" + demo::kGuiWindowFile, WindowFile()) || Fail("the window file")) && ok;
  ok = (demo_assets::WriteSounds(sfx) || Fail("the sounds")) && ok;
  ok = (demo_assets::WriteMusic(sfx, 24.0) || Fail("the music")) && ok;
  ok = (demo_assets::WriteIntroVideo(media, 3.0) || Fail("the intro video")) && ok;
  ok = (vorn_test::WriteFile(media + "/" + demo::kMapFile, MapFile()) || Fail("the map")) && ok;
  std::filesystem::copy_file(argv[2], media + "/" + demo::kScriptFile, std::filesystem::copy_options::overwrite_existing, ec);
  ok = (!ec || Fail("the script")) && ok;
  return ok ? 0 : 1;
}
