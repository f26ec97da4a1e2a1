/*
 * Each Read checks the type of the top Lua value, converts it and pops it, so successive calls
 * walk the arguments from last to first.
 */
#include "ScriptArgs.h"

#include "../../common/Numbers.h"
#include "../../common/Strings.h"

namespace Vorn2DEngine::script {

// The count comes first: on an empty stack, index -1 names no argument.
bool ArgReader::TopIs(int luaType) const {
  return lua_gettop(L_) > 0 && lua_type(L_, -1) == luaType;
}

// Index -2 becomes the new top: of three values, two remain.
void ArgReader::Pop() { lua_settop(L_, -2); }

bool ArgReader::Read(int& out) {
  if (!TopIs(LUA_TNUMBER)) return false;
  out = internal::SaturateToInt(static_cast<double>(lua_tonumber(L_, -1)));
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
  // Numbers are turned away here, since lua_tostring would convert one in place on the stack.
  if (!TopIs(LUA_TSTRING)) return false;
  // Copied before the pop: once popped, the string may be collected.
  internal::CopyBounded(out.text, lua_tostring(L_, -1), sizeof(out.text) - 1);
  Pop();
  return true;
}

}  // namespace Vorn2DEngine::script
