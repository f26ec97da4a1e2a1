// Events reach the script exactly as a compiled call text "EventReceiver(t,a,b)" would
// deliver them: the literal form is kept here as the reference and both are run side by
// side on the same scripts and events.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <lua.hpp>

#include "script/CLUA.h"

using namespace Vorn2DEngine;

namespace {

struct Event {
  int type, a, b;
};

// The reference: the event compiled as text and run; any error dropped.
void LiteralEventReceiver(lua_State* L, int type, int a, int b) {
  const int top = lua_gettop(L);
  char call[64];
  const int n = std::snprintf(call, sizeof(call), "EventReceiver(%i,%i,%i)", type, a, b);
  if (luaL_loadbuffer(L, call, static_cast<size_t>(n), call) == 0) lua_pcall(L, 0, 0, 0);
  lua_settop(L, top);
}

// One side of the comparison: a host whose events go either through the engine or
// through the reference. Scripts raise nested events with raise(t, a, b), as an engine
// function called from a handler does.
class Side {
 public:
  explicit Side(bool literal) : literal_(literal) {
    EXPECT_TRUE(host_.Init());
    lua_State* L = host_.state;
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, Raise, 1);
    lua_setglobal(L, "raise");
    lua_pushstring(L, "");
    lua_setglobal(L, "trace");
  }

  void OpenBase() {
    lua_pushcfunction(host_.state, luaopen_base);
    lua_pcall(host_.state, 0, 0, 0);
    lua_settop(host_.state, 0);
  }

  void Run(const char* text) { host_.DoString(text); }

  void Deliver(const Event& e) {
    if (literal_) {
      LiteralEventReceiver(host_.state, e.type, e.a, e.b);
    } else {
      host_.EventReceiver(e.type, e.a, e.b);
    }
  }

  std::string Trace() {
    lua_getglobal(host_.state, "trace");
    const char* s = lua_tostring(host_.state, -1);
    std::string result = s ? s : "(trace is not a string)";
    lua_pop(host_.state, 1);
    return result;
  }

  int Top() { return lua_gettop(host_.state); }

 private:
  static int Raise(lua_State* L) {
    Side* side = static_cast<Side*>(lua_touserdata(L, lua_upvalueindex(1)));
    side->Deliver({static_cast<int>(lua_tointeger(L, 1)), static_cast<int>(lua_tointeger(L, 2)),
                   static_cast<int>(lua_tointeger(L, 3))});
    return 0;
  }

  CLUA host_;
  bool literal_;
};

struct Case {
  const char* name;
  bool base;           // the game opened Lua's base library
  const char* script;  // run before the events
  std::vector<Event> events;
};

const std::vector<Event> kSome = {{1, 30, 0}, {2, -3, 7}, {3, 0, 0}, {1, 2, 3}};

const Case kCases[] = {
    {"NoHandler", false, "", kSome},
    {"HandlerIsANumber", false, "EventReceiver = 5", kSome},
    {"HandlerIsATable", false, "EventReceiver = {}", kSome},
    {"HandlerIsAString", false, "EventReceiver = 'x'", kSome},
    {"Plain", false, "function EventReceiver(t, a, b) trace = trace .. t .. ',' .. a .. ',' .. b .. ';' end",
     kSome},
    {"WholeIntRange", false,
     "function EventReceiver(t, a, b) trace = trace .. t .. ',' .. a .. ',' .. b .. ';' end",
     {{INT_MIN, INT_MAX, -1}, {INT_MAX, INT_MIN, 0}, {-2147483647, 1, -2}}},
    {"ErrorHalfway", false,
     "function EventReceiver(t) trace = trace .. t .. '<' if t == 2 then undefined() end "
     "trace = trace .. '>' end",
     kSome},
    {"RedefinedInsideItself", false,
     "function EventReceiver(t) trace = trace .. 'first' .. t "
     "function EventReceiver(t) trace = trace .. 'second' .. t end end",
     kSome},
    {"RemovedInsideItself", false, "function EventReceiver(t) trace = trace .. t EventReceiver = nil end", kSome},
    {"ReplacedByANonFunction", false, "function EventReceiver(t) trace = trace .. t EventReceiver = 1 end", kSome},
    {"NestedEvents", false,
     "function EventReceiver(t, a) trace = trace .. '(' .. t if a > 0 then raise(t + 1, a - 1, 0) end "
     "trace = trace .. ')' end",
     {{1, 3, 0}, {10, 0, 0}, {20, 1, 0}}},
    {"NestedEventRedefinesTheHandler", false,
     "function EventReceiver(t) trace = trace .. 'a' .. t if t == 1 then raise(2, 0, 0) end "
     "trace = trace .. '.' end "
     "local old = EventReceiver "
     "EventReceiver = function(t) if t == 2 then EventReceiver = function(t) trace = trace .. 'b' .. t end end "
     "old(t) end",
     {{1, 0, 0}, {3, 0, 0}}},
    {"NestingUntilLuaRefuses", false,
     "depth = 0 function EventReceiver(t) depth = depth + 1 trace = '' .. depth raise(t, 0, 0) end",
     {{1, 0, 0}}},
    {"ExactlyThreeArguments", true, "function EventReceiver(...) trace = trace .. select('#', ...) .. ';' end",
     kSome},
    {"ResultsAreIgnored", true, "function EventReceiver(t) trace = trace .. t return 1, 2, 3 end", kSome},
    {"GlobalsWithAnIndexMetamethod", true,
     "setmetatable(_G, {__index = function(g, k) trace = trace .. 'index:' .. k .. ';' "
     "return function(t) trace = trace .. 'meta' .. t .. ';' end end})",
     kSome},
    {"GlobalsWithAFailingIndexMetamethod", true,
     "setmetatable(_G, {__index = function(g, k) trace = trace .. 'fail;' error('no') end})", kSome},
    {"CallableTable", true,
     "EventReceiver = setmetatable({}, {__call = function(self, t) trace = trace .. 'called' .. t end})",
     kSome},
    {"GlobalsReplacedByTheScript", true,
     "function EventReceiver(t) trace = trace .. 'old' .. t end "
     "local g = {trace = '', tostring = tostring} "
     "g.EventReceiver = function(t) g.trace = g.trace .. 'new' .. t _G.trace = g.trace end "
     "g._G = _G setfenv(0, g)",
     kSome},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class EventDelivery : public ::testing::TestWithParam<Case> {};

// The host made last and an earlier one find the handler's name by different keys:
// both orders are compared.
TEST_P(EventDelivery, MatchesTheCompiledCallText) {
  const Case& c = GetParam();
  for (bool engineMadeLast : {false, true}) {
    SCOPED_TRACE(engineMadeLast ? "engine host made last" : "engine host made first");
    std::unique_ptr<Side> first = std::make_unique<Side>(engineMadeLast);
    std::unique_ptr<Side> second = std::make_unique<Side>(!engineMadeLast);
    Side& engine = engineMadeLast ? *second : *first;
    Side& literal = engineMadeLast ? *first : *second;
    for (Side* side : {&engine, &literal}) {
      if (c.base) side->OpenBase();
      side->Run(c.script);
    }
    const int top = engine.Top();
    for (const Event& e : c.events) {
      engine.Deliver(e);
      literal.Deliver(e);
      EXPECT_EQ(engine.Trace(), literal.Trace()) << "after event " << e.type << "," << e.a << "," << e.b;
      EXPECT_EQ(engine.Top(), top);
    }
    EXPECT_EQ(literal.Top(), top);
  }
}

INSTANTIATE_TEST_SUITE_P(Scripts, EventDelivery, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The comparison is not empty: the handler really ran on both sides.
TEST(EventDeliveryReference, HandlersRunOnBothSides) {
  Side engine(false), literal(true);
  for (Side* side : {&engine, &literal}) {
    side->Run("function EventReceiver(t, a, b) trace = trace .. t .. a .. b end");
    side->Deliver({1, 2, 3});
    EXPECT_EQ(side->Trace(), "123");
  }
}

// Hosts made and closed in any order each call their own handler.
TEST(EventDeliveryReference, EveryHostCallsItsOwnHandler) {
  auto make = [](const char* name) {
    auto host = std::make_unique<CLUA>();
    EXPECT_TRUE(host->Init());
    host->DoString((std::string("trace = '' function EventReceiver(t) trace = trace .. '") + name + "' .. t end").c_str());
    return host;
  };
  auto trace = [](CLUA& host) {
    lua_getglobal(host.state, "trace");
    std::string result = lua_tostring(host.state, -1) ? lua_tostring(host.state, -1) : "";
    lua_pop(host.state, 1);
    return result;
  };
  auto a = make("a"), b = make("b");
  a->EventReceiver(1, 0, 0);
  b->EventReceiver(2, 0, 0);
  b.reset();
  auto c = make("c");
  a->EventReceiver(3, 0, 0);
  c->EventReceiver(4, 0, 0);
  EXPECT_TRUE(c->Init());  // a second Init starts afresh
  c->DoString("trace = '' function EventReceiver(t) trace = trace .. 'd' .. t end");
  c->EventReceiver(5, 0, 0);
  a->EventReceiver(6, 0, 0);
  EXPECT_EQ(trace(*a), "a1a3a6");
  EXPECT_EQ(trace(*c), "d5");
}

// A state the game put into the host itself still gets its events.
TEST(EventDeliveryReference, AStateOfTheGamesOwnGetsEvents) {
  CLUA host;
  host.state = luaL_newstate();
  luaL_dostring(host.state, "function EventReceiver(t, a, b) trace = t + a + b end");
  host.EventReceiver(1, 2, 3);
  lua_getglobal(host.state, "trace");
  EXPECT_EQ(lua_tointeger(host.state, -1), 6);
  lua_pop(host.state, 1);
  EXPECT_EQ(lua_gettop(host.state), 0);
}

}  // namespace
