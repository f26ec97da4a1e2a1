#pragma once
#include "../core/Types.h"

struct lua_State;

namespace Vorn2DEngine {

// The script host: one Lua state with the engine's seven libraries.
class CLUA {
 public:
  CLUA();
  virtual ~CLUA();
  virtual bool Deinit();
  virtual bool Init();
  virtual void EventReceiver(int type, int a, int b);
  virtual bool DoFile(const char* fileName);
  virtual bool DoString(const char* text);

  lua_State* state;
};

}  // namespace Vorn2DEngine
