#pragma once
// A root that is not initialised, holding a running script host, a console and the
// recording doubles; the fixture deletes what it made.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "Recorders.h"
#include "core/internal/RootAccess.h"

namespace vorn_test {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = Vorn2DEngine::CreateRoot();
    ASSERT_NE(root, nullptr);
    root->console = console = new RecordingConsole;
    root->logManager = new RecordingLog;
    root->graphicSystem = new RecordingGraphics;
    root->soundSystem = new RecordingSound;
    root->videoSystem = new RecordingVideo;
    root->scriptHost = host = new RecordingLUA;
    ASSERT_TRUE(host->Init());
    ASSERT_NE(host->state, nullptr);
    Calls().clear();
  }

  void TearDown() override {
    Drop(root->console);
    Drop(root->logManager);
    Drop(root->graphicSystem);
    Drop(root->soundSystem);
    Drop(root->videoSystem);
    Drop(root->scriptHost);
    delete root;
    Calls().clear();
  }

  // Takes a subsystem out of the root.
  template <typename T>
  static void Drop(T*& member) {
    delete member;
    member = nullptr;
  }

  lua_State* L() const { return host->state; }

  Vorn2DEngine::CRoot* root = nullptr;
  RecordingConsole* console = nullptr;
  RecordingLUA* host = nullptr;
};

}  // namespace vorn_test
