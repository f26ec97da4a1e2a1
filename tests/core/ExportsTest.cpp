/*
 * Runs nm on the built shared library through a pipe, gathers the names of its defined dynamic
 * symbols in a set and compares the whole set with one mangled name, so an extra export fails just
 * as a missing one does.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

// The library exports Vorn2DEngine::CreateRoot() and nothing else.
TEST(Exports, OnlyCreateRootIsExported) {
  const char* bin = std::getenv("VORN_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string cmd = std::string("nm -D --defined-only ") + bin + "/libVorn2DEngine.so";
  FILE* p = popen(cmd.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::set<std::string> symbols;
  char line[1024];
  while (std::fgets(line, sizeof(line), p)) {
    std::istringstream fields(line);
    std::string address, type, name;
    fields >> address >> type >> name;
    if (name.empty()) continue;
    symbols.insert(name);
  }
  ASSERT_EQ(pclose(p), 0);
  EXPECT_EQ(symbols, (std::set<std::string>{"_ZN12Vorn2DEngine10CreateRootEv"}));
}
