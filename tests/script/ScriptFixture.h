#pragma once
// A root that is not initialised, holding a running script host, a console and the
// recording doubles; the fixture deletes what it made.
#include <gtest/gtest.h>

#include <lua.hpp>

#include "Recorders.h"
#include "core/RootAccess.h"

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
    delete root->console;
    delete root->logManager;
    delete root->graphicSystem;
    delete root->soundSystem;
    delete root->videoSystem;
    delete root->scriptHost;
    root->console = nullptr;
    root->logManager = nullptr;
    root->graphicSystem = nullptr;
    root->soundSystem = nullptr;
    root->videoSystem = nullptr;
    root->scriptHost = nullptr;
    delete root;
    Calls().clear();
  }

  lua_State* L() const { return host->state; }

  Vorn2DEngine::CRoot* root = nullptr;
  RecordingConsole* console = nullptr;
  RecordingLUA* host = nullptr;
};

}  // namespace vorn_test
