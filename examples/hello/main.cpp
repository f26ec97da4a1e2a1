// A first game on Vorn2DEngine. It loads the library with the engine's loader
// (sdk/Loader.h), opens the engine's window at 800 x 600 x 32 and shows the subsystems
// working together:
//   - a sprite (a bitmap the game writes at start, magenta as its transparent colour)
//     follows the mouse;
//   - a Lua script receives every event and plays a beep on each mouse click;
//   - Space plays the beep from C++, and the console shows the last events;
//   - Escape, closing the window or the time limit (--seconds N, 60 by default,
//     0 for none) ends the game.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../../engine/core/Vorn2DEngine.h"
#include "../../sdk/Loader.h"

using namespace Vorn2DEngine;

namespace {

CRoot* g_root = nullptr;
unsigned g_frames = 0;
double g_limitSeconds = 60.0;
double g_elapsed = 0.0;

// The engine's key codes used here.
constexpr int kKeyEscape = 1;
constexpr int kKeySpace = 0x39;

constexpr int kSpriteTexture = 0;
constexpr int kBeepSound = 0;

void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(v & 0xFF);
  out.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}
bool Save(const char* name, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(name, "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// A 32 x 32 24-bit bitmap: a ring in the game's colours on the transparent magenta.
bool WriteSprite(const char* name) {
  const int n = 32;
  std::vector<uint8_t> bmp;
  const uint32_t pixels = n * n * 3;
  bmp.push_back('B');
  bmp.push_back('M');
  Put32(bmp, 54 + pixels);
  Put32(bmp, 0);
  Put32(bmp, 54);
  Put32(bmp, 40);
  Put32(bmp, n);
  Put32(bmp, n);
  Put16(bmp, 1);
  Put16(bmp, 24);
  Put32(bmp, 0);
  Put32(bmp, pixels);
  Put32(bmp, 2835);
  Put32(bmp, 2835);
  Put32(bmp, 0);
  Put32(bmp, 0);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      uint8_t r = 255, g = 0, b = 255;  // transparent
      if (d < 15.5 && d > 9.0) r = 40, g = 200, b = 255;
      if (d <= 3.0) r = 255, g = 255, b = 255;
      bmp.push_back(b);
      bmp.push_back(g);
      bmp.push_back(r);
    }
  }
  return Save(name, bmp);
}

// A short 880 Hz beep, 16-bit mono at 22,050 Hz, fading out.
bool WriteBeep(const char* name) {
  const uint32_t rate = 22050, frames = rate / 8;
  std::vector<uint8_t> wav;
  auto tag = [&](const char* t) { wav.insert(wav.end(), t, t + 4); };
  tag("RIFF");
  Put32(wav, 36 + frames * 2);
  tag("WAVE");
  tag("fmt ");
  Put32(wav, 16);
  Put16(wav, 1);
  Put16(wav, 1);
  Put32(wav, rate);
  Put32(wav, rate * 2);
  Put16(wav, 2);
  Put16(wav, 16);
  tag("data");
  Put32(wav, frames * 2);
  for (uint32_t i = 0; i < frames; ++i) {
    const double fade = 1.0 - static_cast<double>(i) / frames;
    const auto s = static_cast<int16_t>(12000.0 * fade * std::sin(2.0 * M_PI * 880.0 * i / rate));
    Put16(wav, static_cast<uint16_t>(s));
  }
  return Save(name, wav);
}

// The script plays the beep on every mouse button pressed and notes it in the log.
const char* kScript =
    "clicks = 0\n"
    "function EventReceiver(type, a, b)\n"
    "  if type == 3 then\n"
    "    clicks = clicks + 1\n"
    "    CSoundSystem.PlaySound(0, false)\n"
    "    CLogManager.Log('script: mouse button pressed')\n"
    "  end\n"
    "end\n";

void OnEvent(int type, int a, int b) {
  if (type == KeyDown && a == kKeyEscape) g_root->Quit();
  if (type == KeyDown && a == kKeySpace) g_root->GetSoundSystem()->PlaySound(kBeepSound, false);
  // Movement events come every frame the mouse moves; the console keeps the others.
  if (type != MouseMoveX && type != MouseMoveY) {
    char line[64];
    std::snprintf(line, sizeof(line), "event %d (%d, %d)", type, a, b);
    g_root->GetConsole()->AddLine(line, 0x00C0C0C0);
  }
}

void OnFrame() {
  ++g_frames;
  g_elapsed += g_root->frameTime;
  if (g_limitSeconds > 0 && g_elapsed >= g_limitSeconds) g_root->Quit();

  CGraphicSystem* gfx = g_root->GetGraphicSystem();
  gfx->Clear(0x00202040, -1);
  // A bar that sweeps across the screen once a second.
  const int x = static_cast<int>(g_elapsed * 700.0) % 700;
  gfx->FillRect(50 + x, 280, 50, 40, 0x00E0A020, -1);
  gfx->DrawLine(50, 340, 750, 340, 3, 0x00FFFFFF, -1);
  gfx->DrawText("Vorn2DEngine", 400, 40, 0x00FFFFFF, true, -1);
  gfx->DrawText("Move the mouse, click, press Space. Escape quits.", 20, 80, 0x0080E0FF, false, -1);

  const CConsole* console = g_root->GetConsole();
  for (int i = 0; i < 8; ++i) gfx->DrawText(console->lines[i].text, 20, 400 + 22 * i, console->lines[i].colour, false, -1);

  int cx = 0, cy = 0;
  if (g_root->GetInputSystem()->GetCursorPosition(&cx, &cy, -1))
    gfx->DrawTexture(kSpriteTexture, cx - 16, cy - 16, 32, 32, -1);
  gfx->Flip();
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) g_limitSeconds = std::atof(argv[++i]);
  }

  // The library beside the program, or the one VORN2D_LIBRARY names (see the loader).
  EngineLibrary engine;
  if (!engine.Open()) {
    std::fprintf(stderr, "cannot load the engine:\n%s\n", engine.Error());
    return 1;
  }

  g_root = engine.CreateRoot();
  g_root->eventCallback = OnEvent;
  g_root->frameCallback = OnFrame;
  if (!g_root->Init("hello.log", 800, 600, 32)) {
    std::fprintf(stderr, "the engine could not start; see hello.log\n");
    g_root->Shutdown();
    delete g_root;
    return 1;
  }

  // The game's resources: written here, loaded through the engine like any file.
  char sprite[260] = "hello_sprite.bmp";
  char beep[260] = "hello_beep.wav";
  if (!WriteSprite(sprite) || !g_root->GetGraphicSystem()->LoadTexture(kSpriteTexture, sprite, 32, 32))
    std::fprintf(stderr, "no sprite: see hello.log\n");
  // Without a sound device the game goes on silently; the log says why.
  if (WriteBeep(beep)) g_root->GetSoundSystem()->LoadSound(kBeepSound, beep);
  g_root->GetLUA()->DoString(kScript);
  g_root->GetConsole()->AddLine("Hello from Vorn2DEngine", 0x0000FF00);

  const bool ok = g_root->Run();
  g_root->Shutdown();
  delete g_root;
  std::remove("hello_sprite.bmp");
  std::remove("hello_beep.wav");
  std::printf("%u frames in %.2f s\n", g_frames, g_elapsed);
  return ok ? 0 : 1;
}
