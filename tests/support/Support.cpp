/*
 * Gives tests whole-file reading and writing, scratch files that last for a scope, a time limit, a
 * record of events and a way to run the build's tools. The scope-bound classes set up in the
 * constructor and undo it in the destructor; where a thread is involved, it shares its state with
 * the owner through a shared_ptr and is joined at the end. RunTool passes input and output through
 * files, which it reads only after the child has ended. The recorded events are one list for the
 * whole program, kept without a lock until a caller clears it.
 */
#include "Support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>

namespace vorn_test {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "";
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> ReadLines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(ReadFile(path));
  // A line end at the end of the file adds no empty line: "a\n\nb\n" gives "a", "" and "b".
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

ScratchDir::ScratchDir(const std::string& name) : path_(name) {
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

ScratchDir::~ScratchDir() {
  std::error_code ec;
  // The error_code overload does not report a failed removal by throwing, which in a destructor
  // would end the program.
  std::filesystem::remove_all(path_, ec);
}

std::string TestNameOf(std::string text) {
  for (char& c : text) {
    // isalnum is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return text;
}

struct Watchdog::State {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};

Watchdog::Watchdog(const std::string& what, int seconds) : state_(std::make_shared<State>()) {
  thread_ = std::thread([state = state_, what, seconds] {
    std::unique_lock<std::mutex> lock(state->mutex);
    // True once the destructor has set done, false when the time is up. The predicate also covers
    // a done set before the wait began and wake-ups without cause.
    if (state->changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return state->done; })) return;
    std::fprintf(stderr, "%s: still not done after %d s\n", what.c_str(), seconds);
    std::fflush(stderr);
    // Ends the process without running destructors or exit handlers, which could wait for the
    // stuck test.
    std::_Exit(1);
  });
}

Watchdog::~Watchdog() {
  {
    // The block frees the mutex before the join; the thread needs it to return from its wait, so
    // joining with it held would deadlock.
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->done = true;
  }
  state_->changed.notify_all();
  thread_.join();
}

FifoFile::FifoFile(const std::string& path, const std::string& content) : path_(path) {
  // Applies to the whole process and stays in force after this object is gone.
  std::signal(SIGPIPE, SIG_IGN);  // a reader that leaves early is no error here
  ::unlink(path_.c_str());
  if (::mkfifo(path_.c_str(), 0600) != 0) return;
  writer_ = std::thread([p = path_, content, done = done_] {
    const int fd = ::open(p.c_str(), O_WRONLY | O_CLOEXEC);  // waits for a reader
    if (fd < 0) {
      *done = true;
      return;
    }
    // This done counts bytes and hides the shared flag of that name until the loop ends. A write
    // may take only part of the content, so the rest is offered again.
    for (std::size_t done = 0; done < content.size();) {
      const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    *done = true;
  });
}

FifoFile::~FifoFile() {
  if (writer_.joinable()) {
    // A reader of our own lets the writer go if nobody else opened the FIFO; the
    // writer then finds no reader and ends.
    while (!*done_) {
      // O_NONBLOCK lets this open return at once without a writer. It is repeated because the
      // writer may not have reached its own open yet.
      const int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
      std::this_thread::yield();
    }
    writer_.join();
  }
  ::unlink(path_.c_str());
}

std::vector<Event>& RecordedEvents() {
  static std::vector<Event> events;
  return events;
}

void RecordEvent(int type, int a, int b) { RecordedEvents().push_back({type, a, b}); }

std::string FindOnPath(const std::string& program) {
  std::istringstream path(std::getenv("PATH") ? std::getenv("PATH") : "");
  for (std::string dir; std::getline(path, dir, ':');)
    if (access((dir + "/" + program).c_str(), X_OK) == 0) return dir + "/" + program;
  return "";
}

ToolRun RunTool(const std::string& tool, const std::vector<std::string>& args, const ToolOptions& options) {
  const char* bin = std::getenv("VORN_BINARY_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/" + tool;
  namespace fs = std::filesystem;
  const std::string in = fs::absolute(tool + ".in"), out = fs::absolute(tool + ".out"),
                    err = fs::absolute(tool + ".err");
  WriteFile(in, options.input);
  const pid_t pid = fork();
  if (pid == 0) {
    const int fdIn = open(in.c_str(), O_RDONLY);
    const int fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Status 120 means the set-up failed and 121 that the tool could not be started. _exit keeps
    // the forked copy from flushing the test program's buffers or running its exit handlers.
    if (fdIn < 0 || fdOut < 0 || fdErr < 0 || (!options.dir.empty() && chdir(options.dir.c_str()) != 0)) _exit(120);
    // Both the limit and the ignored signal survive execv, so they hold for the tool.
    if (options.fileSizeLimit >= 0) {
      const rlim_t size = static_cast<rlim_t>(options.fileSizeLimit);
      const rlimit limit{size, size};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(120);
      signal(SIGXFSZ, SIG_IGN);  // a write beyond the limit fails instead of ending the tool
    }
    dup2(fdIn, 0);
    dup2(fdOut, 1);
    dup2(fdErr, 2);
    std::vector<char*> argv{const_cast<char*>(tool.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(121);
  }
  int status = -1;
  // Since the output goes to files, a tool that writes a lot cannot block on a full pipe while
  // this waits.
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFile(out), ReadFile(err)};
}

}  // namespace vorn_test
