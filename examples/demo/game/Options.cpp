// The demo's command line.
#include <cerrno>
#include <cstdlib>
#include <string>

#include "../../../sdk/Loader.h"
#include "Demo.h"

namespace {

// A whole number of at least `least`, or false.
bool Number(const char* text, long least, long* value) {
  char* end = nullptr;
  // strtol reports overflow only through errno and never clears it, so a leftover value would make
  // a good number fail.
  errno = 0;
  *value = std::strtol(text, &end, 10);
  // No digits leaves end at text and trailing characters leave *end non-zero, so "" and "60x" both
  // fail. The upper bound lets the caller cast the result to int.
  return errno == 0 && end != text && *end == '\0' && *value >= least && *value <= 0x7FFFFFFF;
}

}  // namespace

namespace demo {

bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
  // The packs lie in demo_data beside the program unless --data names a folder.
  options->data = Vorn2DEngine::EngineLibrary::ProgramDirectory() + "/demo_data";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Options come in pairs, so a last word without a partner fails here before its name is
    // checked.
    if (i + 1 >= argc) {
      *error = "missing value after " + arg;
      return false;
    }
    const char* value = argv[++i];
    long number = 0;
    const bool numeric = arg == "--frames" || arg == "--fps" || arg == "--port";
    // The port must be 1 to 65535, while frames and fps may be 0: "--port 0" fails and "--fps 0"
    // passes.
    if (numeric && (!Number(value, arg == "--port" ? 1 : 0, &number) || (arg == "--port" && number > 65535))) {
      *error = arg + " takes a whole number, not " + value;
      return false;
    }
    if (arg == "--frames") options->frames = static_cast<int>(number);
    else if (arg == "--fps") options->fps = static_cast<int>(number);
    else if (arg == "--port") options->port = static_cast<unsigned>(number);
    else if (arg == "--input") options->input = value;
    else if (arg == "--report") options->report = value;
    else if (arg == "--data") options->data = value;
    else if (arg == "--host") options->host = value;
    else {
      *error = "unknown option " + arg;
      return false;
    }
  }
  return true;
}

}  // namespace demo

