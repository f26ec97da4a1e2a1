// The script host: files and text, their errors on the console, events.
#include <climits>
#include <functional>
#include <filesystem>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using namespace vorn_test;

namespace {

using Calls_ = std::vector<std::string>;

// A chunk precompiled by Lua itself, as a hostile or stale game file would hold it.
std::string Precompiled(const char* source) {
  lua_State* L = luaL_newstate();
  std::string bytes;
  if (luaL_loadstring(L, source) == 0) {
    lua_dump(
        L,
        [](lua_State*, const void* p, size_t n, void* out) {
          static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
          return 0;
        },
        &bytes);
  }
  lua_close(L);
  return bytes;
}

class ScriptHostTest : public ScriptTest {
 protected:
  // Runs one call and checks that it put exactly `line` on the console in colour 255,
  // left the stack as it was, and ran nothing that logs.
  void ExpectOneError(const std::function<void()>& call, const std::string& line) {
    lua_pushinteger(L(), 7);  // something of the game's on the stack
    const int top = lua_gettop(L());
    console->added.clear();
    Calls().clear();
    call();
    ASSERT_EQ(console->added.size(), 1u);
    EXPECT_EQ(console->added[0].text, line);
    EXPECT_EQ(console->added[0].colour, 255u);
    EXPECT_EQ(console->lines[7].colour, 255u);
    EXPECT_EQ(lua_gettop(L()), top);
    EXPECT_EQ(lua_tointeger(L(), -1), 7);
    lua_settop(L(), 0);
    for (const std::string& c : Calls()) EXPECT_NE(c.rfind("Log(", 0), 0u) << c;
  }
};

TEST_F(ScriptHostTest, ErrorsOfFilesGoToTheConsole) {
  ASSERT_TRUE(WriteFile("syntax.lua", "CLogManager.Log('never')\nx = = 1\n"));
  ASSERT_TRUE(WriteFile("runtime.lua", "local a = 1\nnothing()\nCLogManager.Log('never')\n"));
  ASSERT_TRUE(WriteFile("shebang.lua", "#!/usr/bin/lua\nnothing()\n"));
  std::filesystem::create_directory("folder.lua");
  // A FIFO is not waited on, whatever script it would give.
  FifoFile fifo("fifo.lua", "CLogManager.Log('never')\n");
  const struct {
    const char* file;
    const char* line;
  } cases[] = {
      {"missing.lua", "Error: cannot open missing.lua: No such file or directory"},
      {"syntax.lua", "Error: syntax.lua:2: unexpected symbol near '='"},
      {"runtime.lua", "Error: runtime.lua:2: attempt to call global 'nothing' (a nil value)"},
      // A first line starting with '#' is skipped and still counted.
      {"shebang.lua", "Error: shebang.lua:2: attempt to call global 'nothing' (a nil value)"},
      {"folder.lua", "Error: cannot read folder.lua: Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    for (int i = 0; i < 3; ++i) ExpectOneError([&] { EXPECT_TRUE(host->DoFile(c.file)); }, c.line);
  }
  ExpectOneError([&] { EXPECT_TRUE(host->DoFile("fifo.lua")); }, "Error: cannot open fifo.lua: not a regular file");
}

TEST_F(ScriptHostTest, ErrorsOfTextGoToTheConsole) {
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"x = = 1", "Error: [string \"x = = 1\"]:1: unexpected symbol near '='"},
      {"nothing()", "Error: [string \"nothing()\"]:1: attempt to call global 'nothing' (a nil value)"},
      // No standard library: print is a nil global like any other.
      {"print('hello')", "Error: [string \"print('hello')\"]:1: attempt to call global 'print' (a nil value)"},
      {"local t = nil; t.x = 1", "Error: [string \"local t = nil; t.x = 1\"]:1: attempt to index local 't' (a nil value)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    for (int i = 0; i < 3; ++i) ExpectOneError([&] { EXPECT_TRUE(host->DoString(c.text)); }, c.line);
  }
}

TEST_F(ScriptHostTest, PrecompiledChunksAreRefused) {
  const std::string chunk = Precompiled("CLogManager.Log('precompiled ran')");
  ASSERT_EQ(chunk.substr(0, 4), "\x1bLua");
  ASSERT_TRUE(WriteFile("chunk.luac", chunk));
  ASSERT_TRUE(WriteFile("hidden.luac", "#!/usr/bin/lua\n" + chunk));
  ExpectOneError([&] { host->DoFile("chunk.luac"); }, "Error: chunk.luac: precompiled chunks are not run");
  ExpectOneError([&] { host->DoFile("hidden.luac"); }, "Error: hidden.luac: precompiled chunks are not run");
  ExpectOneError([&] { host->DoString(chunk.c_str()); }, "Error: precompiled chunks are not run");
}

// Chunks share one global environment; a successful one leaves no line and no value.
TEST_F(ScriptHostTest, ChunksRunInOneEnvironment) {
  ASSERT_TRUE(WriteFile("define.lua", "function Greet(who) CLogManager.Log('hello ' .. who) end\n"));
  EXPECT_TRUE(host->DoFile("define.lua"));
  EXPECT_TRUE(host->DoString("name = 'world'"));
  EXPECT_TRUE(host->DoString(""));
  EXPECT_TRUE(host->DoString("Greet(name)"));
  EXPECT_EQ(Calls(), (Calls_{"DoFile(define.lua)", "Log(hello world)"}));
  EXPECT_TRUE(console->added.empty());
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptHostTest, DoFileFromAScriptRunsTheFileAtOnce) {
  ASSERT_TRUE(WriteFile("outer.lua",
                        "CLogManager.Log('outer starts')\n"
                        "CLUA.DoFile('inner.lua')\n"
                        "CLUA.DoFile('broken.lua')\n"
                        "CLogManager.Log('outer ends')\n"));
  ASSERT_TRUE(WriteFile("inner.lua", "CLogManager.Log('inner')\n"));
  ASSERT_TRUE(WriteFile("broken.lua", "nothing()\n"));
  host->DoFile("outer.lua");
  EXPECT_EQ(Calls(), (Calls_{"DoFile(outer.lua)", "Log(outer starts)", "DoFile(inner.lua)", "Log(inner)",
                             "DoFile(broken.lua)", "Log(outer ends)"}));
  ASSERT_EQ(console->added.size(), 1u);
  EXPECT_EQ(console->added[0].text, "Error: broken.lua:1: attempt to call global 'nothing' (a nil value)");
  EXPECT_EQ(lua_gettop(L()), 0);
}

// Lua's own limit on nested calls ends a file that runs itself, with an error line.
TEST_F(ScriptHostTest, AFileRunningItselfEndsWithAnError) {
  ASSERT_TRUE(WriteFile("self.lua", "CLUA.DoFile('self.lua')\n"));
  host->DoFile("self.lua");
  ASSERT_EQ(console->added.size(), 1u);
  EXPECT_EQ(console->added[0].text.rfind("Error: ", 0), 0u);
  EXPECT_EQ(lua_gettop(L()), 0);
  host->DoString("CLogManager.Log('still working')");
  EXPECT_EQ(Calls().back(), "Log(still working)");
}

// A game may open Lua's base library itself; then scripts can raise errors that are
// no strings.
TEST_F(ScriptHostTest, AnErrorThatIsNoStringIsStillReported) {
  lua_pushcfunction(L(), luaopen_base);
  ASSERT_EQ(lua_pcall(L(), 0, 0, 0), 0);
  lua_settop(L(), 0);
  ExpectOneError([&] { host->DoString("error({})"); }, "Error: (error object is not a string)");
}

TEST_F(ScriptHostTest, EventsReachEventReceiverWithTheirSignedArguments) {
  host->DoString("function EventReceiver(t, a, b) CLogManager.Log(t .. ',' .. a .. ',' .. b) end");
  const struct {
    int type, a, b;
    const char* logged;
  } cases[] = {
      {6, -3, 0, "Log(6,-3,0)"},
      {1, 30, 0, "Log(1,30,0)"},
      {13, 2, -7, "Log(13,2,-7)"},
      {INT_MIN, INT_MAX, 0, "Log(-2147483648,2147483647,0)"},
  };
  for (const auto& c : cases) {
    Calls().clear();
    host->EventReceiver(c.type, c.a, c.b);
    EXPECT_EQ(Calls(), Calls_{c.logged});
  }
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptHostTest, ErrorsOfEventHandlingLeaveNoTrace) {
  lua_pushinteger(L(), 7);
  host->EventReceiver(1, 2, 3);  // no EventReceiver yet
  host->DoString("function EventReceiver(t, a, b) if t == 1 then nothing() end CLogManager.Log('handled ' .. t) end");
  for (int i = 0; i < 5; ++i) host->EventReceiver(1, 0, 0);
  EXPECT_TRUE(console->added.empty());
  EXPECT_TRUE(Calls().empty());
  EXPECT_EQ(lua_gettop(L()), 1);
  host->EventReceiver(2, 0, 0);  // the next event is handled normally
  EXPECT_EQ(Calls(), Calls_{"Log(handled 2)"});
  EXPECT_EQ(lua_gettop(L()), 1);
}

TEST(ScriptHostWithoutInit, DoesNothing) {
  CLUA host;
  EXPECT_EQ(host.state, nullptr);
  EXPECT_TRUE(host.DoString("x = 1"));
  EXPECT_TRUE(host.DoFile("missing.lua"));
  host.EventReceiver(1, 2, 3);
  EXPECT_TRUE(host.Deinit());
}

// Through a root that is really initialised: events, the log file, Quit.
TEST(ScriptHostInTheRoot, ScriptsDriveTheEngine) {
  CRoot* root = CreateRoot();
  ASSERT_TRUE(root->Init("script.log", 320, 240, 32));
  CLUA* host = root->GetLUA();
  ASSERT_NE(host, nullptr);
  ASSERT_NE(host->state, nullptr);
  host->DoString(
      "function EventReceiver(t, a, b)\n"
      "  if t == 2 then nothing() end\n"
      "  CLogManager.Log('event ' .. t .. ',' .. a .. ',' .. b)\n"
      "  if t == 1 and a == 1 then CRoot.Quit() end\n"
      "end");
  root->HandleEvent(6, -3, 0);
  root->HandleEvent(2, 5, 0);
  root->HandleEvent(1, 1, 0);
  EXPECT_TRUE(root->quitRequested);
  EXPECT_TRUE(root->Run());
  root->Shutdown();
  delete root;
  // The subsystems log their own start and end around the script's lines.
  std::vector<std::string> scriptLines;
  for (const std::string& line : ReadLines("script.log")) {
    if (line.rfind("event ", 0) == 0) scriptLines.push_back(line);
  }
  EXPECT_EQ(scriptLines, (std::vector<std::string>{"event 6,-3,0", "event 1,1,0"}));
}

}  // namespace
