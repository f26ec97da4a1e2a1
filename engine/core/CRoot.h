#pragma once
#include "Types.h"

namespace Vorn2DEngine {

/// The game's frame callback: called once at the end of every frame of `Run`, after the
/// input, sound, world and video updates; the game draws and flips here.
typedef void (*FrameCallback)();
/// The game's event callback: called last for every event (type, a, b), after the GUI, the
/// world and the script's `EventReceiver`.
typedef void (*EventCallback)(int type, int a, int b);

class CRoot {
 public:
  /// Makes a root with every subsystem member null; `CreateRoot` is the way a game gets one.
  CRoot();
  /// Shuts nothing down: call `Shutdown` first. A root that is the process-wide root stops
  /// being it.
  virtual ~CRoot();
  /// De-initialises the subsystems (console, video, script, world, GUI, network, input, sound,
  /// graphics, then closes the log, then the pack manager empties and removes "temp"), deletes
  /// them and sets their members to null. Subsystems that do not exist are skipped; the window
  /// is not destroyed. Always true.
  virtual bool Shutdown();
  /// Opens the log `logFileName` (created afresh), creates the game's window of `width` x
  /// `height` pixels at (0, 0), then creates and initialises every subsystem; the display
  /// gets `bitsPerPixel` (16 or 32). False, with "Failed to create window" in the log, when
  /// no window can be made (no display, and no `SDL_VIDEODRIVER=dummy` or `offscreen` asked
  /// for): no subsystem is created then. Otherwise true, also when a subsystem's own `Init`
  /// failed: it stays in place and has logged its failure.
  virtual bool Init(const char* logFileName, int width, int height, int bitsPerPixel);
  /// The frame loop, never waiting: takes the window's messages, sets `frameTime`, updates
  /// input, sound, world and video (raising their events) and calls `frameCallback`, until
  /// the window is closed or `Quit` was called (true). False at once when the input devices
  /// cannot be read (the frame callback of that frame is not called). The frame rate is not
  /// capped.
  virtual bool Run();
  /// Sets `quitRequested`: `Run` returns after the current frame, and every later `Run` at
  /// once. True.
  virtual bool Quit();
  /// Dispatches the event (type, a, b) at once, on this thread: to the GUI manager, the world
  /// manager, the script's `EventReceiver` and `eventCallback`, in that order, each when it
  /// exists. An event raised during the dispatch goes through all four first. A game may
  /// raise any triple itself. Always true.
  virtual bool HandleEvent(int type, int a, int b);
  /// The log manager (`logManager`); null before `Init` and after `Shutdown`.
  virtual CLogManager* GetLogManager();
  /// The graphic system (`graphicSystem`); null before `Init` and after `Shutdown`.
  virtual CGraphicSystem* GetGraphicSystem();
  /// The sound system (`soundSystem`); null before `Init` and after `Shutdown`.
  virtual CSoundSystem* GetSoundSystem();
  /// The input system (`inputSystem`); null before `Init` and after `Shutdown`.
  virtual CInputSystem* GetInputSystem();
  /// The network manager (`networkManager`); null before `Init` and after `Shutdown`.
  virtual CNetworkManager* GetNetworkManager();
  /// The GUI manager (`guiManager`); null before `Init` and after `Shutdown`.
  virtual CGUIManager* GetGUIManager();
  /// The world manager (`worldManager`); null before `Init` and after `Shutdown`.
  virtual CWorldManager* GetWorldManager();
  /// The script host (`scriptHost`); null before `Init` and after `Shutdown`.
  virtual CLUA* GetLUA();
  /// The video system (`videoSystem`); null before `Init` and after `Shutdown`.
  virtual CVideoSystem* GetVideoSystem();
  /// The console (`console`); null before `Init` and after `Shutdown`.
  virtual CConsole* GetConsole();
  /// The pack manager (`packManager`); null before `Init` and after `Shutdown`.
  virtual CPackManager* GetPackManager();

  /// The engine's window, made by `Init`; null before `Init` and when it could not be made.
  WindowHandle window;
  /// Owned by the root; `GetLogManager` gives it. Null before `Init` and after `Shutdown`.
  CLogManager* logManager;
  /// Owned by the root; `GetGraphicSystem` gives it. Null before `Init` and after `Shutdown`.
  CGraphicSystem* graphicSystem;
  /// Owned by the root; `GetSoundSystem` gives it. Null before `Init` and after `Shutdown`.
  CSoundSystem* soundSystem;
  /// Owned by the root; `GetInputSystem` gives it. Null before `Init` and after `Shutdown`.
  CInputSystem* inputSystem;
  /// Owned by the root; `GetNetworkManager` gives it. Null before `Init` and after `Shutdown`.
  CNetworkManager* networkManager;
  /// Owned by the root; `GetGUIManager` gives it. Null before `Init` and after `Shutdown`.
  CGUIManager* guiManager;
  /// Owned by the root; `GetWorldManager` gives it. Null before `Init` and after `Shutdown`.
  CWorldManager* worldManager;
  /// Owned by the root; `GetLUA` gives it. Null before `Init` and after `Shutdown`.
  CLUA* scriptHost;
  /// Owned by the root; `GetVideoSystem` gives it. Null before `Init` and after `Shutdown`.
  CVideoSystem* videoSystem;
  /// Owned by the root; `GetConsole` gives it. Null before `Init` and after `Shutdown`.
  CConsole* console;
  /// Owned by the root; `GetPackManager` gives it. Null before `Init` and after `Shutdown`.
  CPackManager* packManager;
  /// Seconds between the starts of the last two frames (single precision, from a millisecond
  /// tick; about 0 in the first frame of the process). Units and objects read it; a game may
  /// set it in its frame callback to step the world by a fixed time.
  float frameTime;
  /// Set by `Quit`; `Run` returns before the next frame while it is set.
  bool quitRequested;
  /// Called at the end of every frame; null for none. Set it before `Run`.
  FrameCallback frameCallback;
  /// Called last for every event; null for none.
  EventCallback eventCallback;
};

/// The library's one export: allocates a root and makes it the process-wide root (replacing
/// an earlier one), which every subsystem reaches. Null only when the allocation fails. The
/// game deletes the root after `Shutdown`.
VORN2D_API CRoot* CreateRoot();

}  // namespace Vorn2DEngine
