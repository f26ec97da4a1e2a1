// packtool run as a process in a directory the test fills.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/PackFiles.h"
#include "packs/CPackManager.h"
#include "support/Support.h"

using namespace vorn_test;
namespace fs = std::filesystem;

namespace {

// Runs packtool in `dir` with `input` on its standard input; files it writes may grow
// to `fileSizeLimit` bytes.
ToolRun Packtool(const std::string& dir, const std::string& input, long long fileSizeLimit = -1) {
  return RunTool("packtool", {}, {dir, input, fileSizeLimit});
}

std::vector<PackMember> Members(const std::string& packFile) {
  std::vector<PackMember> members;
  EXPECT_TRUE(ParsePack(ReadFile(packFile), &members));
  return members;
}

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> Names(const std::vector<PackMember>& members) {
  std::vector<std::string> names;
  for (const PackMember& m : members) names.push_back(m.name);
  return names;
}

class PacktoolTest : public ::testing::Test {
 protected:
  void Put(const std::string& name, const std::string& data) { ASSERT_TRUE(WriteFile(dir / name, data)); }
  std::string Pack() const { return dir / "kel.qpk"; }

  ScratchDir dir{"assets"};
};

TEST_F(PacktoolTest, PacksTheMatchingFilesInNameOrder) {
  const std::string big = PatternBytes(200 * 1024 + 3);  // more than one copy chunk
  Put("b.wav", big);
  Put("a.wav", "RIFF a");
  Put("c.txt", "not a wave");
  Put("empty.wav", "");
  fs::create_directory(dir / "folder.wav");
  fs::create_symlink("nowhere", dir / "dangling.wav");  // cannot be read

  const ToolRun run = Packtool(dir.path(), "*.wav\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "a.wav\nb.wav\nempty.wav\n");
  EXPECT_EQ(ReadFile(Pack()), PackBytes({{"a.wav", "RIFF a"}, {"b.wav", big}, {"empty.wav", ""}}));
}

TEST_F(PacktoolTest, ThePatternIsTheFirstWordWithShellWildcards) {
  for (const char* name : {"a.txt", "b.txt", "ab.txt", "Hero.BMP", "hero.bmp", ".hidden"}) Put(name, name);
  const struct {
    const char* input;
    std::vector<std::string> packed;
  } cases[] = {
      {"*", {".hidden", "Hero.BMP", "a.txt", "ab.txt", "b.txt", "hero.bmp"}},
      {"?.txt", {"a.txt", "b.txt"}},
      {"[ab]*", {"a.txt", "ab.txt", "b.txt"}},
      {"*.bmp", {"hero.bmp"}},  // letter case counts, as in the shell
      {"  \n\t*.bmp  *.txt\n", {"hero.bmp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const ToolRun run = Packtool(dir.path(), c.input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(Names(Members(Pack())), c.packed);
    std::string lines;
    for (const std::string& n : c.packed) lines += n + "\n";
    EXPECT_EQ(run.out, lines);
  }
}

// The pack is created or truncated first: when nothing is packed it stays empty.
TEST_F(PacktoolTest, NothingToPackGivesNoFilesAndStatus255) {
  Put("a.txt", "a");
  fs::create_directory(dir / "sub.dat");
  for (const char* input : {"*.xyz", "", "  \n\t ", "*.dat"}) {
    SCOPED_TRACE(input);
    Put("kel.qpk", MemberBytes("old.txt", "an earlier pack"));
    const ToolRun run = Packtool(dir.path(), input);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "No files");
    ASSERT_TRUE(fs::exists(Pack()));
    EXPECT_EQ(fs::file_size(Pack()), 0u);
  }
}

TEST_F(PacktoolTest, ThePackIsNeverPackedIntoItself) {
  Put("a.txt", "a");
  Put("other.qpk", "another pack");
  const struct {
    const char* pattern;
    std::vector<std::string> packed;
  } cases[] = {
      {"*", {"a.txt", "other.qpk"}},
      {"*.qpk", {"other.qpk"}},
      {"kel.qpk", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    Put("kel.qpk", std::string(1000, 'k'));
    const ToolRun run = Packtool(dir.path(), c.pattern);
    EXPECT_EQ(run.status, c.packed.empty() ? 255 : 0);
    EXPECT_EQ(Names(Members(Pack())), c.packed);
  }
}

// A link to the pack is the pack under another name: packing it would copy the pack
// into itself while it grows.
TEST_F(PacktoolTest, NoLinkToThePackIsPackedIntoIt) {
  const std::string data = PatternBytes(200 * 1024);  // written past the stream's buffer
  Put("a.txt", data);
  Put("kel.qpk", "an earlier pack");
  fs::create_symlink("kel.qpk", dir / "soft.lnk");
  fs::create_hard_link(Pack(), dir / "hard.lnk");
  const ToolRun run = Packtool(dir.path(), "*", 4 * 1024 * 1024);  // ends a runaway copy
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "a.txt\n");
  EXPECT_TRUE(ReadFile(Pack()) == PackBytes({{"a.txt", data}}));  // no dump of megabytes
}

TEST_F(PacktoolTest, OnlyThePatternsFirst259CharactersAreUsed) {
  Put("a.bin", "a");
  // Cut to 259 stars it matches everything; whole, only names ending in "x".
  const ToolRun run = Packtool(dir.path(), std::string(259, '*') + "x");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "a.bin\n");
}

// A pack that cannot be written whole is an error, and the earlier pack stays as it was.
TEST_F(PacktoolTest, APackThatCannotBeWrittenIsAnError) {
  Put("a.txt", PatternBytes(100 * 1024));
  Put("kel.qpk", "an earlier pack");
  const ToolRun run = Packtool(dir.path(), "*.txt", 50 * 1024);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("kel.qpk"), std::string::npos);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(Pack()), "an earlier pack");
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.txt", "kel.qpk"}));
}

// Whatever link stands at "kel.qpk" is replaced by the new pack; nothing is written
// through it, also when nothing is packed.
TEST_F(PacktoolTest, NothingIsWrittenThroughALinkAtThePacksName) {
  ScratchDir outside{"outside"};
  const struct {
    const char* what;
    bool hard;
    const char* pattern;
  } cases[] = {
      {"symbolic link, files packed", false, "*.txt"},
      {"symbolic link, nothing matches", false, "*.xyz"},
      {"hard link, files packed", true, "*.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    Put("a.txt", "a");
    ASSERT_TRUE(WriteFile(outside / "precious", "precious"));
    if (c.hard) {
      fs::create_hard_link(outside / "precious", Pack());
    } else {
      fs::create_symlink(fs::absolute(outside / "precious"), Pack());
    }
    const ToolRun run = Packtool(dir.path(), c.pattern);
    EXPECT_EQ(ReadFile(outside / "precious"), "precious");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(Pack())));
    const bool packed = std::string(c.pattern) == "*.txt";
    EXPECT_EQ(run.status, packed ? 0 : 255);
    EXPECT_EQ(ReadFile(Pack()), packed ? PackBytes({{"a.txt", "a"}}) : "");
  }
}

// What matches but is not packed is named on standard error: entries that are no
// regular file or cannot be read, and names the engine could never extract.
TEST_F(PacktoolTest, SkippedFilesAreReportedOnStandardError) {
  Put("a.txt", "a");
  Put(std::string(251, 'l') + ".txt", "one too long");  // "temp/" and the name must fit in 259
  Put(std::string(250, 'k') + ".txt", "fits");
  Put("back\\slash.txt", "a name the engine reads as a path");
  Put("c:drive.txt", "a name the engine reads as a drive");
  fs::create_directory(dir / "folder.txt");
  fs::create_symlink("nowhere", dir / "dangling.txt");
  ASSERT_EQ(mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
  const ToolRun run = Packtool(dir.path(), "*.txt");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "a.txt\n" + std::string(250, 'k') + ".txt\n");
  for (const std::string& name : {std::string(251, 'l') + ".txt", std::string("back\\slash.txt"),
                                  std::string("c:drive.txt"), std::string("folder.txt"), std::string("dangling.txt"),
                                  std::string("fifo.txt")}) {
    EXPECT_NE(run.err.find("packtool: " + name + " skipped ("), std::string::npos) << name << "\n" << run.err;
  }
  EXPECT_EQ(Names(Members(Pack())), (std::vector<std::string>{"a.txt", std::string(250, 'k') + ".txt"}));
}

TEST_F(PacktoolTest, ItsPacksServeTheEngine) {
  const std::string hero = PatternBytes(5000, 7);
  Put("Hero.bmp", hero);
  Put("wall.bmp", "wall");
  ASSERT_EQ(Packtool(dir.path(), "*.bmp").status, 0);

  Vorn2DEngine::CPackManager packs;
  packs.Init();
  ASSERT_TRUE(packs.OpenPack(0, Pack().c_str()));
  char name[260] = "hero.bmp";
  EXPECT_TRUE(packs.ExtractFile(name));
  EXPECT_STREQ(name, "temp/HERO.BMP");
  EXPECT_EQ(ReadFile(name), hero);
  std::strcpy(name, "WALL.BMP");
  EXPECT_TRUE(packs.ExtractFile(name));
  EXPECT_EQ(ReadFile(name), "wall");
  packs.Shutdown();
}

}  // namespace
