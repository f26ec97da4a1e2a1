#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "common/Faults.h"
#include "platform/Window.h"

using namespace Vorn2DEngine;
using platform::Window;

TEST(Window, IsTheEnginesBorderlessWindowCoveringTheScreen) {
  std::unique_ptr<Window> w(Window::Create("Vorn2DEngine", 800, 600));
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(Window::Current(), w.get());
  SDL_Window* sdl = static_cast<SDL_Window*>(w->Native());
  EXPECT_STREQ(SDL_GetWindowTitle(sdl), "Vorn2DEngine");
  const Uint32 flags = SDL_GetWindowFlags(sdl);
  EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS);
  EXPECT_EQ(flags & SDL_WINDOW_FULLSCREEN_DESKTOP, static_cast<Uint32>(SDL_WINDOW_FULLSCREEN_DESKTOP));
  int x = -1, y = -1;
  SDL_GetWindowPosition(sdl, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(w->Width(), 800);
  EXPECT_EQ(w->Height(), 600);

  w->Show();
  w->HideCursor();
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  EXPECT_FALSE(SDL_IsScreenSaverEnabled());
  w.reset();
  EXPECT_EQ(Window::Current(), nullptr);
}

TEST(Window, CreationFailuresGiveNoWindow) {
  platform::ArmFault("Window.Create", 1);
  EXPECT_EQ(Window::Create("Vorn2DEngine", 800, 600), nullptr);
  EXPECT_EQ(Window::Create("Vorn2DEngine", 0, 600), nullptr);
  std::unique_ptr<Window> w(Window::Create("Vorn2DEngine", 640, 480));  // the fault fired once only
  EXPECT_NE(w, nullptr);
}

// The game's picture keeps its aspect ratio, centred, whatever the screen size.
TEST(Window, LetterboxingMapsWindowPixelsIntoTheGamesScreen) {
  struct Case {
    int gameW, gameH, screenW, screenH;
    int x, y, w, h;      // the expected picture rectangle
    int lastX, lastY;    // the game pixel under the rectangle's last window pixel
  };
  const Case cases[] = {
      {800, 600, 1024, 768, 0, 0, 1024, 768, 799, 599},   // same aspect: fills the screen
      {800, 600, 1920, 1080, 240, 0, 1440, 1080, 799, 599},  // wide screen: bars left and right
      {640, 200, 1024, 768, 0, 224, 1024, 320, 639, 199},  // wide game: bars top and bottom
      {1600, 1200, 800, 600, 0, 0, 800, 600, 1598, 1198},  // two game pixels per window pixel  // larger than the screen: scaled down
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.gameW << "x" << c.gameH << " on " << c.screenW << "x" << c.screenH);
    std::unique_ptr<Window> w(Window::Create("Vorn2DEngine", c.gameW, c.gameH));
    ASSERT_NE(w, nullptr);
    SDL_Window* sdl = static_cast<SDL_Window*>(w->Native());
    SDL_SetWindowFullscreen(sdl, 0);
    SDL_SetWindowSize(sdl, c.screenW, c.screenH);
    int x, y, rw, rh;
    w->PresentRect(&x, &y, &rw, &rh);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
    EXPECT_EQ(rw, c.w);
    EXPECT_EQ(rh, c.h);

    int gx, gy;
    w->WindowToGame(c.x, c.y, &gx, &gy);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gy, 0);
    w->WindowToGame(c.x + c.w - 1, c.y + c.h - 1, &gx, &gy);
    EXPECT_EQ(gx, c.lastX);
    EXPECT_EQ(gy, c.lastY);
    w->WindowToGame(c.x + c.w / 2, c.y + c.h / 2, &gx, &gy);
    EXPECT_EQ(gx, c.gameW / 2);
    EXPECT_EQ(gy, c.gameH / 2);
    // The bars map onto the nearest edge of the game's screen.
    w->WindowToGame(-50, c.screenH + 50, &gx, &gy);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gy, c.gameH - 1);
  }
}
