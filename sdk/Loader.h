#pragma once
// Finds and opens the engine's shared library and gives its CreateRoot. Header-only;
// the game links only the dynamic loader (-ldl, which pkg-config and the CMake target
// already give).
//
//   Vorn2DEngine::EngineLibrary engine;
//   if (!engine.Open()) { fprintf(stderr, "%s\n", engine.Error()); return 1; }
//   Vorn2DEngine::CRoot* root = engine.CreateRoot();
//   ... root->Shutdown(); delete root;
//
// The library stays loaded until the program ends, also when the EngineLibrary object
// goes away: the system libraries under the engine keep caches and threads of their
// own, which an unloaded library would leave dangling (Close unloads it on request).
//
// The library is looked for, first found wins:
//   1. the file named by the environment variable VORN2D_LIBRARY;
//   2. libVorn2DEngine.so beside the running program, then in ../lib from it;
//   3. where the engine was installed (when this header comes from an installed engine);
//   4. the system's own search (LD_LIBRARY_PATH, the linker cache).
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#if __has_include("InstallDirs.h")
#include "InstallDirs.h"
#endif

namespace Vorn2DEngine {

class CRoot;

class EngineLibrary {
 public:
  EngineLibrary() = default;
  EngineLibrary(const EngineLibrary&) = delete;
  EngineLibrary& operator=(const EngineLibrary&) = delete;
  ~EngineLibrary() = default;

  // Opens the first library of the search that loads and exports CreateRoot.
  bool Open() {
    Close();
    error_.clear();
    for (const std::string& candidate : Candidates()) {
      if (OpenFile(candidate)) return true;
    }
    if (error_.empty()) error_ = "libVorn2DEngine.so not found";
    return false;
  }

  // Opens exactly this file.
  bool OpenFile(const std::string& file) {
    Close();
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      Note(dlerror());
      return false;
    }
    // Vorn2DEngine::CreateRoot(), C++ linkage.
    void* symbol = dlsym(handle, "_ZN12Vorn2DEngine10CreateRootEv");
    if (!symbol) {
      Note((file + ": no Vorn2DEngine::CreateRoot").c_str());
      dlclose(handle);
      return false;
    }
    handle_ = handle;
    createRoot_ = reinterpret_cast<CRoot* (*)()>(symbol);
    path_ = file;
    error_.clear();
    return true;
  }

  // Unloads the library; every object the engine made must be deleted before.
  void Close() {
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
    createRoot_ = nullptr;
    path_.clear();
  }

  bool IsOpen() const { return handle_ != nullptr; }
  // The engine's root object, or null when no library is open.
  CRoot* CreateRoot() const { return createRoot_ ? createRoot_() : nullptr; }
  // The file that was opened.
  const char* Path() const { return path_.c_str(); }
  // Why the last Open failed (each candidate tried, one per line).
  const char* Error() const { return error_.c_str(); }

  // The folder of the running program ("." when it cannot be told), where a game's
  // own files often lie too.
  static std::string ProgramDirectory() {
    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return ".";
    exe[n] = '\0';
    std::string dir(exe);
    const std::string::size_type slash = dir.find_last_of('/');
    return slash == std::string::npos ? "." : dir.substr(0, slash);
  }

 private:
  static std::vector<std::string> Candidates() {
    std::vector<std::string> files;
    if (const char* named = std::getenv("VORN2D_LIBRARY")) {
      if (*named) return {named};  // a named library is the only one tried
    }
    const std::string dir = ProgramDirectory();
    files.push_back(dir + "/libVorn2DEngine.so");
    files.push_back(dir + "/../lib/libVorn2DEngine.so");
#ifdef VORN2D_INSTALLED_LIBRARY
    files.push_back(VORN2D_INSTALLED_LIBRARY);
#endif
    files.push_back("libVorn2DEngine.so");  // no slash: the system's search
    return files;
  }

  void Note(const char* why) {
    if (!error_.empty()) error_ += '\n';
    error_ += why ? why : "dlopen failed";
  }

  void* handle_ = nullptr;
  CRoot* (*createRoot_)() = nullptr;
  std::string path_;
  std::string error_;
};

}  // namespace Vorn2DEngine
