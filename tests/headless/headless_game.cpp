// A game built outside the engine that runs every subsystem on the headless library:
// compiled from the public header with no include path, it loads the library with
// dlopen and its one export, packs its assets with packtool, and then
//   - loads PNG textures and a Lua script from the pack,
//   - walks three units along routes around a wall on a map drawn into a render surface,
//   - clicks a GUI button, whose click the script answers by loading a texture and
//     writing a log line,
//   - hosts a network session and joins it from a second session over loopback, and
//     exchanges a message each way,
// and reads back the frame it drew: the null presenter writes each shown frame to the
// file VORN_FRAME_FILE names. Usage: headless_game <library> <packtool>.
#include <dlfcn.h>
#include <limits.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../../engine/core/Vorn2DEngine.h"
#include "../fixtures/FreeUdpPort.h"
#include "../fixtures/PngFiles.h"

using namespace Vorn2DEngine;
using vorn_test::PngPicture;

namespace {

int g_failures = 0;
bool Expect(bool ok, const std::string& what) {
  if (!ok) {
    std::fprintf(stderr, "headless_game: %s\n", what.c_str());
    ++g_failures;
  }
  return ok;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof(text), "%06x", v);
  return text;
}

// Colours of the assets (0x00RRGGBB) and of the frame.
constexpr uint32_t kTile = 0x2080C0, kButton = 0x30C050, kMark = 0xE0E020, kBackground = 0x101010,
                   kSurfaceBackground = 0x204020;
constexpr uint32_t kSprite[4] = {0xC02020, 0x20C020, 0x2020C0, 0xC0C0C0};  // quadrants: TL, TR, BL, BR

PngPicture Solid(uint32_t colour) {
  PngPicture p;
  p.width = p.height = 2;
  p.colourType = PngPicture::kRgb;
  for (int i = 0; i < 4; ++i) p.samples.insert(p.samples.end(), {uint16_t(colour >> 16), uint16_t(colour >> 8 & 0xFF), uint16_t(colour & 0xFF)});
  return p;
}

// 8 x 8, a colour a quadrant, its top-left pixel transparent (alpha 0).
PngPicture Sprite() {
  PngPicture p;
  p.width = p.height = 8;
  p.colourType = PngPicture::kRgba;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const uint32_t c = kSprite[(y >= 4) * 2 + (x >= 4)];
      p.samples.insert(p.samples.end(), {uint16_t(c >> 16), uint16_t(c >> 8 & 0xFF), uint16_t(c & 0xFF), uint16_t(x + y == 0 ? 0 : 255)});
    }
  return p;
}

// Answers a click on a GUI window by loading a texture from the pack and logging it.
constexpr const char* kScript =
    "clicks = 0\n"
    "function EventReceiver(type, a, b)\n"
    "  if type == 11 then\n"
    "    clicks = clicks + 1\n"
    "    CGraphicSystem.LoadTexture(4, \"MARK.PNG\", 6, 6)\n"
    "    CLogManager.Log(\"script saw window \" .. a .. \" clicked, click \" .. clicks)\n"
    "  end\n"
    "end\n";

bool WriteFile(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}
std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The assets in a folder, packed there by packtool into game.qpk.
bool MakePack(const char* packtoolPath) {
  char packtool[PATH_MAX];
  if (!realpath(packtoolPath, packtool)) return false;  // run from inside the folder
  if (std::system("rm -rf assets game.qpk && mkdir assets") != 0) return false;
  const bool written = WriteFile("assets/tile.png", vorn_test::PngBytes(Solid(kTile))) &&
                       WriteFile("assets/button.png", vorn_test::PngBytes(Solid(kButton))) &&
                       WriteFile("assets/mark.png", vorn_test::PngBytes(Solid(kMark))) &&
                       WriteFile("assets/sprite.png", vorn_test::PngBytes(Sprite())) && WriteFile("assets/script.lua", kScript);
  const std::string command = std::string("cd assets && echo '*' | '") + packtool + "' >/dev/null && mv kel.qpk ../game.qpk";
  return written && std::system(command.c_str()) == 0;
}


// The next message the session receives within two seconds, or "" (and sender 0).
std::string NextMessage(CNetworkSession* s, unsigned int* sender) {
  char buffer[256];
  unsigned int size = 0;
  *sender = 0;
  for (int i = 0; i < 400; ++i) {
    if (s->ReceiveMessage(buffer, sizeof buffer, &size, sender)) return std::string(buffer, size);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return "";
}

void Network(CRoot* root) {
  CNetworkManager* nm = root->GetNetworkManager();
  if (!Expect(nm && nm->CreateSession(1) && nm->CreateSession(0), "CreateSession")) return;
  CNetworkSession *host = nm->sessions[1], *guest = nm->sessions[0];
  unsigned short port = 0;
  for (int attempt = 0; attempt < 5 && !port; ++attempt) {  // another program may take the port first
    const unsigned short candidate = vorn_test::FreeUdpPort();
    if (host->Host(candidate, "Headless host")) port = candidate;
  }
  if (!Expect(port != 0, "Host")) return;
  if (!Expect(guest->FindHosts(port, "127.0.0.1") && guest->hostCount == 1, "FindHosts finds the host")) return;
  Expect(std::strcmp(guest->hosts[0]->name, "Headless host") == 0, "the host's name in the search's answer");
  if (!Expect(guest->Connect(0), "Connect")) return;
  const std::string up = "hello from the guest", down = "hello from the host";
  Expect(guest->SendMessage(up.data(), static_cast<unsigned int>(up.size())), "the guest's SendMessage");
  unsigned int sender = 0;
  const std::string atHost = NextMessage(host, &sender);
  Expect(atHost == up && sender == 2, "the host received \"" + atHost + "\" from peer " + std::to_string(sender));
  Expect(host->SendMessage(down.data(), static_cast<unsigned int>(down.size())), "the host's SendMessage");
  const std::string atGuest = NextMessage(guest, &sender);
  Expect(atGuest == down && sender == CNetworkSession::kHostPeerId,
         "the guest received \"" + atGuest + "\" from peer " + std::to_string(sender));
  int peers = 0;
  Expect(host->GetPeerCount(&peers) && peers == 1, "the host's GetPeerCount");
  Expect(guest->Close() && host->Close(), "Close");
}

// The world: an 8 x 8 map with a wall across x = 3 (y 0 to 5), three units walking.
constexpr int kUnits = 3;
constexpr float kStep = 0.05f;  // seconds a frame, stepped by the game
struct Walker {
  int fromX, fromY, toX, toY;
  int arrivedAt = -1;  // frame
};
Walker g_walkers[kUnits] = {{1, 1, 5, 1}, {1, 6, 6, 2}, {6, 6, 1, 7}};
CRoot* g_root = nullptr;
int g_frame = 0;
bool g_enteredWall = false;

bool SetUpWorld(CRoot* root) {
  CWorldManager* wm = root->GetWorldManager();
  if (!Expect(wm && wm->CreateMap(0, 8, 8), "CreateMap")) return false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) wm->SetTileTexture(0, x, y, 0, 1);
  for (int y = 0; y <= 5; ++y) wm->SetTileWalkable(0, 3, y, 0);
  CMap* map = wm->maps[0];
  for (int i = 0; i < kUnits; ++i) {
    if (!Expect(wm->CreateUnit(i, 0) && wm->SetUnitPosition(i, float(g_walkers[i].fromX), float(g_walkers[i].fromY), 0),
                "CreateUnit / SetUnitPosition"))
      return false;
    map->units[i]->speed = 4.0f;
  }
  map->unitBound = kUnits;
  for (int i = 0; i < kUnits; ++i) Expect(map->units[i]->MoveTo(g_walkers[i].toX, g_walkers[i].toY), "MoveTo");
  return wm->SetPaused(true);  // stepped by the frame callback below, by a fixed time
}

void Frame() {
  CMap* map = g_root->worldManager->maps[0];
  const float measured = g_root->frameTime;
  g_root->frameTime = kStep;
  map->Update();
  g_root->frameTime = measured;
  ++g_frame;
  bool all = true;
  for (int i = 0; i < kUnits; ++i) {
    const CUnit* u = map->units[i];
    if (std::fabs(u->x - 3.0f) < 0.25f && u->y < 5.75f) g_enteredWall = true;
    Walker& w = g_walkers[i];
    if (w.arrivedAt < 0 && u->x == float(w.toX) && u->y == float(w.toY)) w.arrivedAt = g_frame;
    all = all && w.arrivedAt >= 0;
  }
  if (all || g_frame == 400) g_root->Quit();
}

void CheckWalks(CRoot* root) {
  const CMap* map = root->worldManager->maps[0];
  for (int i = 0; i < kUnits; ++i) {
    const CUnit* u = map->units[i];
    const Walker& w = g_walkers[i];
    Expect(u->x == float(w.toX) && u->y == float(w.toY), "unit " + std::to_string(i) + " ended at (" + std::to_string(u->x) + ", " +
                                                             std::to_string(u->y) + "), not at its route's end");
  }
  Expect(!g_enteredWall, "a unit walked into the wall");
  // Unit 0's straight line (4 tiles at 4 a second) would take 20 frames; round the wall
  // (down to y = 6 and back) it is over twice as long.
  Expect(g_walkers[0].arrivedAt > 40, "unit 0 arrived after " + std::to_string(g_walkers[0].arrivedAt) + " frames: no way round the wall");
}

// The shown frame, read back from the file the null presenter wrote.
struct ShownFrame {
  int width = 0, height = 0;
  std::string rgb;
  uint32_t At(int x, int y) const {
    const size_t i = (static_cast<size_t>(y) * width + x) * 3;
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
  int Count(int x0, int y0, int x1, int y1, uint32_t colour) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += At(x, y) == colour;
    return n;
  }
};

bool ReadFrame(const std::string& name, ShownFrame* f) {
  const std::string bytes = ReadFile(name);
  int maxValue = 0, used = 0;
  if (std::sscanf(bytes.c_str(), "P6 %d %d %d%n", &f->width, &f->height, &maxValue, &used) != 3 || maxValue != 255) return false;
  f->rgb = bytes.substr(static_cast<size_t>(used) + 1);
  return f->width > 0 && f->rgb.size() == static_cast<size_t>(f->width) * f->height * 3;
}

void ExpectPixel(const ShownFrame& f, int x, int y, uint32_t colour, const std::string& what) {
  Expect(f.At(x, y) == colour, what + ": pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + Hex(f.At(x, y)) +
                                   ", not " + Hex(colour));
}

void CheckFrame(const ShownFrame& f) {
  // The map on render surface 0 (its view offset puts tile (0, 0) at x 64 to 128).
  ExpectPixel(f, 96, 16, kTile, "map tile (0, 0)");
  ExpectPixel(f, 64, 60, kTile, "map tile (1, 1)");
  ExpectPixel(f, 2, 2, kSurfaceBackground, "render surface outside the map");
  ExpectPixel(f, 170, 2, kBackground, "back buffer outside the render surface");
  // The sprite, drawn twice its size at (180, 100): its quadrants, its transparent pixel.
  ExpectPixel(f, 181, 100, kBackground, "the sprite's transparent pixel");
  ExpectPixel(f, 183, 102, kSprite[0], "sprite top left");
  ExpectPixel(f, 192, 102, kSprite[1], "sprite top right");
  ExpectPixel(f, 183, 114, kSprite[2], "sprite bottom left");
  ExpectPixel(f, 195, 115, kSprite[3], "sprite bottom right");
  ExpectPixel(f, 196, 100, kBackground, "right of the sprite");
  // The texture the script loaded from the pack when the button was clicked.
  ExpectPixel(f, 300, 200, kMark, "the script's texture");
  ExpectPixel(f, 305, 205, kMark, "the script's texture");
  ExpectPixel(f, 306, 206, kBackground, "beyond the script's texture");
  // The GUI: the button's texture with its black text "OK" centred; the label's black text.
  const int buttonColour = f.Count(200, 20, 280, 44, kButton), buttonInk = f.Count(200, 20, 280, 44, 0);
  Expect(buttonColour > 80 * 24 / 2 && buttonInk >= 10, "the button shows " + std::to_string(buttonColour) +
                                                            " pixels of its texture and " + std::to_string(buttonInk) + " of its text");
  Expect(f.Count(200, 20, 215, 44, 0) == 0 && f.Count(265, 20, 280, 44, 0) == 0, "the button's text is not centred");
  const int labelInk = f.Count(200, 60, 300, 84, 0);
  Expect(labelInk >= 20, "the label shows " + std::to_string(labelInk) + " pixels of its text");
  Expect(f.Count(0, 130, 170, 240, 0) == 0, "text pixels where nothing was written");
}

void Draw(CRoot* root) {
  CGraphicSystem* gs = root->GetGraphicSystem();
  Expect(gs->Clear(kBackground, -1), "Clear");
  if (Expect(gs->CreateRenderSurface(0), "CreateRenderSurface")) {
    CRenderSurface* rs = gs->renderSurfaces[0];
    Expect(rs->Create(160.0f, 120.0f) && rs->SetViewOffset(-64.0f, 0.0f) && rs->SetScreenPosition(0.0f, 0.0f), "render surface set-up");
    Expect(gs->Clear(kSurfaceBackground, 0) && gs->DrawMap(0, false, 0) && gs->DrawRenderSurface(0), "DrawMap / DrawRenderSurface");
  }
  Expect(gs->DrawTexture(2, 180, 100, 16, 16, -1), "DrawTexture of the sprite");
  Expect(gs->DrawTexture(4, 300, 200, 6, 6, -1), "DrawTexture of the script's texture");
  Expect(root->GetGUIManager()->DrawAll(), "DrawAll");
  Expect(gs->Flip(), "Flip");
}

bool LoadAssets(CRoot* root) {
  CGraphicSystem* gs = root->GetGraphicSystem();
  if (!Expect(root->GetPackManager()->OpenPack(0, "game.qpk"), "OpenPack")) return false;
  const struct {
    int slot;
    const char* name;
    int width, height;
  } textures[] = {{1, "TILE.PNG", 64, 36}, {2, "sprite.png", 8, 8}, {3, "Button.png", 80, 24}};
  for (const auto& t : textures) {
    char name[260];
    std::snprintf(name, sizeof(name), "%s", t.name);
    Expect(gs->LoadTexture(t.slot, name, t.width, t.height), std::string("LoadTexture from the pack: ") + t.name);
  }
  char script[260] = "script.lua";
  if (!Expect(root->GetPackManager()->ExtractFile(script), "ExtractFile of the script")) return false;
  Expect(root->GetLUA()->DoFile(script), "DoFile");
  return true;
}

void Gui(CRoot* root) {
  CGUIManager* gui = root->GetGUIManager();
  Expect(gui->CreateWindow(0, 0) && gui->SetWindowPosition(0, 200, 20) && gui->SetWindowSize(0, 80, 24) &&
             gui->SetWindowText(0, "OK") && gui->SetWindowTextures(0, 3, 3),
         "the button");
  Expect(gui->CreateWindow(1, 2) && gui->SetWindowPosition(1, 200, 60) && gui->SetWindowSize(1, 100, 24) &&
             gui->SetWindowText(1, "Hello"),
         "the label");
  // A click on the button: the GUI raises WindowClicked, which the script answers.
  root->GetInputSystem()->cursorX = 240;
  root->GetInputSystem()->cursorY = 30;
  root->HandleEvent(6, 0, 0);  // the mouse moved: the cursor is over the button
  root->HandleEvent(3, 0, 0);
  root->HandleEvent(5, 0, 0);
  Expect(root->GetGraphicSystem()->IsTextureValid(4), "the script loaded no texture on the click");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Expect(false, "usage: headless_game <library> <packtool>"), 1;
  if (!Expect(MakePack(argv[2]), "packtool made no pack")) return 1;
  void* lib = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!lib) return Expect(false, dlerror()), 1;
  auto create = reinterpret_cast<CRoot* (*)()>(dlsym(lib, "_ZN12Vorn2DEngine10CreateRootEv"));
  if (!create) return Expect(false, "no CreateRoot"), 1;
  std::remove("frame.ppm");
  setenv("VORN_FRAME_FILE", "frame.ppm", 1);
  g_root = create();
  g_root->frameCallback = Frame;
  if (!Expect(g_root->Init("headless_game.log", 320, 240, 32), "Init")) return 1;

  if (LoadAssets(g_root)) Gui(g_root);
  if (SetUpWorld(g_root)) {
    Expect(g_root->Run(), "Run");
    CheckWalks(g_root);
  }
  Network(g_root);
  Draw(g_root);
  ShownFrame shown;
  if (Expect(ReadFrame("frame.ppm", &shown), "no frame file of 320 x 240 written") &&
      Expect(shown.width == 320 && shown.height == 240, "frame size"))
    CheckFrame(shown);

  Expect(g_root->Shutdown(), "Shutdown");
  delete g_root;
  const std::string log = ReadFile("headless_game.log");
  Expect(log.find("script saw window 0 clicked, click 1\n") != std::string::npos, "the script's log line");
  if (g_failures == 0) std::printf("headless_game: %d frames, every subsystem as expected\n", g_frame);
  return g_failures == 0 ? 0 : 1;
}
