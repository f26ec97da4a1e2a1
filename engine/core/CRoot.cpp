// The engine's root: creates the window and every subsystem in a fixed order, runs the
// frame loop (messages, input, sound, world and video updates, then the game's frame
// callback) and hands each event to the GUI, the world, the scripts and the game. It
// depends on every subsystem and on the platform's window and clock. One root at a time
// is the library's current one (GetRoot); the previous frame's time is kept once for
// the whole process. Shutdown leaves the window, which goes with the root.
#include "CRoot.h"

#include <cstdio>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "../common/FailureCause.h"
#include "../graphics/CGraphicSystem.h"
#include "../gui/CGUIManager.h"
#include "../input/CInputSystem.h"
#include "../network/CNetworkManager.h"
#include "../packs/CPackManager.h"
#include "../platform/Clock.h"
#include "../platform/Window.h"
#include "../script/CLUA.h"
#include "../sound/CSoundSystem.h"
#include "../video/CVideoSystem.h"
#include "../world/CWorldManager.h"
#include "CConsole.h"
#include "CLogManager.h"
#include "internal/RootAccess.h"

namespace Vorn2DEngine {
namespace {

CRoot* g_root = nullptr;
internal::LifecycleHook g_hook = nullptr;

// The previous frame's start, once for the whole process: set at the first Run.
bool g_previousSet = false;
float g_previousFrame = 0.0f;

void NotifyLifecycle(const char* step) {
  if (g_hook) g_hook(step);
}

// What Init was given, for the steps that need it.
struct Mode {
  int width = 0, height = 0, bitsPerPixel = 0;
};

// One step of the root's lifecycle: the name the lifecycle hook is told, whether the
// step is taken (null: always), and what it does. Init and Shutdown are tables of these
// in their fixed order.
struct LifecycleStep {
  const char* name;
  bool (*taken)(const CRoot& root);
  void (*act)(CRoot& root, const Mode& mode);
};

template <size_t N>
void TakeSteps(const LifecycleStep (&steps)[N], CRoot& root, const Mode& mode) {
  for (const LifecycleStep& step : steps) {
    if (step.taken && !step.taken(root)) continue;
    NotifyLifecycle(step.name);
    step.act(root, mode);
  }
}

// The subsystem a member pointer names, and the acts on it.
template <auto Member>
using SubsystemOf = std::remove_pointer_t<std::remove_reference_t<decltype(std::declval<CRoot&>().*Member)>>;

template <auto Member>
bool Exists(const CRoot& root) {
  return root.*Member != nullptr;
}
template <auto Member>
void Make(CRoot& root, const Mode&) {
  root.*Member = new (std::nothrow) SubsystemOf<Member>();
}
template <auto Member>
void InitPlain(CRoot& root, const Mode&) {
  (root.*Member)->Init();
}
template <auto Member>
void Deinit(CRoot& root, const Mode&) {
  (root.*Member)->Deinit();
}
template <auto Member>
void Destroy(CRoot& root, const Mode&) {
  delete (root.*Member);
  root.*Member = nullptr;
}
void InitGraphics(CRoot& root, const Mode& m) { root.graphicSystem->Init(root.window, m.width, m.height, m.bitsPerPixel); }
void InitSound(CRoot& root, const Mode&) { root.soundSystem->Init(root.window); }
void CloseLog(CRoot& root, const Mode&) { root.logManager->Close(); }
void ShutdownPacks(CRoot& root, const Mode&) { root.packManager->Shutdown(); }

// After the window: every subsystem is created, then initialised; each logs its own
// failure and the root goes on regardless. The world manager needs no initialising.
constexpr LifecycleStep kCreateAndInitSteps[] = {
    {"create graphicSystem", nullptr, Make<&CRoot::graphicSystem>},
    {"create inputSystem", nullptr, Make<&CRoot::inputSystem>},
    {"create soundSystem", nullptr, Make<&CRoot::soundSystem>},
    {"create networkManager", nullptr, Make<&CRoot::networkManager>},
    {"create guiManager", nullptr, Make<&CRoot::guiManager>},
    {"create worldManager", nullptr, Make<&CRoot::worldManager>},
    {"create scriptHost", nullptr, Make<&CRoot::scriptHost>},
    {"create videoSystem", nullptr, Make<&CRoot::videoSystem>},
    {"create console", nullptr, Make<&CRoot::console>},
    {"create packManager", nullptr, Make<&CRoot::packManager>},
    {"init graphicSystem", Exists<&CRoot::graphicSystem>, InitGraphics},
    {"init soundSystem", Exists<&CRoot::soundSystem>, InitSound},
    {"init inputSystem", Exists<&CRoot::inputSystem>, InitPlain<&CRoot::inputSystem>},
    {"init networkManager", Exists<&CRoot::networkManager>, InitPlain<&CRoot::networkManager>},
    {"init guiManager", Exists<&CRoot::guiManager>, InitPlain<&CRoot::guiManager>},
    {"init scriptHost", Exists<&CRoot::scriptHost>, InitPlain<&CRoot::scriptHost>},
    {"init videoSystem", Exists<&CRoot::videoSystem>, InitPlain<&CRoot::videoSystem>},
    {"init console", Exists<&CRoot::console>, InitPlain<&CRoot::console>},
    {"init packManager", Exists<&CRoot::packManager>, InitPlain<&CRoot::packManager>},
};

// Every subsystem is de-initialised (the log closed, the extracted files removed), then
// every object deleted, the log manager last.
constexpr LifecycleStep kShutdownSteps[] = {
    {"deinit console", Exists<&CRoot::console>, Deinit<&CRoot::console>},
    {"deinit videoSystem", Exists<&CRoot::videoSystem>, Deinit<&CRoot::videoSystem>},
    {"deinit scriptHost", Exists<&CRoot::scriptHost>, Deinit<&CRoot::scriptHost>},
    {"deinit worldManager", Exists<&CRoot::worldManager>, Deinit<&CRoot::worldManager>},
    {"deinit guiManager", Exists<&CRoot::guiManager>, Deinit<&CRoot::guiManager>},
    {"deinit networkManager", Exists<&CRoot::networkManager>, Deinit<&CRoot::networkManager>},
    {"deinit inputSystem", Exists<&CRoot::inputSystem>, Deinit<&CRoot::inputSystem>},
    {"deinit soundSystem", Exists<&CRoot::soundSystem>, Deinit<&CRoot::soundSystem>},
    {"deinit graphicSystem", Exists<&CRoot::graphicSystem>, Deinit<&CRoot::graphicSystem>},
    {"close logManager", Exists<&CRoot::logManager>, CloseLog},
    {"shutdown packManager", Exists<&CRoot::packManager>, ShutdownPacks},
    {"delete packManager", Exists<&CRoot::packManager>, Destroy<&CRoot::packManager>},
    {"delete console", Exists<&CRoot::console>, Destroy<&CRoot::console>},
    {"delete videoSystem", Exists<&CRoot::videoSystem>, Destroy<&CRoot::videoSystem>},
    {"delete scriptHost", Exists<&CRoot::scriptHost>, Destroy<&CRoot::scriptHost>},
    {"delete worldManager", Exists<&CRoot::worldManager>, Destroy<&CRoot::worldManager>},
    {"delete guiManager", Exists<&CRoot::guiManager>, Destroy<&CRoot::guiManager>},
    {"delete networkManager", Exists<&CRoot::networkManager>, Destroy<&CRoot::networkManager>},
    {"delete inputSystem", Exists<&CRoot::inputSystem>, Destroy<&CRoot::inputSystem>},
    {"delete soundSystem", Exists<&CRoot::soundSystem>, Destroy<&CRoot::soundSystem>},
    {"delete graphicSystem", Exists<&CRoot::graphicSystem>, Destroy<&CRoot::graphicSystem>},
    {"delete logManager", Exists<&CRoot::logManager>, Destroy<&CRoot::logManager>},
};

bool HasWindow(const CRoot& root) { return root.window != nullptr; }
void DestroyWindow(CRoot& root, const Mode&) {
  delete static_cast<platform::Window*>(root.window);
  root.window = nullptr;
}

// Shutdown leaves the window; a second Init releases it after the rest.
constexpr LifecycleStep kReleaseWindowSteps[] = {
    {"destroy window", HasWindow, DestroyWindow},
};

}  // namespace

CRoot* CreateRoot() {
  CRoot* root = new (std::nothrow) CRoot();
  if (root) g_root = root;
  return root;
}

CRoot* GetRoot() { return g_root; }

void RaiseEvent(int type, int a, int b) {
  if (g_root) g_root->HandleEvent(type, a, b);
}

void LogLine(const char* text) {
  if (g_root && g_root->logManager) g_root->logManager->Log(text);
}

void LogFailure(const char* text, const char* step) {
  LogLine(text);
  internal::WriteFailureCause(text, step);
}

namespace internal {
void WriteFailureCause(const char* text, const char* step) {
  const std::string cause = platform::TakeFailureCause(step);
  if (!cause.empty()) std::fprintf(stderr, "Vorn2DEngine: %s: %s\n", text, cause.c_str());
}

void SetLifecycleHook(LifecycleHook hook) { g_hook = hook; }
void ResetFrameClock() {
  g_previousSet = false;
  g_previousFrame = 0.0f;
}
}  // namespace internal

CRoot::CRoot()
    : window(nullptr),
      logManager(nullptr),
      graphicSystem(nullptr),
      soundSystem(nullptr),
      inputSystem(nullptr),
      networkManager(nullptr),
      guiManager(nullptr),
      worldManager(nullptr),
      scriptHost(nullptr),
      videoSystem(nullptr),
      console(nullptr),
      packManager(nullptr),
      frameTime(0.0f),
      quitRequested(false),
      frameCallback(nullptr),
      eventCallback(nullptr) {}

// Shuts nothing down (the game calls Shutdown first); the window goes with the root.
CRoot::~CRoot() {
  delete static_cast<platform::Window*>(window);
  window = nullptr;
  if (g_root == this) g_root = nullptr;
}

bool CRoot::Init(const char* logFileName, int width, int height, int bitsPerPixel) {
  // A second Init (also after a failed one) first releases what the first made, in the
  // shutdown order, and then its window, so that nothing of the first engine is left.
  TakeSteps(kShutdownSteps, *this, Mode{});
  TakeSteps(kReleaseWindowSteps, *this, Mode{});

  NotifyLifecycle("create logManager");
  logManager = new (std::nothrow) CLogManager();
  if (logManager) {
    NotifyLifecycle("open logManager");
    logManager->Open(logFileName);
  }

  NotifyLifecycle("create window");
  platform::Window* w = platform::Window::Create("Vorn2DEngine", width, height);
  if (!w) {
    if (logManager) logManager->Log("Failed to create window");
    internal::WriteFailureCause("Failed to create window", "Window.Create");
    return false;
  }
  window = w;
  w->Show();
  w->HideCursor();

  TakeSteps(kCreateAndInitSteps, *this, Mode{width, height, bitsPerPixel});
  return true;
}

bool CRoot::Run() {
  if (!g_previousSet) {
    g_previousFrame = static_cast<float>(platform::Clock::Ticks()) * 0.001f;
    g_previousSet = true;
  }
  bool quitTaken = false;  // the last message taken was the quit message
  for (;;) {
    if (quitTaken || quitRequested) return true;
    quitTaken = platform::Window::PumpMessages();

    const float now = static_cast<float>(platform::Clock::Ticks()) * 0.001f;
    frameTime = now - g_previousFrame;
    g_previousFrame = now;

    if (inputSystem && !inputSystem->Update()) return false;
    if (soundSystem && !soundSystem->Update()) return false;
    if (worldManager && !worldManager->Update()) return false;
    if (videoSystem && !videoSystem->UpdateVideos()) return false;
    if (frameCallback) frameCallback();
  }
}

bool CRoot::Quit() {
  quitRequested = true;
  return true;
}

bool CRoot::HandleEvent(int type, int a, int b) {
  if (guiManager) guiManager->HandleEvent(type, a, b);
  if (worldManager) worldManager->HandleEvent(type, a, b);
  if (scriptHost) scriptHost->EventReceiver(type, a, b);
  if (eventCallback) eventCallback(type, a, b);
  return true;
}

bool CRoot::Shutdown() {
  TakeSteps(kShutdownSteps, *this, Mode{});
  return true;
}

CLogManager* CRoot::GetLogManager() { return logManager; }
CGraphicSystem* CRoot::GetGraphicSystem() { return graphicSystem; }
CSoundSystem* CRoot::GetSoundSystem() { return soundSystem; }
CInputSystem* CRoot::GetInputSystem() { return inputSystem; }
CNetworkManager* CRoot::GetNetworkManager() { return networkManager; }
CGUIManager* CRoot::GetGUIManager() { return guiManager; }
CWorldManager* CRoot::GetWorldManager() { return worldManager; }
CLUA* CRoot::GetLUA() { return scriptHost; }
CVideoSystem* CRoot::GetVideoSystem() { return videoSystem; }
CConsole* CRoot::GetConsole() { return console; }
CPackManager* CRoot::GetPackManager() { return packManager; }

}  // namespace Vorn2DEngine
