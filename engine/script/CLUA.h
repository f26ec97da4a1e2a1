#pragma once
#include "../core/Types.h"

struct lua_State;

namespace Vorn2DEngine {

// The script host: one Lua state with the engine's seven libraries.
class CLUA {
 public:
  /// Makes a host without a Lua state.
  CLUA();
  /// Closes the Lua state.
  virtual ~CLUA();
  /// Does nothing; true (the state lives until the host is deleted).
  virtual bool Deinit();
  /// Creates the Lua state (Lua 5.1, none of Lua's standard libraries) and registers the
  /// engine's seven tables (`CRoot`, `CGraphicSystem`, `CSoundSystem`, `CLogManager`,
  /// `CGUIManager`, `CVideoSystem`, `CLUA`); a second `Init` starts afresh. True; false
  /// only when no state can be made.
  virtual bool Init();
  /// Runs the script's global function `EventReceiver(type, a, b)` for one event; the root
  /// calls it for every event. Its errors, and a missing `EventReceiver`, are dropped
  /// without a console or log line; the next event is handled as usual.
  virtual void EventReceiver(int type, int a, int b);
  /// Loads and runs the script file `fileName` in the one global environment. An error of
  /// loading or running it appears on the console as "Error: <message>" (colour 255);
  /// precompiled chunks are refused so. Always true.
  virtual bool DoFile(const char* fileName);
  /// Loads and runs the script text `text`, as `DoFile` does a file; its errors reach the
  /// console too. Always true.
  virtual bool DoString(const char* text);

  /// The Lua state; null before `Init`.
  lua_State* state;
};

}  // namespace Vorn2DEngine
