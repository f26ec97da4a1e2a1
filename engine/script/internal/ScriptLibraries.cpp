#include "ScriptLibraries.h"

#include <cstddef>
#include <tuple>
#include <utility>

#include "../../core/CLogManager.h"
#include "../../core/internal/RootAccess.h"
#include "../../graphics/CGraphicSystem.h"
#include "../../sound/CSoundSystem.h"
#include "../../video/CVideoSystem.h"
#include "../CLUA.h"
#include "ScriptArgs.h"

namespace Vorn2DEngine::script {
namespace {

// What an engine operation's parameter is read as.
template <typename P>
struct ArgOf {
  using type = P;  // int and bool
};
template <>
struct ArgOf<char*> {
  using type = StringArg;
};
template <>
struct ArgOf<const char*> {
  using type = StringArg;
};

// An argument as the operation takes it: int and bool as read, a string as its text.
template <typename T>
T& AsParameter(T& value) {
  return value;
}
char* AsParameter(StringArg& s) { return s.text; }

// Reads the operation's arguments (the last one first), then calls it on the
// subsystem the root's getter hands out. Its result is dropped.
template <typename System, typename... P, std::size_t... I>
void CallWith(lua_State* L, System* (CRoot::*getter)(), bool (System::*op)(P...),
              std::index_sequence<I...>) {
  constexpr std::size_t n = sizeof...(P);
  std::tuple<typename ArgOf<P>::type...> args{};
  ArgReader reader(L);
  if (!(reader.Read(std::get<n - 1 - I>(args)) && ...)) return;
  CRoot* root = GetRoot();
  System* system = root ? (root->*getter)() : nullptr;
  if (system) (system->*op)(AsParameter(std::get<I>(args))...);
}

template <typename System, typename... P>
void Call(lua_State* L, System* (CRoot::*getter)(), bool (System::*op)(P...)) {
  CallWith(L, getter, op, std::index_sequence_for<P...>{});
}

// A Lua function calling one engine operation; scripts receive nothing from it.
template <auto Getter, auto Op>
int Bind(lua_State* L) {
  Call(L, Getter, Op);
  return 0;
}

// Quit looks at no argument.
int Quit(lua_State*) {
  if (CRoot* root = GetRoot()) root->Quit();
  return 0;
}

// Scripts cannot reach the GUI: its four functions take anything and do nothing.
int GUINothing(lua_State*) { return 0; }

const luaL_Reg kRoot[] = {{"Quit", Quit}, {nullptr, nullptr}};

const luaL_Reg kGraphics[] = {
    {"LoadTexture", Bind<&CRoot::GetGraphicSystem, &CGraphicSystem::LoadTexture>},
    {nullptr, nullptr}};

const luaL_Reg kSound[] = {
    {"LoadSound", Bind<&CRoot::GetSoundSystem, &CSoundSystem::LoadSound>},
    {"PlaySound", Bind<&CRoot::GetSoundSystem, &CSoundSystem::PlaySound>},
    {"StopSound", Bind<&CRoot::GetSoundSystem, &CSoundSystem::StopSound>},
    {"LoadMusic", Bind<&CRoot::GetSoundSystem, &CSoundSystem::LoadMusic>},
    {"PlayMusic", Bind<&CRoot::GetSoundSystem, &CSoundSystem::PlayMusic>},
    {"StopMusic", Bind<&CRoot::GetSoundSystem, &CSoundSystem::StopMusic>},
    {nullptr, nullptr}};

const luaL_Reg kLog[] = {{"Log", Bind<&CRoot::GetLogManager, &CLogManager::Log>},
                         {nullptr, nullptr}};

const luaL_Reg kGUI[] = {{"CreateGUIWindow", GUINothing},
                         {"SetGUIWindowPosition", GUINothing},
                         {"SetGUIWindowSize", GUINothing},
                         {"SetGUIWindowText", GUINothing},
                         {nullptr, nullptr}};

const luaL_Reg kVideo[] = {
    {"LoadVideo", Bind<&CRoot::GetVideoSystem, &CVideoSystem::LoadVideo>},
    {"PlayVideo", Bind<&CRoot::GetVideoSystem, &CVideoSystem::PlayVideo>},
    {"StopVideo", Bind<&CRoot::GetVideoSystem, &CVideoSystem::StopVideo>},
    {nullptr, nullptr}};

const luaL_Reg kScript[] = {{"DoFile", Bind<&CRoot::GetLUA, &CLUA::DoFile>},
                            {nullptr, nullptr}};

}  // namespace

const Library kLibraries[7] = {{"CRoot", kRoot},         {"CGraphicSystem", kGraphics},
                               {"CSoundSystem", kSound}, {"CLogManager", kLog},
                               {"CGUIManager", kGUI},    {"CVideoSystem", kVideo},
                               {"CLUA", kScript}};

void RegisterLibraries(lua_State* L) {
  const int top = lua_gettop(L);
  for (const Library& library : kLibraries) {
    luaL_openlib(L, library.name, library.functions, 0);
    lua_settop(L, top);  // luaL_openlib leaves the table on the stack
  }
}

}  // namespace Vorn2DEngine::script
