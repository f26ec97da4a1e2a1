// The demo's command line.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "Demo.h"

namespace {

// The packs lie in demo_data beside the program unless --data names a folder.
std::string ProgramDirectory() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
  if (n <= 0) return ".";
  exe[n] = '\0';
  std::string dir(exe);
  return dir.substr(0, dir.find_last_of('/'));
}

}  // namespace

namespace demo {

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  options->data = ProgramDirectory() + "/demo_data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) {
      *error = "missing value after " + arg;
      return false;
    }
    const char* value = argv[++i];
    if (arg == "--frames") options->frames = std::atoi(value);
    else if (arg == "--input") options->input = value;
    else if (arg == "--report") options->report = value;
    else if (arg == "--data") options->data = value;
    else if (arg == "--fps") options->fps = std::atoi(value);
    else if (arg == "--port") options->port = static_cast<unsigned>(std::atoi(value));
    else if (arg == "--host") options->host = value;
    else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace demo

