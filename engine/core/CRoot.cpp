#include "CRoot.h"

#include <new>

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

void Step(const char* step) {
  if (g_hook) g_hook(step);
}

template <typename T>
void Create(T*& member, const char* step) {
  Step(step);
  member = new (std::nothrow) T();
}

template <typename T>
void Delete(T*& member, const char* step) {
  if (!member) return;
  Step(step);
  delete member;
  member = nullptr;
}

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

namespace internal {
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
  if (logManager || window || graphicSystem || inputSystem || soundSystem || networkManager || guiManager ||
      worldManager || scriptHost || videoSystem || console || packManager) {
    CRoot::Shutdown();
    if (window) {
      Step("destroy window");
      delete static_cast<platform::Window*>(window);
      window = nullptr;
    }
  }
  Create(logManager, "create logManager");
  if (logManager) {
    Step("open logManager");
    logManager->Open(logFileName);
  }

  Step("create window");
  platform::Window* w = platform::Window::Create("Vorn2DEngine", width, height);
  if (!w) {
    if (logManager) logManager->Log("Failed to create window");
    return false;
  }
  window = w;
  w->Show();
  w->HideCursor();

  Create(graphicSystem, "create graphicSystem");
  Create(inputSystem, "create inputSystem");
  Create(soundSystem, "create soundSystem");
  Create(networkManager, "create networkManager");
  Create(guiManager, "create guiManager");
  Create(worldManager, "create worldManager");
  Create(scriptHost, "create scriptHost");
  Create(videoSystem, "create videoSystem");
  Create(console, "create console");
  Create(packManager, "create packManager");

  // Each subsystem logs its own failure; the root goes on regardless.
  if (graphicSystem) {
    Step("init graphicSystem");
    graphicSystem->Init(window, width, height, bitsPerPixel);
  }
  if (soundSystem) {
    Step("init soundSystem");
    soundSystem->Init(window);
  }
  if (inputSystem) {
    Step("init inputSystem");
    inputSystem->Init();
  }
  if (networkManager) {
    Step("init networkManager");
    networkManager->Init();
  }
  if (guiManager) {
    Step("init guiManager");
    guiManager->Init();
  }
  if (scriptHost) {
    Step("init scriptHost");
    scriptHost->Init();
  }
  if (videoSystem) {
    Step("init videoSystem");
    videoSystem->Init();
  }
  if (console) {
    Step("init console");
    console->Init();
  }
  if (packManager) {
    Step("init packManager");
    packManager->Init();
  }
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
  if (console) {
    Step("deinit console");
    console->Deinit();
  }
  if (videoSystem) {
    Step("deinit videoSystem");
    videoSystem->Deinit();
  }
  if (scriptHost) {
    Step("deinit scriptHost");
    scriptHost->Deinit();
  }
  if (worldManager) {
    Step("deinit worldManager");
    worldManager->Deinit();
  }
  if (guiManager) {
    Step("deinit guiManager");
    guiManager->Deinit();
  }
  if (networkManager) {
    Step("deinit networkManager");
    networkManager->Deinit();
  }
  if (inputSystem) {
    Step("deinit inputSystem");
    inputSystem->Deinit();
  }
  if (soundSystem) {
    Step("deinit soundSystem");
    soundSystem->Deinit();
  }
  if (graphicSystem) {
    Step("deinit graphicSystem");
    graphicSystem->Deinit();
  }
  if (logManager) {
    Step("close logManager");
    logManager->Close();
  }
  if (packManager) {
    Step("shutdown packManager");
    packManager->Shutdown();
  }

  Delete(packManager, "delete packManager");
  Delete(console, "delete console");
  Delete(videoSystem, "delete videoSystem");
  Delete(scriptHost, "delete scriptHost");
  Delete(worldManager, "delete worldManager");
  Delete(guiManager, "delete guiManager");
  Delete(networkManager, "delete networkManager");
  Delete(inputSystem, "delete inputSystem");
  Delete(soundSystem, "delete soundSystem");
  Delete(graphicSystem, "delete graphicSystem");
  Delete(logManager, "delete logManager");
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
