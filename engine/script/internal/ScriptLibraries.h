#pragma once
// The seven Lua libraries the engine gives its scripts.
#include <lua.hpp>

namespace Vorn2DEngine::script {

struct Library {
  const char* name;
  const luaL_Reg* functions;  // ended by an empty pair
};

// In the order they are registered: CRoot, CGraphicSystem, CSoundSystem, CLogManager,
// CGUIManager, CVideoSystem, CLUA.
extern const Library kLibraries[7];

// Registers every library as a global table of C functions; leaves the stack as it was.
void RegisterLibraries(lua_State* L);

}  // namespace Vorn2DEngine::script
