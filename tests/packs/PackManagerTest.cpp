#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "core/internal/RootAccess.h"
#include "fixtures/PackFiles.h"
#include "packs/CPackEntry.h"
#include "packs/CPackManager.h"
#include "packs/internal/MemberIndex.h"
#include "packs/internal/ResourcePath.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using namespace vorn_test;
namespace fs = std::filesystem;

namespace {

struct Extraction {
  bool result;
  std::string buffer;
};

// The names of the entries in a directory, sorted.
std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Every case runs twice: once on packs just written, whose headers are walked at each
// look-up, and once with the clock moved ahead so the same packs count as settled and
// their headers are walked once and kept.
enum class Headers { kWalked, kKept };
void PrintTo(Headers h, std::ostream* os) { *os << (h == Headers::kKept ? "kept" : "walked"); }

class PackManagerTest : public ::testing::TestWithParam<Headers> {
 protected:
  void SetUp() override {
    internal::packs::MoveClockAheadForTests(GetParam() == Headers::kKept ? 10 : 0);
    ASSERT_TRUE(packs.Init());
  }
  void TearDown() override {
    packs.Shutdown();
    internal::packs::MoveClockAheadForTests(0);
  }

  // Writes a pack file made of `bytes` and opens it in `slot`.
  void Open(int slot, const std::string& bytes) {
    const std::string file = "pack" + std::to_string(slot) + ".qpk";
    ASSERT_TRUE(WriteFile(file, bytes));
    ASSERT_TRUE(packs.OpenPack(slot, file.c_str()));
  }

  // ExtractFile on a buffer of 260 characters, as the loaders hand it.
  Extraction Extract(const std::string& name) {
    char buffer[260] = {};
    std::strncpy(buffer, name.c_str(), sizeof(buffer) - 1);
    const bool result = packs.ExtractFile(buffer);
    return {result, buffer};
  }

  CPackManager packs;
};

TEST_P(PackManagerTest, NamesMatchWhateverTheirCaseAndTheCopyHasTheUpperCasedName) {
  Open(0, PackBytes({{"Wall.bmp", "wall bytes"}, {"caf\xc3\xa9.txt", "utf-8 name"}}));
  const struct {
    const char* request;
    const char* path;
    const char* data;
  } cases[] = {
      {"wall.bmp", "temp/WALL.BMP", "wall bytes"},
      {"WALL.BMP", "temp/WALL.BMP", "wall bytes"},
      {"Wall.bmp", "temp/WALL.BMP", "wall bytes"},
      // Only ASCII letters change case; other bytes are compared as they are.
      {"CAF\xc3\xa9.txt", "temp/CAF\xc3\xa9.TXT", "utf-8 name"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.request);
    const Extraction e = Extract(c.request);
    EXPECT_TRUE(e.result);
    EXPECT_EQ(e.buffer, c.path);
    EXPECT_EQ(ReadFile(c.path), c.data);
  }
}

TEST_P(PackManagerTest, TheFirstMemberOfTheLowestSlotWins) {
  Open(7, PackBytes({{"a.txt", "slot seven"}}));
  Open(3, PackBytes({{"A.TXT", "slot three"}, {"a.txt", "slot three, second"}}));
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_EQ(ReadFile("temp/A.TXT"), "slot three");
}

TEST_P(PackManagerTest, ARequestThatCannotBeABareNameNeverMatches) {
  // Each name is also a member, and would match if it were compared at all.
  const struct {
    const char* name;
    const char* buffer;
  } cases[] = {
      {"gfx\\wall.bmp", "GFX\\WALL.BMP"}, {"gfx/wall.bmp", "GFX/WALL.BMP"},
      {"../evil.txt", "../EVIL.TXT"},     {"/tmp/evil.txt", "/TMP/EVIL.TXT"},
      {"c:evil.txt", "C:EVIL.TXT"},       {"..", ".."},
      {".", "."},                         {"", ""},
  };
  std::vector<PackMember> members;
  for (const auto& c : cases) members.push_back({c.name, "must not be written"});
  members.push_back({"good.txt", "good"});
  Open(0, PackBytes(members));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Extraction e = Extract(c.name);
    EXPECT_FALSE(e.result);
    EXPECT_EQ(e.buffer, c.buffer);
  }
  EXPECT_TRUE(Entries("temp").empty());
  EXPECT_FALSE(fs::exists("EVIL.TXT"));
  EXPECT_FALSE(fs::exists("/tmp/EVIL.TXT"));
  // The scan goes on past such members.
  EXPECT_TRUE(Extract("good.txt").result);
}

TEST_P(PackManagerTest, EmptyPacksMatchNothingAndEmptyMembersGiveEmptyFiles) {
  Open(0, "");
  EXPECT_FALSE(Extract("a.txt").result);
  Open(1, PackBytes({{"empty.dat", ""}, {"after.dat", "after"}}));
  EXPECT_TRUE(Extract("empty.dat").result);
  ASSERT_TRUE(fs::exists("temp/EMPTY.DAT"));
  EXPECT_EQ(fs::file_size("temp/EMPTY.DAT"), 0u);
  EXPECT_TRUE(Extract("after.dat").result);
  EXPECT_EQ(ReadFile("temp/AFTER.DAT"), "after");
}

TEST_P(PackManagerTest, LargeMembersAreCopiedWhole) {
  const std::string data = PatternBytes(300 * 1024 + 17);
  Open(0, PackBytes({{"small.bin", "x"}, {"big.bin", data}, {"last.bin", "y"}}));
  EXPECT_TRUE(Extract("big.bin").result);
  EXPECT_EQ(ReadFile("temp/BIG.BIN"), data);
  EXPECT_TRUE(Extract("last.bin").result);
}

TEST_P(PackManagerTest, SlotsRunFromZeroTo511AndHoldOnePackEach) {
  ASSERT_TRUE(WriteFile("a.qpk", PackBytes({{"a.txt", "a"}})));
  ASSERT_TRUE(WriteFile("b.qpk", PackBytes({{"a.txt", "b"}})));
  EXPECT_FALSE(packs.OpenPack(-1, "a.qpk"));
  EXPECT_FALSE(packs.OpenPack(512, "a.qpk"));
  EXPECT_FALSE(packs.IsValidPack(-1));
  EXPECT_FALSE(packs.IsValidPack(512));
  EXPECT_TRUE(packs.OpenPack(0, "b.qpk"));
  EXPECT_TRUE(packs.OpenPack(511, "a.qpk"));
  EXPECT_TRUE(packs.IsValidPack(511));
  EXPECT_EQ(packs.packs[511]->slot, 511);

  // An occupied slot keeps its pack.
  CPackEntry* before = packs.packs[0];
  EXPECT_FALSE(packs.OpenPack(0, "a.qpk"));
  EXPECT_EQ(packs.packs[0], before);
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_EQ(ReadFile("temp/A.TXT"), "b");

  EXPECT_TRUE(packs.ClosePack(0));
  EXPECT_FALSE(packs.IsValidPack(0));
  EXPECT_FALSE(packs.ClosePack(0));
  EXPECT_FALSE(packs.ClosePack(-1));
  EXPECT_FALSE(packs.ClosePack(512));
}

TEST_P(PackManagerTest, FilesThatAreNoPackLeaveTheSlotEmpty) {
  fs::create_directory("folder.qpk");
  // A FIFO is not waited on, whatever it would give: it fails as a missing file does.
  FifoFile fifo("fifo.qpk", PackBytes({{"a.txt", "a"}}));
  for (const char* name : {"missing.qpk", "folder.qpk", "fifo.qpk", "/dev/zero"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(packs.OpenPack(5, name));
    EXPECT_FALSE(packs.IsValidPack(5));
    EXPECT_EQ(packs.packs[5], nullptr);
  }
  EXPECT_FALSE(packs.OpenPack(5, nullptr));
}

// A header that does not fit ends its pack's scan; the next pack is still searched.
TEST_P(PackManagerTest, ADamagedHeaderEndsThatPacksScan) {
  const std::string name259(259, 'n');
  const struct {
    const char* what;
    std::string header;
    const char* served;  // whose b.txt is extracted
  } cases[] = {
      {"name length 0", U32(0) + std::string(12, 'z'), "outer"},
      {"name length 261", U32(261) + std::string(261, 'n') + U32(0), "outer"},
      {"data size past the end", U32(6) + std::string("x.txt\0", 6) + U32(0xFFFFFFFFu), "outer"},
      {"name length 260 is a name", MemberBytes(name259, ""), "inner"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Open(0, MemberBytes("a.txt", "A") + c.header + MemberBytes("b.txt", "inner"));
    Open(1, MemberBytes("b.txt", "outer"));
    EXPECT_TRUE(Extract("a.txt").result);
    EXPECT_TRUE(Extract("b.txt").result);
    EXPECT_EQ(ReadFile("temp/B.TXT"), c.served);
    packs.ClosePack(0);
    packs.ClosePack(1);
  }
}

// A pack cut anywhere inside its last member serves the members before it only.
TEST_P(PackManagerTest, ATruncatedPackEndsBeforeTheCutMember) {
  const std::string first = MemberBytes("a.txt", "alpha");
  const std::string whole = first + MemberBytes("b.txt", "bravo");
  for (std::size_t cut = first.size(); cut <= whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    Open(0, whole.substr(0, cut));
    EXPECT_TRUE(Extract("a.txt").result);
    EXPECT_EQ(Extract("b.txt").result, cut == whole.size());
    packs.ClosePack(0);
  }
}

TEST_P(PackManagerTest, TheCopysPathMustFitIn259Characters) {
  const std::string fits(254, 'f');  // "temp/" + 254 = 259
  const std::string tooLong(255, 'g');
  Open(0, PackBytes({{fits, "fits"}, {tooLong, "too long"}}));
  EXPECT_TRUE(Extract(fits).result);
  EXPECT_EQ(ReadFile("temp/" + std::string(254, 'F')), "fits");
  EXPECT_FALSE(Extract(tooLong).result);
}

TEST_P(PackManagerTest, EveryCallExtractsAgainAndCopiesOutliveTheirPack) {
  Open(0, PackBytes({{"a.txt", "original"}}));
  EXPECT_TRUE(Extract("a.txt").result);
  ASSERT_TRUE(WriteFile("temp/A.TXT", "changed by the game"));
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_EQ(ReadFile("temp/A.TXT"), "original");
  EXPECT_TRUE(packs.ClosePack(0));
  EXPECT_EQ(ReadFile("temp/A.TXT"), "original");
  EXPECT_FALSE(Extract("a.txt").result);
}

// A copy that cannot be written whole is no success, and nothing half-written stays.
TEST_P(PackManagerTest, ACopyThatCannotBeWrittenIsRemovedAndReportedAsFailure) {
  Open(0, PackBytes({{"big.bin", PatternBytes(100 * 1024)}}));
  // Files of this process may not grow beyond 50 KiB while the copy is written.
  rlimit before;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  const rlimit limit{50 * 1024, before.rlim_max};
  void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  const Extraction e = Extract("big.bin");
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(e.result);
  EXPECT_EQ(e.buffer, "temp/BIG.BIN");
  EXPECT_FALSE(fs::exists(fs::symlink_status("temp/BIG.BIN")));
}

// What stands at a copy's name beforehand is replaced only when it is a plain file of
// the user's own: nothing outside "temp" is ever written or removed through it.
TEST_P(PackManagerTest, ACopyIsNeverWrittenThroughWhatStandsAtItsName) {
  Open(0, PackBytes({{"wall.bmp", "member bytes"}}));
  const struct {
    const char* what;
    std::function<void()> place;
    bool extracted;
  } cases[] = {
      {"a symbolic link to a file outside", [] { fs::create_symlink("../outside.txt", "temp/WALL.BMP"); }, false},
      {"a dangling symbolic link", [] { fs::create_symlink("../created.txt", "temp/WALL.BMP"); }, false},
      {"a hard link to a file outside", [] { fs::create_hard_link("outside.txt", "temp/WALL.BMP"); }, false},
      {"a directory", [] { fs::create_directory("temp/WALL.BMP"); }, false},
      {"a FIFO", [] { ASSERT_EQ(mkfifo("temp/WALL.BMP", 0600), 0); }, false},
      {"a copy left by an earlier run", [] { ASSERT_TRUE(WriteFile("temp/WALL.BMP", "stale")); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(WriteFile("outside.txt", "precious"));
    c.place();
    EXPECT_EQ(Extract("wall.bmp").result, c.extracted);
    EXPECT_EQ(ReadFile("outside.txt"), "precious");
    EXPECT_FALSE(fs::exists("created.txt"));
    if (c.extracted) {
      EXPECT_EQ(ReadFile("temp/WALL.BMP"), "member bytes");
      EXPECT_EQ(fs::status("temp/WALL.BMP").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    }
    // Shutdown removes only what it wrote.
    packs.Shutdown();
    EXPECT_EQ(fs::exists(fs::symlink_status("temp/WALL.BMP")), !c.extracted);
    EXPECT_EQ(ReadFile("outside.txt"), "precious");
    fs::remove_all("temp");
    fs::remove("outside.txt");
    ASSERT_TRUE(packs.Init());
    Open(0, PackBytes({{"wall.bmp", "member bytes"}}));
  }
}

// "temp" must be a real directory of the user's own; it is made closed to others, and
// one left behind (by a killed run, or open to everyone) is taken again, closed.
TEST_P(PackManagerTest, TheTempDirectoryIsARealDirectoryOfTheUsersOwn) {
  const struct {
    const char* what;
    std::function<void()> place;
    bool extracted;
  } cases[] = {
      {"nothing", [] {}, true},
      {"a directory left open to everyone",
       [] {
         fs::create_directory("temp");
         fs::permissions("temp", fs::perms::all);
         ASSERT_TRUE(WriteFile("temp/WALL.BMP", "stale"));
       },
       true},
      {"a symbolic link to another directory", [] { fs::create_directory_symlink("elsewhere", "temp"); }, false},
      {"a regular file", [] { ASSERT_TRUE(WriteFile("temp", "not a directory")); }, false},
      {"a directory of another user",
       [] {
         fs::create_directory("temp");
         ASSERT_EQ(chown("temp", geteuid() == 0 ? 65534 : geteuid(), static_cast<gid_t>(-1)), 0);
       },
       geteuid() != 0},  // only the superuser can give a directory away
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    packs.Shutdown();
    fs::remove_all("temp");
    fs::create_directory("elsewhere");
    ASSERT_TRUE(WriteFile("elsewhere/WALL.BMP", "precious"));
    c.place();
    const mode_t mask = umask(0);
    EXPECT_TRUE(packs.Init());
    umask(mask);
    Open(0, PackBytes({{"wall.bmp", "member bytes"}}));
    EXPECT_EQ(Extract("wall.bmp").result, c.extracted);
    if (c.extracted) {
      EXPECT_EQ(fs::symlink_status("temp").permissions() & fs::perms::all, fs::perms::owner_all);
      EXPECT_EQ(ReadFile("temp/WALL.BMP"), "member bytes");
    }
    packs.Shutdown();
    EXPECT_EQ(ReadFile("elsewhere/WALL.BMP"), "precious");
    fs::remove("temp");
    fs::remove_all("temp");
    fs::remove_all("elsewhere");
    ASSERT_TRUE(packs.Init());
  }
}

// A copy the game (or anyone) replaced after extraction is not the manager's to remove.
TEST_P(PackManagerTest, ShutdownLeavesACopyThatWasReplaced) {
  Open(0, PackBytes({{"a.txt", "a"}, {"b.txt", "b"}}));
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_TRUE(Extract("b.txt").result);
  ASSERT_TRUE(WriteFile("temp/new", "the game's own"));
  fs::rename("temp/new", "temp/A.TXT");
  fs::remove("temp/B.TXT");
  fs::create_symlink("../outside.txt", "temp/B.TXT");
  packs.Shutdown();
  EXPECT_EQ(Entries("temp"), (std::vector<std::string>{"A.TXT", "B.TXT"}));
  EXPECT_EQ(ReadFile("temp/A.TXT"), "the game's own");
  fs::remove_all("temp");
}

TEST_P(PackManagerTest, ShutdownRemovesExactlyWhatWasExtracted) {
  Open(0, PackBytes({{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c"}}));
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_TRUE(Extract("b.txt").result);
  EXPECT_TRUE(Extract("a.txt").result);
  ASSERT_TRUE(WriteFile("temp/game.sav", "the game's own"));
  ASSERT_TRUE(WriteFile("C.TXT", "outside temp"));

  EXPECT_TRUE(packs.Shutdown());
  EXPECT_EQ(Entries("temp"), std::vector<std::string>{"game.sav"});
  EXPECT_EQ(ReadFile("C.TXT"), "outside temp");
  EXPECT_FALSE(packs.IsValidPack(0));

  // With nothing else in it the directory goes too.
  ASSERT_TRUE(packs.Init());
  fs::remove("temp/game.sav");
  Open(0, PackBytes({{"a.txt", "a"}}));
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_TRUE(packs.Shutdown());
  EXPECT_FALSE(fs::exists("temp"));
}

// Returns once a file written now in the current directory carries a later change time
// than `path`: a rewrite of `path` from then on is stamped later than its last change.
// File systems stamp with a clock that advances in ticks of a few milliseconds.
void WaitForALaterChangeTime(const std::string& path) {
  struct stat pack {};
  ASSERT_EQ(::stat(path.c_str(), &pack), 0);
  for (int attempt = 0; attempt < 100000; ++attempt) {
    ASSERT_TRUE(WriteFile("clock.probe", "x"));
    struct stat probe {};
    ASSERT_EQ(::stat("clock.probe", &probe), 0);
    if (probe.st_ctim.tv_sec > pack.st_ctim.tv_sec ||
        (probe.st_ctim.tv_sec == pack.st_ctim.tv_sec && probe.st_ctim.tv_nsec > pack.st_ctim.tv_nsec)) {
      fs::remove("clock.probe");
      return;
    }
  }
  FAIL() << "the file system's clock did not move";
}

// A pack rewritten in place after a look-up gives its new members at the next one: of
// the same size (the members' order swapped, so every offset moves) and of another size.
// Packs just written are rewritten at once, within the same tick of the file system's
// clock; settled packs cannot be, so there the rewrite waits for the next tick.
TEST_P(PackManagerTest, APackRewrittenAfterALookUpGivesItsNewMembers) {
  Open(0, PackBytes({{"a.txt", "first a"}, {"bb.txt", "first bb"}}));
  const struct {
    std::vector<PackMember> members;
    const char* a;
  } rewrites[] = {
      {{{"bb.txt", "again bb"}, {"a.txt", "again a"}}, "again a"},
      {{{"a.txt", "a third time, longer"}}, "a third time, longer"},
      {{{"c.txt", "no a any more"}}, nullptr},
  };
  EXPECT_TRUE(Extract("a.txt").result);
  EXPECT_EQ(ReadFile("temp/A.TXT"), "first a");
  for (const auto& r : rewrites) {
    SCOPED_TRACE(r.members.front().data);
    if (GetParam() == Headers::kKept) WaitForALaterChangeTime("pack0.qpk");
    ASSERT_TRUE(WriteFile("pack0.qpk", PackBytes(r.members)));
    const Extraction e = Extract("a.txt");
    EXPECT_EQ(e.result, r.a != nullptr);
    if (r.a) {
      EXPECT_EQ(ReadFile("temp/A.TXT"), r.a);
    }
  }
}

// More members than are kept of a settled pack: every one is still found, first and last.
TEST_P(PackManagerTest, APackOfVeryManyMembersFindsEveryOne) {
  std::string bytes;
  const int count = 70000;
  for (int i = 0; i < count; ++i) bytes += MemberBytes("m" + std::to_string(i), std::to_string(i));
  Open(0, bytes);
  for (int i : {0, 1, 65535, 65536, count - 1}) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(Extract("m" + std::to_string(i)).result);
    EXPECT_EQ(ReadFile("temp/M" + std::to_string(i)), std::to_string(i));
  }
  EXPECT_FALSE(Extract("m" + std::to_string(count)).result);
}

INSTANTIATE_TEST_SUITE_P(Headers, PackManagerTest, ::testing::Values(Headers::kWalked, Headers::kKept),
                         [](const ::testing::TestParamInfo<Headers>& info) {
                           return std::string(info.param == Headers::kKept ? "Kept" : "Walked");
                         });

// Loaders open the extracted copy, or else the file the caller named.
TEST(ResourcePathTest, LoadersFindPackedAndUnpackedFiles) {
  CRoot* root = CreateRoot();
  ASSERT_NE(root, nullptr);
  root->packManager = new CPackManager;
  root->packManager->Init();
  ASSERT_TRUE(WriteFile("hero.qpk", PackBytes({{"hero.bmp", "packed"}})));
  ASSERT_TRUE(root->packManager->OpenPack(0, "hero.qpk"));

  const struct {
    const char* name;
    bool fromPack;
    const char* path;
  } cases[] = {
      {"hero.bmp", true, "temp/HERO.BMP"},
      {"gfx/hero.bmp", false, "gfx/hero.bmp"},
      {"gfx\\hero.bmp", false, "gfx/hero.bmp"},
      {"Other.bmp", false, "Other.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char name[260];
    std::strcpy(name, c.name);
    char path[260];
    EXPECT_EQ(internal::ResourcePath(name, path), c.fromPack);
    EXPECT_STREQ(path, c.path);
    EXPECT_STREQ(name, c.name);  // the caller's name stays as it was
  }

  root->packManager->Shutdown();
  delete root->packManager;
  root->packManager = nullptr;
  char path[260];
  EXPECT_FALSE(internal::ResourcePath("hero.bmp", path));
  EXPECT_STREQ(path, "hero.bmp");
  delete root;
}

}  // namespace
