// The script host: one Lua 5.1 state with the engine's seven libraries and no standard
// library, running files and strings and receiving the engine's events. It depends on
// liblua5.1 and, through the libraries, on the root's subsystems. Precompiled chunks are
// refused (Lua 5.1 does not verify them); every call sets the stack back as it was.
#include "CLUA.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include <lua.hpp>

#include "../common/RegularFile.h"
#include "../core/CConsole.h"
#include "../core/internal/RootAccess.h"
#include "internal/ScriptLibraries.h"

namespace Vorn2DEngine {
namespace {

constexpr unsigned int kErrorColour = 255;

// Precompiled chunks start with this byte. Lua 5.1 does not verify them, and a damaged
// or hostile one can corrupt memory, so the engine runs script text only.
constexpr char kBinaryMark = LUA_SIGNATURE[0];

void ConsoleError(const char* message) {
  CRoot* root = GetRoot();
  CConsole* console = root ? root->GetConsole() : nullptr;
  if (!console) return;
  char line[sizeof(ConsoleLine::text)];  // the console keeps no more than this
  std::snprintf(line, sizeof(line), "Error: %s", message);
  console->AddLine(line, kErrorColour);
}

// Puts the error message on top of the stack on the console.
void ReportTop(lua_State* L) {
  const char* message = lua_tostring(L, -1);
  ConsoleError(message ? message : "(error object is not a string)");
}

// A script file as Lua's own file loader reads it (a first line starting with '#' is
// skipped, line numbers stay right, the same messages for files that cannot be opened or
// read), except that a precompiled chunk is refused. The file is opened once, so what
// is checked is what is run.
struct FileReader {
  FILE* file;
  bool extraLine;  // a skipped '#' line is handed to Lua as an empty line
  char buffer[LUAL_BUFFERSIZE];
};

const char* ReadChunk(lua_State*, void* data, size_t* size) {
  FileReader* r = static_cast<FileReader*>(data);
  if (r->extraLine) {
    r->extraLine = false;
    *size = 1;
    return "\n";
  }
  if (std::feof(r->file)) return nullptr;
  *size = std::fread(r->buffer, 1, sizeof(r->buffer), r->file);
  return *size > 0 ? r->buffer : nullptr;
}

// Leaves the loaded chunk or an error message on the stack; returns Lua's status.
enum { kRefused = -1 };
int LoadFile(lua_State* L, const char* fileName, FileReader& r) {
  r.extraLine = false;
  r.file = platform::OpenRegularFile(fileName);
  if (!r.file) {
    // A directory gives Lua's own message for it; a FIFO or a device is not waited for.
    if (errno == EISDIR) {
      lua_pushfstring(L, "cannot read %s: %s", fileName, std::strerror(errno));
    } else {
      lua_pushfstring(L, "cannot open %s: %s", fileName, errno == EINVAL ? "not a regular file" : std::strerror(errno));
    }
    return LUA_ERRFILE;
  }
  int c = std::getc(r.file);
  if (c == '#') {
    r.extraLine = true;
    while ((c = std::getc(r.file)) != EOF && c != '\n') {
    }
    if (c == '\n') c = std::getc(r.file);
  }
  if (c == static_cast<unsigned char>(kBinaryMark)) {
    std::fclose(r.file);
    return kRefused;
  }
  std::ungetc(c, r.file);
  lua_pushfstring(L, "@%s", fileName);
  const int status = lua_load(L, ReadChunk, &r, lua_tostring(L, -1));
  lua_remove(L, -2);  // the chunk name
  const int readError = std::ferror(r.file);
  const int savedErrno = errno;
  std::fclose(r.file);
  if (readError) {
    lua_pop(L, 1);
    lua_pushfstring(L, "cannot read %s: %s", fileName, std::strerror(savedErrno));
    return LUA_ERRFILE;
  }
  return status;
}

// Runs the chunk on top of the stack; an error goes to the console.
void RunLoaded(lua_State* L, int status) {
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status != 0) ReportTop(L);
}

// Events reach the script without compiling a call text for each: the global
// "EventReceiver" is looked up afresh at each event (a script may define, redefine or
// remove it at any time, also from inside its own handler) and whatever it holds is
// called with the event's three numbers under a protected call, as the call statement
// EventReceiver(t, a, b) would; an error, or a value that cannot be called, is dropped
// with the stack restored. Where the globals have a metatable (a game that opened Lua's
// base library may set one), the look-up itself can run script code, so it goes through
// a dispatcher compiled once per state, kept in the registry and called protected.
const char kHandlerName[] = "EventReceiver";
const char kDispatcherText[] = "return function(t, a, b) EventReceiver(t, a, b) end";
char g_nameKey;        // registry key of the handler's name, kept interned
char g_dispatcherKey;  // registry key of the dispatcher

// The state Init made last also keeps the name under an integer key of its registry:
// that reaches the registry's array part, where the light-userdata key costs a hash of
// a pointer. Every other state the engine set up finds the name by the light-userdata key.
struct NameReference {
  lua_State* state;
  int reference;
};
NameReference g_lastName = {nullptr, LUA_NOREF};

void InstallDispatcher(lua_State* L) {
  lua_pushlightuserdata(L, &g_nameKey);
  lua_pushstring(L, kHandlerName);
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, kHandlerName);
  g_lastName = {L, luaL_ref(L, LUA_REGISTRYINDEX)};
  lua_pushlightuserdata(L, &g_dispatcherKey);
  if (luaL_loadbuffer(L, kDispatcherText, sizeof(kDispatcherText) - 1, kDispatcherText) == 0 &&
      lua_pcall(L, 0, 1, 0) == 0) {
    lua_rawset(L, LUA_REGISTRYINDEX);
  } else {
    lua_pop(L, 2);  // out of memory: events then take the compiled call text
  }
}

// Pushes what is to be called for an event: with plain globals the value of
// "EventReceiver" itself (the look-up can run nothing of the script's), otherwise the
// dispatcher, its globals made those of the state as they are now (a game may have
// replaced them since Init). False, with the stack as it was, in a state the engine did
// not set up.
bool PushHandler(lua_State* L) {
  if (!lua_getmetatable(L, LUA_GLOBALSINDEX)) {
    if (L == g_lastName.state) {
      lua_rawgeti(L, LUA_REGISTRYINDEX, g_lastName.reference);
      lua_rawget(L, LUA_GLOBALSINDEX);
      return true;
    }
    lua_pushlightuserdata(L, &g_nameKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_type(L, -1) != LUA_TSTRING) {
      lua_pop(L, 1);
      return false;
    }
    lua_rawget(L, LUA_GLOBALSINDEX);
    return true;
  }
  lua_pop(L, 1);  // the metatable
  lua_pushlightuserdata(L, &g_dispatcherKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  lua_getfenv(L, -1);
  if (!lua_rawequal(L, -1, LUA_GLOBALSINDEX)) {
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setfenv(L, -3);
  }
  lua_pop(L, 1);
  return true;
}

// The event as a compiled call text, for a state the engine did not set up (a game may
// put a state of its own into the host).
void CompileAndRunEvent(lua_State* L, int type, int a, int b) {
  char call[64];
  const int n = std::snprintf(call, sizeof(call), "EventReceiver(%i,%i,%i)", type, a, b);
  if (luaL_loadbuffer(L, call, static_cast<size_t>(n), call) == 0) lua_pcall(L, 0, 0, 0);
}

void CloseState(lua_State* L) {
  if (L == g_lastName.state) g_lastName = {nullptr, LUA_NOREF};
  lua_close(L);
}

}  // namespace

CLUA::CLUA() : state(nullptr) {}

// The state is closed with the script host that made it: nothing of the engine can
// reach it afterwards.
CLUA::~CLUA() {
  if (state) CloseState(state);
  state = nullptr;
}

bool CLUA::Deinit() { return true; }

bool CLUA::Init() {
  lua_State* L = lua_open();
  if (!L) return false;
  if (state) CloseState(state);  // a second Init starts afresh
  state = L;
  script::RegisterLibraries(L);
  InstallDispatcher(L);
  return true;
}

void CLUA::EventReceiver(int type, int a, int b) {
  if (!state) return;
  lua_State* L = state;
  if (!lua_checkstack(L, 5)) return;
  if (!PushHandler(L)) {
    const int top = lua_gettop(L);
    CompileAndRunEvent(L, type, a, b);
    lua_settop(L, top);
    return;
  }
  lua_pushinteger(L, type);
  lua_pushinteger(L, a);
  lua_pushinteger(L, b);
  // A protected call without results leaves the stack as it was, or with the error in
  // place of the handler: an error of event handling is dropped.
  if (lua_pcall(L, 3, 0, 0) != 0) lua_pop(L, 1);
}

bool CLUA::DoFile(const char* fileName) {
  if (!state || !fileName) return true;
  const int top = lua_gettop(state);
  FileReader* reader = new (std::nothrow) FileReader;
  if (!reader) {
    ConsoleError("not enough memory");
    return true;
  }
  const int status = LoadFile(state, fileName, *reader);
  delete reader;
  if (status == kRefused) {
    char message[300];
    std::snprintf(message, sizeof(message), "%s: precompiled chunks are not run", fileName);
    ConsoleError(message);
  } else {
    RunLoaded(state, status);
  }
  lua_settop(state, top);
  return true;
}

bool CLUA::DoString(const char* text) {
  if (!state || !text) return true;
  const int top = lua_gettop(state);
  if (text[0] == kBinaryMark) {
    ConsoleError("precompiled chunks are not run");
  } else {
    RunLoaded(state, luaL_loadbuffer(state, text, std::strlen(text), text));
  }
  lua_settop(state, top);
  return true;
}

}  // namespace Vorn2DEngine
