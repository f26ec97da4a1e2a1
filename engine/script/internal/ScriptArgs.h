#pragma once
// The one way the engine's Lua functions read their arguments.
//
// Arguments are taken from the last one backwards, one expected argument at a time,
// starting with the last expected one. Each must have exactly the expected Lua type
// (no conversion between strings and numbers); it is converted, then popped. The first
// argument that is missing or of another type ends the reading, and the binding then
// does nothing. Extra arguments in front of the expected ones are never looked at.
#include <lua.hpp>

namespace Vorn2DEngine::script {

// A string argument as a binding hands it on: the binding's own copy of at most 259
// characters, so an engine operation may change it in place without touching the
// script's string.
struct StringArg {
  char text[260];
};

class ArgReader {
 public:
  explicit ArgReader(lua_State* L) : L_(L) {}

  // Each reads the value on top of the stack and pops it; false (nothing popped) when
  // the stack is empty or the value has another type. A number is truncated toward zero
  // into an int; values beyond its range saturate at its ends, and NaN gives 0.
  bool Read(int& out);
  bool Read(bool& out);
  bool Read(StringArg& out);

 private:
  bool TopIs(int luaType) const;
  void Pop();

  lua_State* L_;
};

}  // namespace Vorn2DEngine::script
