#pragma once
#include "Types.h"

namespace Vorn2DEngine {

// Called once at the end of every frame.
typedef void (*FrameCallback)();
// Called last for every event (type, a, b).
typedef void (*EventCallback)(int type, int a, int b);

class CRoot {
 public:
  CRoot();
  virtual ~CRoot();
  virtual bool Shutdown();
  virtual bool Init(const char* logFileName, int width, int height, int bitsPerPixel);
  virtual bool Run();
  virtual bool Quit();
  virtual bool HandleEvent(int type, int a, int b);
  virtual CLogManager* GetLogManager();
  virtual CGraphicSystem* GetGraphicSystem();
  virtual CSoundSystem* GetSoundSystem();
  virtual CInputSystem* GetInputSystem();
  virtual CNetworkManager* GetNetworkManager();
  virtual CGUIManager* GetGUIManager();
  virtual CWorldManager* GetWorldManager();
  virtual CLUA* GetLUA();
  virtual CVideoSystem* GetVideoSystem();
  virtual CConsole* GetConsole();
  virtual CPackManager* GetPackManager();

  WindowHandle window;
  CLogManager* logManager;
  CGraphicSystem* graphicSystem;
  CSoundSystem* soundSystem;
  CInputSystem* inputSystem;
  CNetworkManager* networkManager;
  CGUIManager* guiManager;
  CWorldManager* worldManager;
  CLUA* scriptHost;
  CVideoSystem* videoSystem;
  CConsole* console;
  CPackManager* packManager;
  float frameTime;
  bool quitRequested;
  FrameCallback frameCallback;
  EventCallback eventCallback;
};

// The library's one export: allocates the root and makes it the process-wide root.
VORN2D_API CRoot* CreateRoot();

}  // namespace Vorn2DEngine
