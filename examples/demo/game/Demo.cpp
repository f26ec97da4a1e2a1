// The demo's set-up, screens, events and drawing. The world's part (units, objects,
// fights) is in World.cpp, the LAN screen in Lan.cpp.
#include "Demo.h"

#include <malloc.h>
#include <time.h>

#include <cstdio>
#include <cstring>

#include "../Assets.h"

using namespace Vorn2DEngine;

namespace demo {
namespace {

constexpr int kKeyEscape = 1;
// The report keeps this many samples of the heap, one every kHeapSampleFrames frames, in
// room taken at the start.
constexpr size_t kHeapSamples = 1000;
constexpr int kHeapSampleFrames = 10000;

// A name buffer as the loaders want it: writable, 260 characters.
struct Name {
  char text[260];
  explicit Name(const std::string& s) {
    std::snprintf(text, sizeof(text), "%s", s.c_str());
  }
};

// Lua text of a string: every byte as a decimal escape, so no name can change the code.
std::string LuaString(const std::string& s) {
  std::string out = "\"";
  char escaped[8];
  for (unsigned char c : s) {
    std::snprintf(escaped, sizeof(escaped), "\\%03u", c);
    out += escaped;
  }
  return out + "\"";
}

long long NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

}  // namespace

bool Demo::Start(CRoot* root, const Options& options) {
  root_ = root;
  options_ = options;
  heapSamples_.reserve(kHeapSamples);
  if (!options.input.empty()) {
    std::string error;
    if (!scripted_.Load(options.input, &error)) {
      std::fprintf(stderr, "demo: %s\n", error.c_str());
      return false;
    }
  }
  if (!OpenPacks()) return false;
  LoadTextures();
  LoadSounds();
  if (!LoadGui() || !BuildWorld()) return false;
  LoadScript();  // without its script the game still runs; the console says why
  CGraphicSystem* gfx = root_->GetGraphicSystem();
  if (!gfx->CreateRenderSurface(kMapSurface) || !gfx->renderSurfaces[kMapSurface]->Create(kScreenWidth, kScreenHeight)) {
    std::fprintf(stderr, "demo: no render surface for the map (see demo.log)\n");
    return false;
  }
  StartIntro();
  Say("Welcome to the meadow. Escape quits.", 0x0080FFFF);
  return true;
}

bool Demo::OpenPacks() {
  CPackManager* packs = root_->GetPackManager();
  int slot = 0;
  for (const char* pack : kPacks) {
    const std::string path = options_.data + "/" + pack;
    if (!packs->OpenPack(slot++, path.c_str())) {
      std::fprintf(stderr, "demo: cannot open the pack %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

// Texture loading extracts the files from the packs itself.
void Demo::LoadTextures() {
  CGraphicSystem* gfx = root_->GetGraphicSystem();
  ForEachPicture([&](int slot, const std::string& file, Size size) {
    Name name(file);
    if (!gfx->LoadTexture(slot, name.text, size.width, size.height)) Say("missing picture " + file, 255);
  });
}

// Without a sound device the game goes on silently (the log says why).
void Demo::LoadSounds() {
  CSoundSystem* sound = root_->GetSoundSystem();
  for (int slot = 0; slot < kSoundCount; ++slot) {
    Name name(kSoundFiles[slot]);
    sound->LoadSound(slot, name.text);
  }
  LoadMusic();
}

void Demo::LoadMusic() {
  Name music(kMusicFile);
  root_->GetSoundSystem()->LoadMusic(kMusicSlot, music.text);
}

// The window file is read from the pack's copy: the GUI opens files as they are named.
bool Demo::LoadGui() {
  Name file(kGuiWindowFile);
  root_->GetPackManager()->ExtractFile(file.text);
  CGUIManager* gui = root_->GetGUIManager();
  if (!gui->LoadWindows(file.text) || !gui->IsWindowValid(kWindowCount - 1)) {
    std::fprintf(stderr, "demo: cannot load the GUI from %s\n", file.text);
    return false;
  }
  return true;
}

bool Demo::LoadScript() {
  Name file(kScriptFile);
  if (!root_->GetPackManager()->ExtractFile(file.text)) {
    Say("no script in the packs", 255);
    return false;
  }
  return root_->GetLUA()->DoFile(file.text);
}

// Without its video the intro waits for a key.
void Demo::StartIntro() {
  Name file(kIntroVideoFile);
  root_->GetPackManager()->ExtractFile(file.text);
  CVideoSystem* video = root_->GetVideoSystem();
  videoLoaded_ = video->LoadVideo(kIntroVideoSlot, file.text) && video->PlayVideo(kIntroVideoSlot);
  for (int slot = 0; slot < kWindowCount; ++slot) root_->GetGUIManager()->SetWindowVisible(slot, false);
  screen_ = Screen::Intro;
}

void Demo::EndIntro() {
  if (screen_ != Screen::Intro) return;
  root_->GetVideoSystem()->StopVideo(kIntroVideoSlot);
  for (int slot = 0; slot < kWindowCount; ++slot) root_->GetGUIManager()->SetWindowVisible(slot, slot < kWindowHostButton);
  screen_ = Screen::Play;
  StartMusic();
}

// A track played to its end stays silent: the next round loads it afresh.
void Demo::StartMusic() {
  CSoundSystem* sound = root_->GetSoundSystem();
  if (musicStarts_ > 0) {
    sound->DeleteMusic(kMusicSlot);
    LoadMusic();
  }
  ++musicStarts_;
  sound->PlayMusic(kMusicSlot, false);
}

void Demo::Frame() {
  ++frame_;
  if (scripted_.Active()) {
    scripted_.Play(root_, frame_, [this](int tx, int ty, int* x, int* y) { TileCentre(tx, ty, x, y); });
    root_->GetInputSystem()->cursorX = scripted_.CursorX();
    root_->GetInputSystem()->cursorY = scripted_.CursorY();
  }
  if (screen_ == Screen::Intro) {
    DrawIntro();
  } else {
    UpdateWorld();
    PollNetwork();
    NoteName();
    UpdateLabels();
    DrawPlay();
  }
  // The process's heap in use (the engine's and the game's), for the report: a game that
  // runs long must not grow.
  // The log line lets a soak run outside (scripts/soak) look at the process at the same
  // moments.
  if (frame_ % kHeapSampleFrames == 0) {
    const long long heap = static_cast<long long>(mallinfo2().uordblks);
    if (heapSamples_.size() < kHeapSamples) heapSamples_.push_back({frame_, heap});
    char line[64];
    std::snprintf(line, sizeof(line), "demo: frame %d heap %lld", frame_, heap);
    root_->GetLogManager()->Log(line);
  }
  if (options_.frames > 0 && frame_ >= options_.frames) root_->Quit();
  Pace();
}

void Demo::Event(int type, int a, int b) {
  if (type == KeyDown && a == kKeyEscape) root_->Quit();
  if (type == MusicFinished && a == kMusicSlot) StartMusic();
  if (type == VideoStopped && a == kIntroVideoSlot) videoOver_ = true;
  if (screen_ == Screen::Intro) {
    // A key or a click ends the intro, or its end when nobody is playing from a file.
    if (type == KeyDown || type == MouseDown || (videoOver_ && !scripted_.Active())) EndIntro();
    return;
  }
  if (type == MouseDown && a == 0 && screen_ == Screen::Play) ClickMap();
  if (type == WindowClicked) ClickWindow(a);
}

void Demo::ClickWindow(int slot) {
  if (slot == kWindowLanButton) ShowLan(true);
  if (slot == kWindowBackButton) ShowLan(false);
  if (slot == kWindowHostButton) Host();
  if (slot == kWindowSearchButton) Search();
  if (slot == kWindowJoinButton) Join();
}

void Demo::ShowLan(bool show) {
  CGUIManager* gui = root_->GetGUIManager();
  for (int slot = kWindowHostButton; slot <= kWindowLanStatus; ++slot) gui->SetWindowVisible(slot, show);
  gui->SetWindowVisible(kWindowLanButton, !show);
  screen_ = show ? Screen::Lan : Screen::Play;
  if (show) SetLanStatus(hosting_ ? "Hosting" : joined_ ? "Joined" : "Host a game, or search for one");
}

void Demo::SetLanStatus(const std::string& text) {
  root_->GetGUIManager()->SetWindowText(kWindowLanStatus, text.c_str());
  Say("LAN: " + text, 0x00FFC080);
}

bool Demo::OverWindow(int x, int y) const {
  CGUIManager* gui = root_->GetGUIManager();
  for (int slot = 0; slot < kWindowCount; ++slot) {
    const CGUIWindow* w = gui->windows[slot];
    if (w && w->visible && x >= w->x && x < w->x + w->width && y >= w->y && y < w->y + w->height) return true;
  }
  return false;
}

void Demo::ClickMap() {
  int x = 0, y = 0;
  if (!root_->GetInputSystem()->GetCursorPosition(&x, &y, -1) || OverWindow(x, y)) return;
  // The map surface's view offset is the camera: the cursor in its coordinates is a
  // position on the map.
  root_->GetInputSystem()->GetCursorPosition(&x, &y, kMapSurface);
  float tx = 0, ty = 0;
  if (!root_->GetWorldManager()->ScreenToTile(kMap, x, y, &tx, &ty, true)) return;
  clickedX_ = static_cast<int>(tx);
  clickedY_ = static_cast<int>(ty);
  if (CUnit* hero = Unit(hero_.slot)) {
    hero->MoveTo(clickedX_, clickedY_);
    moveOrdered_ = true;
  }
}

void Demo::TileCentre(int tx, int ty, int* sx, int* sy) const {
  const CRenderSurface* camera = root_->GetGraphicSystem()->renderSurfaces[kMapSurface];
  int x = 0, y = 0;
  root_->GetWorldManager()->TileToScreen(kMap, static_cast<float>(tx), static_cast<float>(ty), &x, &y, true);
  *sx = x + 32 - static_cast<int>(camera ? camera->viewX : 0);
  *sy = y + 16 - static_cast<int>(camera ? camera->viewY : 0);
}

void Demo::DrawIntro() {
  CGraphicSystem* gfx = root_->GetGraphicSystem();
  gfx->Clear(0x00000000, -1);
  gfx->DrawTexture(kGuiLogo, 272, 20, 256, 64, -1);
  if (videoLoaded_) gfx->DrawVideo(kIntroVideoSlot, 160, 100, 480, 360, -1);
  gfx->DrawText("Vorn2DEngine demo", 400, 480, 0x00FFFFFF, true, -1);
  gfx->DrawText(videoOver_ || !videoLoaded_ ? "Press a key" : "A key skips the intro", 400, 520, 0x0080C0FF,
                true, -1);
  DrawConsole();
  gfx->Flip();
}

void Demo::DrawPlay() {
  CGraphicSystem* gfx = root_->GetGraphicSystem();
  FollowHero();
  gfx->Clear(0x00101820, kMapSurface);
  gfx->DrawMap(kMap, true, kMapSurface);
  if (clickedX_ >= 0) {
    int x = 0, y = 0;
    root_->GetWorldManager()->TileToScreen(kMap, static_cast<float>(clickedX_), static_cast<float>(clickedY_), &x, &y, true);
    gfx->DrawTexture(kTileMarker, x, y, 64, 36, kMapSurface);
  }
  DrawHealthBars();
  gfx->Clear(0x00000000, -1);
  gfx->DrawRenderSurface(kMapSurface);
  root_->GetGUIManager()->DrawAll();
  if (screen_ == Screen::Lan) gfx->DrawText("LAN game", 400, 160, 0x00FFFFFF, true, -1);
  DrawConsole();
  DrawCursor();
  gfx->Flip();
}

// The console's eight lines at the bottom left, oldest first.
void Demo::DrawConsole() {
  CGraphicSystem* gfx = root_->GetGraphicSystem();
  const CConsole* console = root_->GetConsole();
  for (int i = 0; i < 8; ++i)
    gfx->DrawText(console->lines[i].text, 10, 420 + 22 * i, console->lines[i].colour, false, -1);
}

// The engine hides the system cursor over its window: the game draws its own.
void Demo::DrawCursor() {
  int x = 0, y = 0;
  if (root_->GetInputSystem()->GetCursorPosition(&x, &y, -1))
    root_->GetGraphicSystem()->DrawTexture(kGuiCursor, x, y, 16, 16, -1);
}

void Demo::Say(const std::string& text, unsigned colour) { root_->GetConsole()->AddLine(text.c_str(), colour); }

void Demo::CallScript(const std::string& function, const std::string& a, const std::string& b) {
  std::string call = function + "(" + LuaString(a);
  if (!b.empty()) call += ", " + LuaString(b);
  root_->GetLUA()->DoString((call + ")").c_str());
}

// Keeps the frame rate near options_.fps by waiting out the rest of each frame.
void Demo::Pace() {
  if (options_.fps <= 0) return;
  const long long frameNs = 1000000000LL / options_.fps;
  const long long now = NowNs();
  if (lastFrameNs_ && now - lastFrameNs_ < frameNs) {
    const long long wait = frameNs - (now - lastFrameNs_);
    timespec t{static_cast<time_t>(wait / 1000000000LL), static_cast<long>(wait % 1000000000LL)};
    nanosleep(&t, nullptr);
  }
  lastFrameNs_ = NowNs();
}

}  // namespace demo
