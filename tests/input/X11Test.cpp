// Real key presses and clicks, sent by an X client to the engine's window under Xvfb.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "support/Support.h"

namespace vorn_test {
namespace {

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

struct ProbeRun {
  std::vector<Event> keyEvents, mouseEvents;  // as they reached the game, per device
  std::string cursor, output;
  int status = -1;
};

ProbeRun RunProbe() {
  ProbeRun run;
  // The search for a free display starts at a number of this process's own, so that
  // servers started at the same moment by other tests do not race for one number.
  const std::string cmd = "xvfb-run -a -n " + std::to_string(100 + getpid() % 400) +
                          " -s '-screen 0 1024x768x24' env SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy '" +
                          VORN_X11_PROBE + "' 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return run;
  char line[256];
  while (std::fgets(line, sizeof line, p)) {
    run.output += line;
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word == "event") {
      Event e{};
      in >> e.type >> e.a >> e.b;
      (e.type <= 2 ? run.keyEvents : run.mouseEvents).push_back(e);
    } else if (word == "cursor") {
      std::getline(in, run.cursor);
    }
  }
  run.status = pclose(p);
  return run;
}

TEST(X11Input, KeysAndClicksFromAnXClientReachTheGame) {
  if (!OnPath("xvfb-run") || !OnPath("xdotool")) GTEST_SKIP() << "xvfb-run or xdotool missing";
  const ProbeRun run = RunProbe();
  ASSERT_EQ(run.status, 0) << run.output;
  // xdotool: key a, shift+b, two clicks of the left button, a right click, one wheel
  // notch up, a move from (200, 150) to (260, 170) in window pixels, Escape.
  EXPECT_EQ(run.keyEvents, (std::vector<Event>{{1, 0x1E, 0}, {2, 0x1E, 0}, {1, 0x2A, 0}, {1, 0x30, 0},
                                                {2, 0x2A, 0}, {2, 0x30, 0}, {1, 0x01, 0}, {2, 0x01, 0}}))
      << run.output;
  std::vector<Event> buttons, moves;
  for (const Event& e : run.mouseEvents) (e.type == 6 || e.type == 7 ? moves : buttons).push_back(e);
  EXPECT_EQ(buttons, (std::vector<Event>{{3, 0, 0}, {5, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}, {3, 1, 0},
                                         {5, 1, 0}, {8, 120, 0}}))
      << run.output;
  // The screen is twice the game's size each way: the move is halved, as is the cursor.
  ASSERT_GE(moves.size(), 2u) << run.output;
  EXPECT_EQ(std::vector<Event>(moves.end() - 2, moves.end()), (std::vector<Event>{{6, 30, 0}, {7, 10, 0}}));
  EXPECT_EQ(run.cursor, " 130 85");
}

}  // namespace
}  // namespace vorn_test
