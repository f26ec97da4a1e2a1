#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/CLogManager.h"
#include "core/internal/RootAccess.h"
#include "core/Vorn2DEngine.h"
#include "platform/Clock.h"
#include "common/Faults.h"
#include "platform/Window.h"
#include "support/Support.h"

using namespace Vorn2DEngine;

namespace {

std::vector<std::string> g_trace;
CRoot* g_root = nullptr;
int g_frames = 0;

void Trace(const std::string& what) { g_trace.push_back(what); }
void TraceStep(const char* step) { Trace(step); }

// Receivers that write down what reaches them.
struct TraceGui : CGUIManager {
  // A MouseUp (5) makes it raise WindowClicked (11) from inside the dispatch, which gives the
  // nesting test its inner event.
  void HandleEvent(int type, int a, int b) override {
    Trace("gui " + std::to_string(type) + "," + std::to_string(a) + "," + std::to_string(b));
    // A window released over raises its click while the release is dispatched.
    if (type == MouseUp) RaiseEvent(WindowClicked, 4, 0);
  }
};
struct TraceWorld : CWorldManager {
  bool Update() override {
    Trace("world update");
    return true;
  }
  void HandleEvent(int type, int a, int b) override {
    Trace("world " + std::to_string(type) + "," + std::to_string(a) + "," + std::to_string(b));
  }
};
struct TraceLua : CLUA {
  void EventReceiver(int type, int a, int b) override {
    Trace("script " + std::to_string(type) + "," + std::to_string(a) + "," + std::to_string(b));
  }
};
struct TraceInput : CInputSystem {
  bool result = true;
  bool quitDuringUpdate = false;
  bool Update() override {
    Trace("input update");
    if (quitDuringUpdate) g_root->Quit();
    return result;
  }
};
struct TraceSound : CSoundSystem {
  bool Update() override {
    Trace("sound update");
    return true;
  }
};
struct TraceVideo : CVideoSystem {
  bool UpdateVideos() override {
    Trace("video update");
    return true;
  }
};

void TraceCallback(int type, int a, int b) {
  Trace("game " + std::to_string(type) + "," + std::to_string(a) + "," + std::to_string(b));
}

// Swaps one of the root's subsystems for a double. The pointer comes by reference, so the root's
// own member changes, and Shutdown later releases the double like the real part. The real one gets
// Deinit before delete, the order Shutdown keeps too; a null member just receives the double,
// which is not given Init here. The result is typed T so that a test can reach the double's own
// fields.
template <typename T, typename U>
T* Replace(U*& member) {
  if (member) {
    member->Deinit();
    delete member;
  }
  T* double_ = new T();
  member = double_;
  return double_;
}

class RootTest : public ::testing::Test {
 protected:
  // Armed faults, the frame clock and the test ticks belong to the process and not to a root, so
  // leftovers of an earlier test have to go before the new root is made. Ticks of 50000 put the
  // clock at 50 seconds.
  void SetUp() override {
    g_trace.clear();
    g_frames = 0;
    platform::DisarmAllFaults();
    internal::ResetFrameClock();
    platform::Clock::SetTestTicks(50000);
    root = CreateRoot();
    g_root = root;
  }
  // The hook goes first, or this release would add steps to the trace. Some tests have already
  // called Shutdown, so it has to bear a second call. The window outlives Shutdown and goes with
  // the root.
  void TearDown() override {
    internal::SetLifecycleHook(nullptr);
    root->Shutdown();
    delete root;
    g_root = nullptr;
    platform::Clock::UseRealTicks();
    platform::DisarmAllFaults();
  }
  // Init has to come first, since it creates the members that are swapped. The trace is emptied
  // last, so a test starts with its own entries.
  void InitWithTraceDoubles() {
    ASSERT_TRUE(root->Init("root.log", 320, 240, 32));
    input = Replace<TraceInput>(root->inputSystem);
    Replace<TraceSound>(root->soundSystem);
    Replace<TraceWorld>(root->worldManager);
    Replace<TraceVideo>(root->videoSystem);
    Replace<TraceGui>(root->guiManager);
    Replace<TraceLua>(root->scriptHost);
    g_trace.clear();
  }
  CRoot* root = nullptr;
  TraceInput* input = nullptr;
};

}  // namespace

TEST_F(RootTest, ANewRootHoldsNothing) {
  EXPECT_EQ(GetRoot(), root);
  EXPECT_EQ(root->window, nullptr);
  EXPECT_EQ(root->GetLogManager(), nullptr);
  EXPECT_EQ(root->GetGraphicSystem(), nullptr);
  EXPECT_EQ(root->GetSoundSystem(), nullptr);
  EXPECT_EQ(root->GetInputSystem(), nullptr);
  EXPECT_EQ(root->GetNetworkManager(), nullptr);
  EXPECT_EQ(root->GetGUIManager(), nullptr);
  EXPECT_EQ(root->GetWorldManager(), nullptr);
  EXPECT_EQ(root->GetLUA(), nullptr);
  EXPECT_EQ(root->GetVideoSystem(), nullptr);
  EXPECT_EQ(root->GetConsole(), nullptr);
  EXPECT_EQ(root->GetPackManager(), nullptr);
  EXPECT_EQ(root->frameTime, 0.0f);
  EXPECT_FALSE(root->quitRequested);
  EXPECT_EQ(root->frameCallback, nullptr);
  EXPECT_EQ(root->eventCallback, nullptr);
}

TEST_F(RootTest, ASecondCreateRootReplacesTheProcessWideRoot) {
  CRoot* second = CreateRoot();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second, root);
  EXPECT_EQ(GetRoot(), second);
  // Subsystems raising events now reach only the newer root.
  second->eventCallback = TraceCallback;
  root->eventCallback = [](int, int, int) { Trace("old root"); };
  RaiseEvent(KeyDown, 30, 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"game 1,30,0"}));
  // Deleting the newer root leaves no process-wide root; the first one is not put back. TearDown
  // still releases the first through its own pointer.
  delete second;
  EXPECT_EQ(GetRoot(), nullptr);
}

TEST_F(RootTest, InitCreatesAndInitialisesInOrderAndShutdownUndoesInOrder) {
  internal::SetLifecycleHook(TraceStep);
  ASSERT_TRUE(root->Init("root.log", 320, 240, 32));
  EXPECT_NE(root->window, nullptr);
  // The parts are all created before one is initialised, and the two orders differ: inputSystem is
  // created before soundSystem but initialised after it, and worldManager has no init step.
  const std::vector<std::string> init = {
      "create logManager",     "open logManager",       "create window",
      "create graphicSystem",  "create inputSystem",    "create soundSystem",
      "create networkManager", "create guiManager",     "create worldManager",
      "create scriptHost",     "create videoSystem",    "create console",
      "create packManager",    "init graphicSystem",    "init soundSystem",
      "init inputSystem",      "init networkManager",   "init guiManager",
      "init scriptHost",       "init videoSystem",      "init console",
      "init packManager"};
  EXPECT_EQ(g_trace, init);
  EXPECT_NE(root->GetConsole(), nullptr);
  EXPECT_NE(root->GetPackManager(), nullptr);
  EXPECT_EQ(root->GetLUA(), root->scriptHost);

  g_trace.clear();
  EXPECT_TRUE(root->Shutdown());
  // The deinit steps run in the reverse of the init order, with worldManager added, and they are
  // complete before the first delete. logManager is closed before packManager shuts down, yet
  // deleted last.
  const std::vector<std::string> shutdown = {
      "deinit console",        "deinit videoSystem",    "deinit scriptHost",
      "deinit worldManager",   "deinit guiManager",     "deinit networkManager",
      "deinit inputSystem",    "deinit soundSystem",    "deinit graphicSystem",
      "close logManager",      "shutdown packManager",  "delete packManager",
      "delete console",        "delete videoSystem",    "delete scriptHost",
      "delete worldManager",   "delete guiManager",     "delete networkManager",
      "delete inputSystem",    "delete soundSystem",    "delete graphicSystem",
      "delete logManager"};
  EXPECT_EQ(g_trace, shutdown);
  EXPECT_EQ(root->GetLogManager(), nullptr);
  EXPECT_EQ(root->GetPackManager(), nullptr);
  // The window stays until the root is deleted.
  EXPECT_NE(root->window, nullptr);
}

// The log is opened before the window is made, so it is the one part that exists when window
// creation fails, and the message can still be written. Shutdown then has to pass over the null
// members and take just the log's two steps.
TEST_F(RootTest, AWindowThatCannotBeCreatedLeavesOnlyTheLog) {
  platform::ArmFault("Window.Create");
  internal::SetLifecycleHook(TraceStep);
  EXPECT_FALSE(root->Init("root.log", 320, 240, 32));
  EXPECT_EQ(root->window, nullptr);
  EXPECT_NE(root->logManager, nullptr);
  EXPECT_EQ(root->graphicSystem, nullptr);
  EXPECT_EQ(root->packManager, nullptr);
  EXPECT_EQ(vorn_test::ReadLines("root.log"), (std::vector<std::string>{"Failed to create window"}));

  g_trace.clear();
  EXPECT_TRUE(root->Shutdown());
  EXPECT_EQ(g_trace, (std::vector<std::string>{"close logManager", "delete logManager"}));
  EXPECT_EQ(root->logManager, nullptr);
}

namespace {
// The descriptors this process holds open.
int OpenFiles() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) n += e.path().filename() != ".";
  return n;
}
const std::vector<std::string> kShutdownSteps = {
    "deinit console",      "deinit videoSystem",   "deinit scriptHost",    "deinit worldManager",
    "deinit guiManager",   "deinit networkManager", "deinit inputSystem",  "deinit soundSystem",
    "deinit graphicSystem", "close logManager",    "shutdown packManager", "delete packManager",
    "delete console",      "delete videoSystem",   "delete scriptHost",    "delete worldManager",
    "delete guiManager",   "delete networkManager", "delete inputSystem",  "delete soundSystem",
    "delete graphicSystem", "delete logManager"};
}  // namespace

// A second Init releases the whole first engine in the shutdown order, and its window,
// before it makes the new one; after a failed Init, the first log manager.
TEST_F(RootTest, ASecondInitReleasesTheFirstEngineFirst) {
  const int filesBefore = OpenFiles();
  const struct {
    const char* what;
    bool firstFails;
    std::vector<std::string> released;
  } cases[] = {
      {"after an Init", false, [] {
         // The full shutdown list plus the window, which Shutdown alone would leave.
         std::vector<std::string> steps = kShutdownSteps;
         steps.push_back("destroy window");
         return steps;
       }()},
      {"after a failed Init", true, {"close logManager", "delete logManager"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // With a count of 1 the fault is used up by the first Init, so the second one in the same pass
    // succeeds.
    if (c.firstFails) platform::ArmFault("Window.Create", 1);
    EXPECT_EQ(root->Init("first.log", 320, 240, 32), !c.firstFails);
    // Hooked after the first Init, so the trace begins with what the second Init does first: the
    // release.
    internal::SetLifecycleHook(TraceStep);
    g_trace.clear();
    ASSERT_TRUE(root->Init("second.log", 320, 240, 32));
    internal::SetLifecycleHook(nullptr);
    ASSERT_GE(g_trace.size(), c.released.size());
    EXPECT_EQ(std::vector<std::string>(g_trace.begin(), g_trace.begin() + static_cast<long>(c.released.size())),
              c.released);
    EXPECT_EQ(g_trace[c.released.size()], "create logManager");
    EXPECT_NE(root->window, nullptr);
    EXPECT_NE(root->packManager, nullptr);
    // What the engine holds is one engine's worth: released, it leaves no file open.
    root->Shutdown();
    // Shutdown keeps the window, so it is deleted by hand before the descriptors are counted. The
    // null keeps the root from deleting it a second time, in the next pass or in TearDown.
    delete static_cast<platform::Window*>(root->window);
    root->window = nullptr;
    EXPECT_EQ(OpenFiles(), filesBefore);
  }
}

// Environment variables set or unset for a while; the old values come back at the end.
class ScopedEnvironment {
 public:
  // A null value unsets the variable.
  ScopedEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      saved_.push_back({name, old != nullptr, old ? old : ""});
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
  }
  ~ScopedEnvironment() {
    for (const Saved& s : saved_) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }

 private:
  struct Saved {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Saved> saved_;
};

// The library's own cause of a failed window creation goes to standard error beside
// the fixed line; the log file holds the fixed line alone. The fault hook makes SDL
// itself report the failure; a video driver that does not exist is SDL's own failure.
TEST_F(RootTest, AFailedWindowCreationPrintsTheLibrarysCauseOnStandardError) {
  struct Case {
    const char* name;
    bool fault;          // the test hook, else a missing SDL video driver
    const char* cause;   // what SDL's message holds
  };
  const Case cases[] = {
      {"fault hook", true, "Window.Create made to fail by the test hook"},
      {"missing video driver", false, "vorn-missing-driver"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnvironment environment{{"SDL_VIDEODRIVER", c.fault ? "dummy" : "vorn-missing-driver"}};
    if (c.fault) platform::ArmFault("Window.Create", 1);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(root->Init("cause.log", 320, 240, 32));
    const std::string err = testing::internal::GetCapturedStderr();
    root->Shutdown();
    EXPECT_NE(err.find("Vorn2DEngine: Failed to create window: "), std::string::npos) << err;
    EXPECT_NE(err.find(c.cause), std::string::npos) << err;
    EXPECT_EQ(vorn_test::ReadFile("cause.log"), "Failed to create window\n");
  }
}

// With no display SDL falls back to a driver that shows nothing; unasked for, that is
// no window: Init fails as it does when no window can be made.
TEST_F(RootTest, WithoutADisplayInitFailsWithNoWindow) {
  // A KMS device could give SDL a screen of its own, without X or Wayland.
  if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a KMS device (/dev/dri)";
  ScopedEnvironment environment{{"SDL_VIDEODRIVER", nullptr},
                                {"DISPLAY", nullptr},
                                {"WAYLAND_DISPLAY", nullptr},
                                {"XDG_RUNTIME_DIR", nullptr}};  // where Wayland's default socket lies
  testing::internal::CaptureStderr();
  EXPECT_FALSE(root->Init("nodisplay.log", 320, 240, 32));
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(root->window, nullptr);
  EXPECT_EQ(root->graphicSystem, nullptr);
  EXPECT_NE(root->logManager, nullptr);
  root->Shutdown();
  EXPECT_NE(err.find("Vorn2DEngine: Failed to create window: no display: SDL fell back to its \"offscreen\" video driver"),
            std::string::npos)
      << err;
  EXPECT_EQ(vorn_test::ReadFile("nodisplay.log"), "Failed to create window\n");
}

// A driver that shows nothing gives a window when it was asked for, alone or in a list.
TEST_F(RootTest, ADriverWithoutAScreenAskedForGivesAWindow) {
  for (const char* driver : {"dummy", "offscreen", "OFFSCREEN", "vorn-missing-driver,offscreen"}) {
    SCOPED_TRACE(driver);
    ScopedEnvironment environment{{"SDL_VIDEODRIVER", driver}, {"DISPLAY", nullptr}, {"WAYLAND_DISPLAY", nullptr}};
    ASSERT_TRUE(root->Init("asked.log", 320, 240, 32));
    EXPECT_NE(root->window, nullptr);
    root->Shutdown();
    delete static_cast<platform::Window*>(root->window);
    root->window = nullptr;
  }
}

TEST_F(RootTest, HandleEventBeforeInitReachesOnlyTheGame) {
  root->eventCallback = TraceCallback;
  // The gui, the world and the script host are still null here; the dispatch has to pass over them
  // and return true all the same.
  EXPECT_TRUE(root->HandleEvent(KeyDown, 30, 0));
  EXPECT_EQ(g_trace, (std::vector<std::string>{"game 1,30,0"}));
}

TEST_F(RootTest, EveryReceiverGetsEvenAnUnknownEventUnchanged) {
  InitWithTraceDoubles();
  root->eventCallback = TraceCallback;
  EXPECT_TRUE(root->HandleEvent(99, -3, 2147483647));
  EXPECT_EQ(g_trace, (std::vector<std::string>{"gui 99,-3,2147483647", "world 99,-3,2147483647",
                                               "script 99,-3,2147483647", "game 99,-3,2147483647"}));
}

TEST_F(RootTest, ANestedEventReachesEveryReceiverBeforeTheOuterOneGoesOn) {
  InitWithTraceDoubles();
  root->eventCallback = TraceCallback;
  // The gui gets 5 and raises 11, which passes through gui, world, script and game before 5 goes
  // on to the other three. Dispatch is a direct call and not a queue, so world, script and game
  // see the click before the release that caused it.
  root->HandleEvent(MouseUp, 0, 0);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"gui 5,0,0", "gui 11,4,0", "world 11,4,0",
                                               "script 11,4,0", "game 11,4,0", "world 5,0,0",
                                               "script 5,0,0", "game 5,0,0"}));
}

TEST_F(RootTest, AFrameRunsTheUpdatesInOrderThenTheFrameCallback) {
  InitWithTraceDoubles();
  root->frameCallback = [] {
    Trace("frame");
    if (++g_frames == 2) g_root->Quit();
  };
  EXPECT_TRUE(root->Run());
  const std::vector<std::string> frame = {"input update", "sound update", "world update", "video update",
                                          "frame"};
  std::vector<std::string> twoFrames = frame;
  twoFrames.insert(twoFrames.end(), frame.begin(), frame.end());
  EXPECT_EQ(g_trace, twoFrames);
}

TEST_F(RootTest, QuitDuringAFrameLetsTheFrameFinish) {
  InitWithTraceDoubles();
  input->quitDuringUpdate = true;
  root->frameCallback = [] { Trace("frame"); };
  EXPECT_TRUE(root->Run());
  EXPECT_EQ(g_trace, (std::vector<std::string>{"input update", "sound update", "world update",
                                               "video update", "frame"}));
  // quitRequested is never cleared: a later Run returns at once.
  g_trace.clear();
  input->quitDuringUpdate = false;
  EXPECT_TRUE(root->Run());
  EXPECT_TRUE(g_trace.empty());
  EXPECT_TRUE(root->quitRequested);
}

TEST_F(RootTest, QuitBeforeRunRunsNoFrame) {
  InitWithTraceDoubles();
  root->frameCallback = [] { Trace("frame"); };
  EXPECT_TRUE(root->Quit());
  EXPECT_TRUE(root->Run());
  EXPECT_TRUE(g_trace.empty());
}

TEST_F(RootTest, AFailingInputUpdateEndsRunBeforeTheRestOfTheFrame) {
  InitWithTraceDoubles();
  // A failed update is not a quit: Run returns false and skips the sound, world and video updates
  // and the frame callback.
  input->result = false;
  root->frameCallback = [] { Trace("frame"); };
  EXPECT_FALSE(root->Run());
  EXPECT_EQ(g_trace, (std::vector<std::string>{"input update"}));
}

// What reaches the engine during frame 1: a close request of the window, or the quit
// message itself (as SDL posts it on an interrupt).
SDL_Event g_ending{};

TEST_F(RootTest, ClosingTheWindowEndsTheLoopAfterThatFrame) {
  InitWithTraceDoubles();
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  close.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(static_cast<platform::Window*>(root->window)->Native()));
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Both kinds run on one root. That works because an ending message stops just the Run that took
  // it and leaves quitRequested false, while after Quit a later Run returns at once.
  for (const SDL_Event& ending : {close, quit}) {
    SCOPED_TRACE(ending.type == SDL_QUIT ? "quit message" : "close request");
    g_ending = ending;
    g_frames = 0;
    root->frameCallback = [] {
      ++g_frames;
      // Pushed during frame 1, it is taken by frame 2's pump; frame 2 still runs whole.
      if (g_frames == 1) SDL_PushEvent(&g_ending);
      if (g_frames > 5) g_root->Quit();  // keeps a broken close from looping forever
    };
    EXPECT_TRUE(root->Run());
    EXPECT_EQ(g_frames, 2);
    EXPECT_FALSE(root->quitRequested);
  }
  // The next Run starts afresh: the quit message was taken by the earlier one.
  g_frames = 5;
  EXPECT_TRUE(root->Run());
  EXPECT_EQ(g_frames, 6);
}

TEST_F(RootTest, FrameTimeIsTheTickDifferenceInSinglePrecision) {
  InitWithTraceDoubles();
  static std::vector<float> times;
  times.clear();
  root->frameCallback = [] {
    times.push_back(g_root->frameTime);
    // The clock moves after the frame time is read, so the frames see 50000, 50016 and 50032, and
    // the third leaves it at 50048.
    platform::Clock::AdvanceTestTicks(16);
    if (times.size() == 3) g_root->Quit();
  };
  ASSERT_TRUE(root->Run());
  ASSERT_EQ(times.size(), 3u);
  // The first frame of the process starts right after the previous-frame time is set.
  EXPECT_EQ(times[0], 0.0f);
  // Ticks are scaled to float seconds first and subtracted afterwards. Near 50 a float moves in
  // steps of about 0.000004, so t1 - t0 need not equal 0.016f; repeating the same order of
  // operations here is what allows an exact compare.
  const float t0 = 50000.0f * 0.001f, t1 = 50016.0f * 0.001f, t2 = 50032.0f * 0.001f;
  EXPECT_EQ(times[1], t1 - t0);
  EXPECT_EQ(times[2], t2 - t1);

  // A second Run covers the whole pause since the last frame of the first one.
  platform::Clock::AdvanceTestTicks(5000);
  root->quitRequested = false;  // only for this test: a game never clears it
  times.clear();
  ASSERT_TRUE(root->Run());
  // 50048 + 5000 = 55048 against the 50032 of the last frame makes 5016 ticks, or 5.016 seconds.
  // Run does not restart the measurement, so a game sees one long frame after a pause.
  EXPECT_EQ(times[0], 55048.0f * 0.001f - t2);
  EXPECT_NEAR(times[0], 5.016f, 0.002f);
}

TEST_F(RootTest, TheTickWrapsAsAnUnsigned32BitCount) {
  platform::Clock::SetTestTicks(0xFFFFFFF0u);
  EXPECT_EQ(platform::Clock::Ticks(), 0xFFFFFFF0u);
  // 0xFFFFFFF0 is 16 ticks short of the wrap, so 0x20 more gives 0x10. A difference taken in
  // unsigned 32-bit arithmetic still comes out as 0x20.
  platform::Clock::AdvanceTestTicks(0x20);
  EXPECT_EQ(platform::Clock::Ticks(), 0x10u);
}
