/*
 * Takes script arguments off the top of the Lua stack, last one first. A Read pops its value only
 * when the type matches; otherwise stack and output stay unchanged.
 */
#include "ScriptArgs.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace Vorn2DEngine::script {

// Casting an out-of-range number to int is undefined, so it is clamped first: -2.7 gives -2, 3e9
// gives INT_MAX, NaN gives 0.
int ToInt32(lua_Number value) {
  if (std::isnan(value)) return 0;
  const lua_Number t = std::trunc(value);
  if (t >= static_cast<lua_Number>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<lua_Number>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

bool ArgReader::TopIs(int luaType) const {
  return lua_gettop(L_) > 0 && lua_type(L_, -1) == luaType;
}

void ArgReader::Pop() { lua_settop(L_, -2); }

bool ArgReader::Read(int& out) {
  if (!TopIs(LUA_TNUMBER)) return false;
  out = ToInt32(lua_tonumber(L_, -1));
  Pop();
  return true;
}

bool ArgReader::Read(bool& out) {
  if (!TopIs(LUA_TBOOLEAN)) return false;
  out = lua_toboolean(L_, -1) != 0;
  Pop();
  return true;
}

bool ArgReader::Read(StringArg& out) {
  if (!TopIs(LUA_TSTRING)) return false;
  // Copied before the pop: once popped, the string may be collected.
  const char* s = lua_tostring(L_, -1);
  // Longer text is cut, leaving room for the terminator.
  const std::size_t n = strnlen(s, sizeof(out.text) - 1);
  std::memcpy(out.text, s, n);
  out.text[n] = '\0';
  Pop();
  return true;
}

}  // namespace Vorn2DEngine::script
