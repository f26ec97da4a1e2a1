#pragma once
// Small helpers shared by the engine's tests.
#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace vorn_test {

// The whole content of a file ("" when it cannot be read).
std::string ReadFile(const std::string& path);
// The lines of a file, without their line ends.
std::vector<std::string> ReadLines(const std::string& path);
bool WriteFile(const std::string& path, const std::string& bytes);

// `text` as a parameterised test's name: every character other than a letter or a digit
// becomes "_" ("Input.Acquire.Mouse" names the case "Input_Acquire_Mouse").
std::string TestNameOf(std::string text);

// A scratch directory below the current one, created empty; removed by the destructor.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& name);
  ~ScratchDir();
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A FIFO. Whoever opens it for reading gets `content` and then the end of the data
// (a writer waits for the reader, writes and leaves), so a loader that would wait on a
// FIFO reads a good file instead of hanging the test. Removed by the destructor.
class FifoFile {
 public:
  FifoFile(const std::string& path, const std::string& content);
  ~FifoFile();
  FifoFile(const FifoFile&) = delete;
  FifoFile& operator=(const FifoFile&) = delete;

 private:
  std::string path_;
  std::shared_ptr<std::atomic<bool>> done_ = std::make_shared<std::atomic<bool>>(false);
  std::thread writer_;
};

// Ends the test program with a message naming `what` when it is still alive `seconds`
// after this was made and not yet destroyed: a test of something that could hang (a
// read of a FIFO, a playlist naming itself) fails instead of waiting for ever.
class Watchdog {
 public:
  Watchdog(const std::string& what, int seconds);
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::thread thread_;
};

// Records the events that reach the game's eventCallback.
struct Event {
  int type, a, b;
  bool operator==(const Event& o) const { return type == o.type && a == o.a && b == o.b; }
};
std::vector<Event>& RecordedEvents();
void RecordEvent(int type, int a, int b);  // usable as CRoot::eventCallback

// The program's path in a folder of PATH where it can be run, or "" when none has it.
std::string FindOnPath(const std::string& program);

// A console tool of the build (packtool, maptool) run as a process: its exit status
// (-1 when it did not exit) and what it wrote on standard output and error.
struct ToolRun {
  int status;
  std::string out, err;
};
struct ToolOptions {
  std::string dir;    // where it runs; "" for the test's own directory
  std::string input;  // its standard input
  long long fileSizeLimit = -1;  // how large a file it writes may grow; -1: no limit
};
ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args, const ToolOptions& options = {});

}  // namespace vorn_test
