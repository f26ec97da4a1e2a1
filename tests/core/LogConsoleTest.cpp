#include <gtest/gtest.h>

#include <string>

#include "core/CConsole.h"
#include "core/CLogManager.h"
#include "support/Support.h"

using namespace Vorn2DEngine;
using vorn_test::ReadFile;

TEST(LogManager, WritesEachMessageAsItStandsOnItsOwnLine) {
  CLogManager log;
  ASSERT_TRUE(log.Open("engine.log"));
  EXPECT_TRUE(log.Log("100% done %s %d %n"));
  EXPECT_TRUE(log.Log(""));
  EXPECT_TRUE(log.Log("Failed to create window"));
  // Flushed at once: the file is complete before Close.
  EXPECT_EQ(ReadFile("engine.log"), "100% done %s %d %n\n\nFailed to create window\n");
  EXPECT_TRUE(log.Close());
  EXPECT_EQ(log.file, nullptr);
}

TEST(LogManager, OpeningAgainStartsTheFileEmpty) {
  {
    CLogManager first;
    ASSERT_TRUE(first.Open("engine.log"));
    first.Log("from the first run");
    first.Close();
  }
  CLogManager second;
  ASSERT_TRUE(second.Open("engine.log"));
  EXPECT_EQ(ReadFile("engine.log"), "");
  second.Log("second");
  // Reopening the same object also truncates and does not keep the old stream.
  ASSERT_TRUE(second.Open("engine.log"));
  second.Log("third");
  second.Close();
  EXPECT_EQ(ReadFile("engine.log"), "third\n");
}

TEST(LogManager, WithoutAFileEveryOperationStillSucceeds) {
  CLogManager log;
  EXPECT_FALSE(log.Open("no-such-directory/engine.log"));
  EXPECT_EQ(log.file, nullptr);
  EXPECT_TRUE(log.Log("nowhere to go"));
  EXPECT_TRUE(log.Close());
  EXPECT_TRUE(log.Close());
  EXPECT_FALSE(log.Open(nullptr));
}

TEST(Console, StartsWithEightEmptyLines) {
  CConsole console;
  for (const ConsoleLine& line : console.lines) {
    EXPECT_EQ(line.colour, 0u);
    EXPECT_STREQ(line.text, "");
  }
  EXPECT_TRUE(console.Init());
  EXPECT_TRUE(console.Deinit());
}

TEST(Console, ScrollsUpOneLinePerMessage) {
  CConsole console;
  for (int i = 1; i <= 9; ++i) {
    EXPECT_TRUE(console.AddLine(("message " + std::to_string(i)).c_str(), 100u + i));
  }
  // The first message is gone; entry 0 holds the second, entry 7 the ninth.
  for (int entry = 0; entry < 8; ++entry) {
    EXPECT_EQ(std::string(console.lines[entry].text), "message " + std::to_string(entry + 2));
    EXPECT_EQ(console.lines[entry].colour, 100u + entry + 2);
  }
  console.AddLine("", 7);
  EXPECT_STREQ(console.lines[7].text, "");
  EXPECT_EQ(console.lines[7].colour, 7u);
  EXPECT_STREQ(console.lines[6].text, "message 9");
}

TEST(Console, CutsALongLineTo255Characters) {
  CConsole console;
  std::string text(300, 'x');
  text[254] = 'L';  // the last character kept
  text[255] = 'C';  // the first one cut
  console.AddLine(text.c_str(), 255);
  EXPECT_EQ(std::string(console.lines[7].text), text.substr(0, 255));
  EXPECT_EQ(console.lines[7].colour, 255u);
}

// A game may put one of the console's own lines up again: the new line is that text as
// it was at the call, whichever entry held it.
TEST(Console, AddsALineTakenFromItself) {
  CConsole console;
  for (int i = 0; i < 8; ++i) console.AddLine(("line " + std::to_string(i)).c_str(), i);
  for (int entry : {0, 3, 7}) {
    SCOPED_TRACE(entry);
    const std::string text = console.lines[entry].text;
    EXPECT_TRUE(console.AddLine(console.lines[entry].text, 99));
    EXPECT_EQ(std::string(console.lines[7].text), text);
    EXPECT_EQ(console.lines[7].colour, 99u);
  }
}
