// The pack reader on any bytes: every request must end inside "temp" or fail, and
// Shutdown must leave no copy behind.
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "FuzzInput.h"
#include "packs/CPackManager.h"

using namespace Vorn2DEngine;
using vorn_fuzz::Check;

namespace {

// Requests the fuzzer can reach through the member names it makes, and some that
// must never match.
const char* const kRequests[] = {"a", "WALL.BMP", "wall.bmp", "..", ".", "", "../a", "sub/a", "c:a"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!vorn_fuzz::WriteInput("fuzz.qpk", data, size)) return 0;

  CPackManager packs;
  packs.Init();
  Check(packs.OpenPack(0, "fuzz.qpk"));
  for (const char* request : kRequests) {
    char name[260] = {};
    std::strcpy(name, request);
    if (packs.ExtractFile(name)) {
      Check(std::strncmp(name, "temp/", 5) == 0 && !std::strchr(name + 5, '/'));
      Check(std::filesystem::is_regular_file(name));
    }
  }
  packs.Shutdown();
  Check(!std::filesystem::exists("temp"));
  return 0;
}
