// The engine's Lua libraries, called from script text, checked by what reaches the
// recording subsystems.
#include <climits>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using namespace vorn_test;

namespace {

using Calls_ = std::vector<std::string>;

// Each row compares the whole list of recorded calls, so an empty list means that the function
// refused its arguments and reached no subsystem. Reading from the last argument explains the
// short rows. In LoadTexture(2, 'w', 64) the 64 is taken as the height and 'w' falls where the
// width belongs, which is no number. With 'junk' in front, the last four are still 2, 'w', 64 and
// 32, so the call goes through.
TEST_F(ScriptTest, EachFunctionReadsItsArgumentsFromTheLastOneBackwards) {
  // The DoFile row needs a real file: the double records the name and then runs it, so the file's
  // own Log call follows in the list.
  ASSERT_TRUE(WriteFile("next.lua", "CLogManager.Log('next ran')"));
  // Numbers lose their fraction towards zero, so -2.7 becomes -2 and -0.9 becomes 0. Those beyond
  // the range of int stop at its ends, as 1e10 gives 2147483647, and 0/0, which is not a number,
  // arrives as 0.
  const struct {
    const char* script;
    Calls_ calls;
  } cases[] = {
      {"CGraphicSystem.LoadTexture(2, 'wall.bmp', 64.9, 32)", {"LoadTexture(2,wall.bmp,64,32)"}},
      {"CGraphicSystem.LoadTexture(-2.7, 'w', 0.5, -0.9)", {"LoadTexture(-2,w,0,0)"}},
      // Extra arguments in front are never looked at.
      {"CGraphicSystem.LoadTexture('junk', 2, 'w', 64, 32)", {"LoadTexture(2,w,64,32)"}},
      {"CGraphicSystem.LoadTexture(2, 'w', 64)", {}},
      {"CGraphicSystem.LoadTexture()", {}},
      // Exact types: digits are no number, a number is no string.
      {"CGraphicSystem.LoadTexture('2', 'w', 64, 32)", {}},
      {"CGraphicSystem.LoadTexture(2, 5, 64, 32)", {}},
      {"CSoundSystem.LoadSound(3, 'boom.wav')", {"LoadSound(3,boom.wav)"}},
      {"CSoundSystem.PlaySound(1, true)", {"PlaySound(1,true)"}},
      {"CSoundSystem.PlaySound(1, false)", {"PlaySound(1,false)"}},
      {"CSoundSystem.PlaySound(1, 1)", {}},
      {"CSoundSystem.PlaySound(1, nil)", {}},
      {"CSoundSystem.StopSound(4)", {"StopSound(4)"}},
      {"CSoundSystem.StopSound(1e10)", {"StopSound(2147483647)"}},
      {"CSoundSystem.StopSound(-1e10)", {"StopSound(-2147483648)"}},
      {"CSoundSystem.StopSound(0/0)", {"StopSound(0)"}},
      {"CSoundSystem.LoadMusic(5, 'song.ogg')", {"LoadMusic(5,song.ogg)"}},
      {"CSoundSystem.PlayMusic(5, true)", {"PlayMusic(5,true)"}},
      {"CSoundSystem.PlayMusic(5, 'yes')", {}},
      {"CSoundSystem.StopMusic(5)", {"StopMusic(5)"}},
      {"CLogManager.Log('first', 'second')", {"Log(second)"}},
      {"CLogManager.Log(42)", {}},
      {"CGUIManager.CreateGUIWindow(1, 2, 'x')", {}},
      {"CGUIManager.SetGUIWindowPosition(1, 2, 3)", {}},
      {"CGUIManager.SetGUIWindowSize(1, 2, 3)", {}},
      {"CGUIManager.SetGUIWindowText(1, 'text')", {}},
      {"CVideoSystem.LoadVideo(1, 'intro.ogv')", {"LoadVideo(1,intro.ogv)"}},
      {"CVideoSystem.PlayVideo(1)", {"PlayVideo(1)"}},
      {"CVideoSystem.StopVideo('1')", {}},
      {"CLUA.DoFile('next.lua')", {"DoFile(next.lua)", "Log(next ran)"}},
      // No function gives the script a value.
      {"CLogManager.Log(CSoundSystem.StopSound(1) == nil and CGUIManager.CreateGUIWindow() == nil"
       " and 'nothing returned' or 'a value')",
       {"StopSound(1)", "Log(nothing returned)"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    // The list is shared by all doubles and lives on between rows, so a row would otherwise see
    // the calls of the one before.
    Calls().clear();
    host->DoString(c.script);
    EXPECT_EQ(Calls(), c.calls);
  }
  // Lines pile up here over the whole loop, so one check covers every row: refused arguments are
  // passed over silently and raise no script error.
  EXPECT_TRUE(console->added.empty());
  EXPECT_FALSE(root->quitRequested);
}

TEST_F(ScriptTest, QuitQuitsWhateverItsArguments) {
  for (const char* script : {"CRoot.Quit()", "CRoot.Quit(1, 'x', true, nil, {})"}) {
    SCOPED_TRACE(script);
    // Without this reset the flag left by the first script would let the second pass even if it
    // did nothing.
    root->quitRequested = false;
    host->DoString(script);
    EXPECT_TRUE(root->quitRequested);
  }
}

// 259 characters and the closing zero fill a 260-character buffer. The 300-character name is
// longer than that, so its last 41 characters are dropped while the call still goes through. Log's
// text is cut in the same way as the file names.
TEST_F(ScriptTest, FileNamesReachTheEngineCutTo259Characters) {
  const std::string name(300, 'n');
  const std::string cut(259, 'n');
  const struct {
    std::string script;
    std::string call;
  } cases[] = {
      {"CGraphicSystem.LoadTexture(1, '" + name + "', 8, 8)", "LoadTexture(1," + cut + ",8,8)"},
      {"CSoundSystem.LoadSound(1, '" + name + "')", "LoadSound(1," + cut + ")"},
      {"CSoundSystem.LoadMusic(1, '" + name + "')", "LoadMusic(1," + cut + ")"},
      {"CVideoSystem.LoadVideo(1, '" + name + "')", "LoadVideo(1," + cut + ")"},
      {"CLUA.DoFile('" + name + "')", "DoFile(" + cut + ")"},
      {"CLogManager.Log('" + name + "')", "Log(" + cut + ")"},
  };
  for (const auto& c : cases) {
    // Twelve characters are enough to tell the function, as in "LoadTexture(", and keep the long
    // name out of the trace.
    SCOPED_TRACE(c.call.substr(0, 12));
    Calls().clear();
    host->DoString(c.script.c_str());
    // This has to stop the test, because front() on an empty vector is undefined.
    ASSERT_FALSE(Calls().empty());
    // Only the first call counts. DoFile records the name before it tries to open the file, so it
    // does not matter that no file of that name exists.
    EXPECT_EQ(Calls().front(), c.call);
  }
}

// The loaders change the name they are given; the script's own string stays as it was.
TEST_F(ScriptTest, LoadersWorkOnTheBindingsOwnCopyOfTheName) {
  for (const char* call : {"CGraphicSystem.LoadTexture(1, name, 8, 8)", "CSoundSystem.LoadSound(1, name)",
                           "CSoundSystem.LoadMusic(1, name)"}) {
    SCOPED_TRACE(call);
    Calls().clear();
    // The name is logged from the same chunk because a local ends with its chunk. The double fills
    // the buffer it gets with 'X', so had it been given Lua's own string, Log would show a row of
    // X instead of hero.bmp.
    host->DoString((std::string("local name = 'hero.bmp' ") + call + " CLogManager.Log(name)").c_str());
    ASSERT_EQ(Calls().size(), 2u);
    EXPECT_EQ(Calls()[1], "Log(hero.bmp)");
  }
}

// The sound system raises its start event from inside PlaySound: the script's
// EventReceiver runs at once, inside the calling chunk, which then goes on.
TEST_F(ScriptTest, EventsRaisedByAnOperationReachTheScriptAtOnce) {
  host->DoString(
      "function EventReceiver(t, a, b) CLogManager.Log('event ' .. t .. ' ' .. a) end "
      "CSoundSystem.PlaySound(3, false) CLogManager.Log('after')");
  // The double records PlaySound before it raises the event, which is why the event stands second.
  // Its type arrives as 21 and its first argument is the slot, 3.
  EXPECT_EQ(Calls(), (Calls_{"PlaySound(3,false)", "Log(event 21 3)", "Log(after)"}));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(ScriptTest, FunctionsWhoseSubsystemIsMissingDoNothing) {
  // Drop deletes the double and sets the root's pointer to null, so the fixture can drop the same
  // members again in TearDown: deleting null does nothing.
  Drop(root->graphicSystem);
  Drop(root->soundSystem);
  Drop(root->videoSystem);
  Drop(root->logManager);
  host->DoString(
      "CGraphicSystem.LoadTexture(1, 'a', 2, 3) CSoundSystem.PlaySound(1, true) "
      "CVideoSystem.PlayVideo(1) CLogManager.Log('x') CRoot.Quit()");
  // A missing subsystem is no script error, as that would have put a line here and ended the chunk
  // before Quit.
  EXPECT_TRUE(console->added.empty());
  EXPECT_TRUE(root->quitRequested);  // the chunk ran to its end
}

TEST_F(ScriptTest, SevenLibrariesAndNoStandardLibrary) {
  const struct {
    const char* library;
    std::vector<const char*> functions;
  } libraries[] = {
      {"CRoot", {"Quit"}},
      {"CGraphicSystem", {"LoadTexture"}},
      {"CSoundSystem", {"LoadSound", "PlaySound", "StopSound", "LoadMusic", "PlayMusic", "StopMusic"}},
      {"CLogManager", {"Log"}},
      {"CGUIManager", {"CreateGUIWindow", "SetGUIWindowPosition", "SetGUIWindowSize", "SetGUIWindowText"}},
      {"CVideoSystem", {"LoadVideo", "PlayVideo", "StopVideo"}},
      {"CLUA", {"DoFile"}},
  };
  for (const auto& lib : libraries) {
    // The library table stays at index -1 while its functions are looked up. Each lookup pushes
    // one value and pops it again, or the next lua_getfield would index a function instead of the
    // table.
    lua_getglobal(L(), lib.library);
    ASSERT_EQ(lua_type(L(), -1), LUA_TTABLE) << lib.library;
    for (const char* f : lib.functions) {
      lua_getfield(L(), -1, f);
      EXPECT_EQ(lua_type(L(), -1), LUA_TFUNCTION) << lib.library << "." << f;
      lua_pop(L(), 1);
    }
    lua_pop(L(), 1);
  }
  // An undefined global reads as nil, so this shows that none of these names was registered. The
  // lower-case dofile is absent although CLUA.DoFile exists.
  for (const char* name : {"print", "type", "pairs", "require", "string", "table", "math", "io", "os", "debug",
                           "package", "coroutine", "loadstring", "dofile"}) {
    lua_getglobal(L(), name);
    EXPECT_EQ(lua_type(L(), -1), LUA_TNIL) << name;
    lua_pop(L(), 1);
  }
  EXPECT_EQ(lua_gettop(L()), 0);
}

}  // namespace
