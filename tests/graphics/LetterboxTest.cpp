// The letterbox of every window backend: where the game's picture sits in a window of
// another size, and the game pixel under a window pixel (the cursor's mapping).
#include <gtest/gtest.h>

#include "render/Letterbox.h"

using namespace Vorn2DEngine::platform;

namespace {

TEST(Letterbox, PlacesTheLargestCentredPictureOfTheGamesAspect) {
  struct Case {
    int windowW, windowH, gameW, gameH;
    letterbox::Placement expected;
  };
  const Case cases[] = {
      {1024, 768, 800, 600, {0, 0, 1024, 768}},      // same aspect: fills the window
      {1920, 1080, 800, 600, {240, 0, 1440, 1080}},  // wide window: bars left and right
      {1024, 768, 640, 200, {0, 224, 1024, 320}},    // wide game: bars top and bottom
      {1366, 768, 800, 600, {171, 0, 1024, 768}},    // odd bar width: the spare pixel on the right
      {1001, 1000, 1, 1, {0, 0, 1000, 1000}},        // width leaves one column: the bar's half rounds down
      {801, 599, 800, 600, {1, 0, 798, 599}},        // a pixel short of the game: scaled down, rounded down
      {0, 0, 320, 240, {0, 0, 320, 240}},            // a window without a size counts as the game's
      {-5, 100, 320, 240, {0, 0, 320, 240}},
      // A window of this many pixels multiplies past 32 bits on its way.
      {100000, 75000, 40000, 30000, {0, 0, 100000, 75000}},
      {160000, 75000, 40000, 30000, {30000, 0, 100000, 75000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gameW << "x" << c.gameH << " in " << c.windowW << "x" << c.windowH);
    const letterbox::Placement at = letterbox::Place(c.windowW, c.windowH, c.gameW, c.gameH);
    EXPECT_EQ(at.x, c.expected.x);
    EXPECT_EQ(at.y, c.expected.y);
    EXPECT_EQ(at.w, c.expected.w);
    EXPECT_EQ(at.h, c.expected.h);
  }
}

TEST(Letterbox, MapsWindowPixelsToGamePixelsAndTheBarsToTheNearestEdge) {
  struct Case {
    letterbox::Placement at;
    int gameW, gameH;
    int wx, wy;
    int gx, gy;
  };
  const Case cases[] = {
      {{240, 0, 1440, 1080}, 800, 600, 240, 0, 0, 0},        // the picture's first pixel
      {{240, 0, 1440, 1080}, 800, 600, 1679, 1079, 799, 599},  // its last pixel
      {{240, 0, 1440, 1080}, 800, 600, 960, 540, 400, 300},  // its middle
      {{240, 0, 1440, 1080}, 800, 600, 241, 1, 0, 0},        // 1.8 window pixels to a game pixel
      {{240, 0, 1440, 1080}, 800, 600, 242, 2, 1, 1},
      {{240, 0, 1440, 1080}, 800, 600, 100, 500, 0, 277},    // left bar: the left edge
      {{240, 0, 1440, 1080}, 800, 600, 1800, 500, 799, 277},  // right bar: the right edge
      {{240, 0, 1440, 1080}, 800, 600, -50, 1130, 0, 599},   // outside the window
      {{0, 0, 800, 600}, 1600, 1200, 799, 599, 1598, 1198},  // two game pixels to a window pixel
      {{0, 0, 800, 600}, 1600, 1200, 1, 1, 2, 2},
      {{0, 0, 0, 0}, 640, 480, 700, -3, 639, 0},             // no picture: one to one, clamped
      {{0, 0, 0, 0}, 640, 480, 17, 33, 17, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window pixel " << c.wx << "," << c.wy << " of " << c.at.w << "x" << c.at.h
                                    << " at " << c.at.x << "," << c.at.y);
    int gx = -1, gy = -1;
    letterbox::ToGame(c.at, c.gameW, c.gameH, c.wx, c.wy, &gx, &gy);
    EXPECT_EQ(gx, c.gx);
    EXPECT_EQ(gy, c.gy);
  }
}

}  // namespace
