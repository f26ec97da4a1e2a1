// An event that reaches only the script and the game (a type no subsystem handles),
// through the root's dispatch, against a call of a cached Lua function with three integer
// arguments, and against compiling the call text as the first form did. Aim: the event
// at most 1.5 times the cached call.
#include <benchmark/benchmark.h>

#include <cstdio>

#include <lua.hpp>

#include "Interleaved.h"
#include "core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace {

constexpr int kUnhandledType = 1000;
int g_gameEvents = 0;
void GameEvent(int, int, int) { ++g_gameEvents; }

double HandlerCalls(lua_State* L) {
  lua_getglobal(L, "calls");
  const double n = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return n;
}

}  // namespace

static void BM_EventIntoLua(benchmark::State& state) {
  CRoot* root = CreateRoot();
  if (!root->Init("bench_events.log", 320, 240, 32)) {
    state.SkipWithError("Init failed");
    return;
  }
  root->eventCallback = GameEvent;
  CLUA* host = root->GetLUA();
  lua_State* L = host->state;
  host->DoString("calls = 0 function EventReceiver(t, a, b) calls = calls + 1 end");
  lua_getglobal(L, "EventReceiver");
  const int ref = luaL_ref(L, LUA_REGISTRYINDEX);

  int i = 0;
  auto event = [&] { root->HandleEvent(kUnhandledType, i + 1, -i); ++i; };
  auto cachedCall = [&] {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
    lua_pushinteger(L, kUnhandledType);
    lua_pushinteger(L, ++i);
    lua_pushinteger(L, -i);
    lua_pcall(L, 3, 0, 0);
  };
  auto compiled = [&] {
    char call[64];
    const int n = std::snprintf(call, sizeof(call), "EventReceiver(%i,%i,%i)", kUnhandledType, i + 1, -i); ++i;
    if (luaL_loadbuffer(L, call, static_cast<size_t>(n), call) == 0) lua_pcall(L, 0, 0, 0);
  };

  auto scriptOnly = [&] { host->EventReceiver(kUnhandledType, i + 1, -i); ++i; };
  vorn_bench::Interleaved vsCall{}, vsCompiled{}, hostOnly{};
  for (auto _ : state) {
    hostOnly = vorn_bench::TimeInterleaved(scriptOnly, cachedCall, 2000, 41);
    vsCall = vorn_bench::TimeInterleaved(event, cachedCall, 2000, 41);
    vsCompiled = vorn_bench::TimeInterleaved(event, compiled, 500, 21);
  }
  // Every side did its work: each unit called the handler once, the game saw each event.
  const double expected = state.iterations() * (2000.0 * 41 * 4 + 500.0 * 21 * 2);
  if (HandlerCalls(L) != expected || g_gameEvents != state.iterations() * (2000 * 41 + 500 * 21)) {
    state.SkipWithError("a side did not do its work");
  }
  vorn_bench::Report(state, "event vs cached Lua call", vsCall, 1.5, true);
  state.counters["script_host_ns"] = hostOnly.engineNs;
  state.counters["compiled_ns"] = vsCompiled.referenceNs;
  std::printf("event vs compiling the call text: %.1f times faster (aim at least 15)\n", 1.0 / vsCompiled.Ratio());
  luaL_unref(L, LUA_REGISTRYINDEX, ref);
  root->Shutdown();
  delete root;
}
BENCHMARK(BM_EventIntoLua)->Iterations(1)->Unit(benchmark::kMillisecond);
