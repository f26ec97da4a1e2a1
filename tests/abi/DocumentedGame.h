#pragma once
// What every documented game shares: loading the library by its one export, starting
// the root headless, recording the events the engine hands to the game, and reporting
// each mismatch by the class and the operation or member it was seen on.
#include <dlfcn.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DocumentedEngine.h"

namespace documented {

struct Event {
  int type, a, b;
};

class Game {
 public:
  Game(const char* name, int argc, char** argv) : name_(name) {
    if (argc < 2) {
      Fatal("usage: <game> <library>");
      return;
    }
    library_ = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
      Fatal(dlerror());
      return;
    }
    auto create = reinterpret_cast<Vorn2DEngine::CRoot* (*)()>(dlsym(library_, "_ZN12Vorn2DEngine10CreateRootEv"));
    if (!create) {
      Fatal("no CreateRoot");
      return;
    }
    root = create();
    current_ = this;
    root->eventCallback = &Game::Record;
    if (!root->Init((name_ + ".log").c_str(), 320, 240, 32)) Fatal("CRoot::Init failed");
  }

  bool Ready() const { return root != nullptr && failures_ == 0; }

  // One observation: `ok` or a line naming the class and the operation or member.
  bool Expect(bool ok, const std::string& what) {
    if (!ok) {
      std::fprintf(stderr, "%s: mismatch at %s\n", name_.c_str(), what.c_str());
      ++failures_;
    }
    return ok;
  }
  bool ExpectInt(long long seen, long long wanted, const std::string& what) {
    return Expect(seen == wanted, what + " (seen " + std::to_string(seen) + ", documented " + std::to_string(wanted) + ")");
  }
  bool ExpectFloat(float seen, float wanted, const std::string& what) {
    return Expect(std::fabs(seen - wanted) < 1e-4f,
                  what + " (seen " + std::to_string(seen) + ", documented " + std::to_string(wanted) + ")");
  }
  bool ExpectText(const char* seen, const std::string& wanted, const std::string& what) {
    return Expect(seen && wanted == seen, what + " (seen \"" + (seen ? seen : "(null)") + "\", documented \"" + wanted + "\")");
  }

  // Events the engine handed to the game since the last call.
  std::vector<Event> TakeEvents() {
    std::vector<Event> taken;
    taken.swap(events_);
    return taken;
  }
  bool Saw(const std::vector<Event>& events, int type, int a, int b = 0) const {
    for (const Event& e : events)
      if (e.type == type && e.a == a && e.b == b) return true;
    return false;
  }

  // Shuts the root down and deletes it; the exit status of the game.
  int Finish() {
    if (root) {
      Expect(root->Shutdown(), "CRoot::Shutdown");
      delete root;
      root = nullptr;
    }
    if (failures_ == 0) std::printf("%s: the library matches its documentation\n", name_.c_str());
    return failures_ == 0 ? 0 : 1;
  }

  Vorn2DEngine::CRoot* root = nullptr;

 private:
  void Fatal(const char* what) {
    std::fprintf(stderr, "%s: %s\n", name_.c_str(), what);
    ++failures_;
  }
  static void Record(int type, int a, int b) { current_->events_.push_back({type, a, b}); }

  static inline Game* current_ = nullptr;
  std::string name_;
  void* library_ = nullptr;
  int failures_ = 0;
  std::vector<Event> events_;
};

// Writes a whole file; false when it cannot be written.
inline bool WriteFile(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

inline std::string Le32(unsigned int v) {
  std::string s(4, '\0');
  for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  return s;
}

// A 24-bit bottom-up Windows bitmap of one colour (0x00RRGGBB).
inline std::string BitmapBytes(int width, int height, unsigned int colour) {
  const int row = (width * 3 + 3) & ~3;
  const unsigned int pixels = static_cast<unsigned int>(row * height);
  std::string s = "BM" + Le32(54 + pixels) + Le32(0) + Le32(54);
  s += Le32(40) + Le32(width) + Le32(height) + std::string("\x01\x00\x18\x00", 4) + Le32(0) + Le32(pixels) +
       Le32(2835) + Le32(2835) + Le32(0) + Le32(0);
  std::string line(row, '\0');
  for (int x = 0; x < width; ++x) {
    line[x * 3] = static_cast<char>(colour & 0xFF);
    line[x * 3 + 1] = static_cast<char>((colour >> 8) & 0xFF);
    line[x * 3 + 2] = static_cast<char>((colour >> 16) & 0xFF);
  }
  for (int y = 0; y < height; ++y) s += line;
  return s;
}

// The whole of a file; empty when it cannot be read.
inline std::string ReadFile(const std::string& path) {
  std::string bytes;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof(chunk), f)) > 0) bytes.append(chunk, got);
    std::fclose(f);
  }
  return bytes;
}

}  // namespace documented
