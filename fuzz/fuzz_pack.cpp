// The pack reader on any bytes: every request must end inside "temp" or fail, and
// Shutdown must leave no copy behind. Each input is read twice, once with its headers
// walked at each look-up (a pack changed just now) and once with them kept (the same
// pack counted as settled): both ways must give the same results and the same copies.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "packs/CPackManager.h"
#include "packs/internal/MemberIndex.h"

using namespace Vorn2DEngine;
using vorn_fuzz::Check;

namespace {

// Requests the fuzzer can reach through the member names it makes, and some that
// must never match.
const char* const kRequests[] = {"a", "WALL.BMP", "wall.bmp", "..", ".", "", "../a", "sub/a", "c:a"};

struct Outcome {
  bool extracted;
  std::string name, bytes;
  bool operator==(const Outcome& o) const { return extracted == o.extracted && name == o.name && bytes == o.bytes; }
};

std::vector<Outcome> ExtractEach() {
  std::vector<Outcome> outcomes;
  CPackManager packs;
  packs.Init();
  Check(packs.OpenPack(0, "fuzz.qpk"));
  for (const char* request : kRequests) {
    char name[260] = {};
    std::strcpy(name, request);
    Outcome o{packs.ExtractFile(name), name, {}};
    if (o.extracted) {
      Check(std::strncmp(name, "temp/", 5) == 0 && !std::strchr(name + 5, '/'));
      Check(std::filesystem::is_regular_file(name));
      std::ifstream in(name, std::ios::binary);
      o.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    outcomes.push_back(o);
  }
  packs.Shutdown();
  Check(!std::filesystem::exists("temp"));
  return outcomes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!vorn_fuzz::WriteInput("fuzz.qpk", data, size)) return 0;
  internal::packs::MoveClockAheadForTests(0);
  const std::vector<Outcome> walked = ExtractEach();
  internal::packs::MoveClockAheadForTests(10);
  const std::vector<Outcome> kept = ExtractEach();
  internal::packs::MoveClockAheadForTests(0);
  Check(walked == kept);
  return 0;
}
