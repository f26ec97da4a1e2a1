#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// Every test runs the real SDL code without a screen or a sound card, in a fresh
// directory of its own: ctest runs the tests of one program in parallel, and the
// engine writes files (the log, "temp") into the current directory.
int main(int argc, char** argv) {
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  // Where the tests find the source tree and the built programs (packtool, the library).
  setenv("VORN_SOURCE_DIR", VORN_SOURCE_DIR, 0);
  setenv("VORN_BINARY_DIR", VORN_BINARY_DIR, 0);
  ::testing::InitGoogleTest(&argc, argv);

  namespace fs = std::filesystem;
  const fs::path dir = fs::current_path() / ("run-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::current_path(dir);
  const int result = RUN_ALL_TESTS();
  fs::current_path(dir.parent_path());
  if (result == 0) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  return result;
}
