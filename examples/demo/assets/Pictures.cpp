// The demo's pictures: tiles, fog and marker, GUI pictures, map objects and the units'
// animation frames, all drawn from code and written as 24-bit bitmaps.
#include "Pictures.h"

#include <cmath>
#include <functional>

#include "../Assets.h"
#include "Painter.h"

namespace demo_assets {
namespace {


bool Save(const std::string& dir, const std::string& name, Painter& p) {
  return vorn_test::WriteBmp(dir + "/" + name, p.picture());
}

// A ground tile: the diamond in `base` with a speckle of `speck`, a darker rim below.
Painter GroundTile(uint32_t base, uint32_t speck, float speckle, int seed) {
  // The default background is the transparent colour, so whatever lies outside the tile stays
  // see-through.
  Painter p(demo::kTileSize);
  p.EachPixel([&](int x, int y) {
    // The diamond has to be tested first, since InTile covers it as well as the side.
    if (p.InDiamond(x, y, 0)) {
      // The speckle share is a threshold on the noise: 0.12 turns roughly 12 in 100 pixels into
      // specks. The second seed keeps the brightness, 0.9 to 1.1, independent of where the specks
      // fall.
      p.Set(x, y, Noise(x, y, seed) < speckle ? speck : Shade(base, 0.9f + 0.2f * Noise(x, y, seed + 7)));
    } else if (p.InTile(x, y)) {
      p.Set(x, y, Shade(base, 0.55f));  // the tile's side, seen below its diamond
    }
  });
  return p;
}

// An upper-layer tile: only what `paint` sets inside the diamond shows.
Painter OverlayTile(const std::function<void(Painter&)>& paint) {
  Painter p(demo::kTileSize);
  paint(p);
  return p;
}

bool WriteTiles(const std::string& dir) {
  Painter grass = GroundTile(Rgb(70, 140, 60), Rgb(110, 180, 80), 0.12f, 1);
  Painter dark = GroundTile(Rgb(50, 115, 55), Rgb(80, 150, 70), 0.10f, 2);
  Painter dirt = GroundTile(Rgb(140, 105, 70), Rgb(100, 75, 50), 0.2f, 3);
  Painter stone = GroundTile(Rgb(130, 130, 140), Rgb(95, 95, 105), 0.15f, 4);
  Painter wall = OverlayTile([](Painter& p) {
    p.EachPixel([&](int x, int y) {
      if (!p.InTile(x, y)) return;
      // Bricks are 16 wide and 6 high, and each course shifts by half a brick: joints stand at x
      // 0, 16, 32 in rows 0 to 5 and at x 8, 24, 40 in rows 6 to 11.
      const bool mortar = (y % 6 == 0) || ((x + (y / 6) * 8) % 16 == 0);
      p.Set(x, y, mortar ? Rgb(60, 55, 50) : Shade(Rgb(150, 120, 95), 0.8f + 0.3f * Noise(x, y, 9)));
    });
  });
  Painter flowers = OverlayTile([](Painter& p) {
    const uint32_t colours[] = {Rgb(240, 220, 60), Rgb(230, 90, 120), Rgb(240, 240, 250)};
    for (int i = 0; i < 14; ++i) {
      // The flower's index serves as the noise position, giving a fixed scatter over x 10 to 54
      // and y 6 to 26. That box is larger than the diamond, so flowers centred outside it are
      // dropped and fewer than 14 may show.
      const int x = 10 + static_cast<int>(Noise(i, 1, 5) * 44), y = 6 + static_cast<int>(Noise(i, 2, 5) * 20);
      if (p.InDiamond(x, y, 0)) p.Ellipse(x, y, 1.6f, 1.6f, colours[i % 3]);
    }
  });
  Painter rocks = OverlayTile([](Painter& p) {
    p.Ellipse(24, 16, 7, 4, Rgb(120, 120, 125));
    p.Ellipse(23, 15, 4, 2, Rgb(165, 165, 170));
    p.Ellipse(41, 20, 5, 3, Rgb(110, 110, 115));
  });
  // Fog: every other pixel of the diamond darkened, the rest left transparent.
  Painter fog = OverlayTile([](Painter& p) {
    p.EachPixel([&](int x, int y) {
      if ((x + y) % 2 == 0 && p.InTile(x, y)) p.Set(x, y, Rgb(10, 10, 25));
    });
  });
  Painter marker = OverlayTile([](Painter& p) {
    p.EachPixel([&](int x, int y) {
      // Keeps the band between the full diamond and a smaller one of half-width 27 and half-height
      // 12.5. In row 15 that leaves x 1 to 5 and 58 to 62, with the middle transparent so the
      // ground shows through.
      if (p.InDiamond(x, y, 0) && std::fabs(x + 0.5f - 32) / 27 + std::fabs(y + 0.5f - 16) / 12.5f > 1)
        p.Set(x, y, Rgb(255, 230, 80));
    });
  });
  // The position in this array is the texture slot, so the order must follow the tile values of
  // demo::Texture, from kTileGrass to kTileMarker.
  Painter* tiles[] = {&grass, &dark, &dirt, &stone, &wall, &flowers, &rocks, &fog, &marker};
  for (int slot = 0; slot < demo::kTileCount; ++slot)
    if (!Save(dir, demo::TileFile(slot), *tiles[slot])) return false;
  return true;
}

Painter Button(uint32_t face, bool pressed) {
  Painter p(demo::GuiSize(demo::kGuiButton));
  // Light falls from 1.15 in the top row to about 0.86 in the last. Bright faces saturate near the
  // top: a channel of 240 would reach 276 and is held at 255.
  p.EachPixel([&](int x, int y) { p.Set(x, y, Shade(face, 1.15f - 0.3f * y / p.height())); });
  p.Border(2, pressed ? Rgb(250, 220, 120) : Rgb(40, 35, 30));
  return p;
}

bool WriteGui(const std::string& dir) {
  Painter button = Button(Rgb(200, 170, 110), false);
  Painter pressed = Button(Rgb(240, 200, 120), true);
  Painter edit(demo::GuiSize(demo::kGuiEdit), Rgb(250, 248, 235));
  edit.Border(2, Rgb(90, 80, 70));
  Painter panel(demo::GuiSize(demo::kGuiPanel));
  panel.EachPixel([&](int x, int y) { panel.Set(x, y, Shade(Rgb(225, 205, 160), 0.92f + 0.08f * Noise(x, y, 11))); });
  panel.Border(3, Rgb(110, 80, 50));
  Painter cursor(demo::GuiSize(demo::kGuiCursor));
  cursor.EachPixel([&](int x, int y) {
    // A pointer with its tip at (0, 0), widening by one pixel per row until the cut at x 11. Row 5
    // covers x 0 to 5, black at both ends and white between.
    if (x <= y && x < 11) cursor.Set(x, y, (x == 0 || x == y || y == 15) ? Rgb(0, 0, 0) : Rgb(255, 255, 255));
  });
  Painter logo(demo::GuiSize(demo::kGuiLogo));
  // Disc centres run from x 32 to 224 in steps of 48, wider than the 44-pixel discs, so they stay
  // apart; each is a tenth darker than the one before.
  for (int i = 0; i < 5; ++i) logo.Ellipse(32 + i * 48, 32, 22, 22, Shade(Rgb(230, 160, 40), 1.0f - i * 0.1f));
  logo.Line(20, 48, 236, 16, 5, Rgb(250, 250, 240));
  // Saved to consecutive slots from kGuiButton, so this order must match the enum up to kGuiLogo.
  Painter* pictures[] = {&button, &pressed, &edit, &panel, &cursor, &logo};
  for (int i = 0; i < demo::kGuiCount; ++i)
    if (!Save(dir, demo::GuiFile(demo::kGuiButton + i), *pictures[i])) return false;
  return true;
}

bool WriteObjects(const std::string& dir) {
  Painter tree(demo::ObjectSize(demo::kObjectTree));
  // The trunk goes first so that the crown, which reaches down to y 70, hides its top ten rows.
  tree.Rect(28, 60, 9, 34, Rgb(100, 70, 40));
  tree.Ellipse(32, 40, 26, 30, Rgb(40, 110, 45));
  tree.Ellipse(26, 32, 14, 14, Rgb(70, 150, 60));
  Painter sword(demo::ObjectSize(demo::kObjectSword)), shield(demo::ObjectSize(demo::kObjectShield)),
      helmet(demo::ObjectSize(demo::kObjectHelmet));
  sword.Line(6, 26, 24, 8, 3, Rgb(220, 225, 235));
  // The guard crosses the blade at a right angle at (8, 24), near its lower end.
  sword.Line(4, 20, 12, 28, 3, Rgb(150, 110, 40));
  shield.Ellipse(16, 16, 12, 14, Rgb(160, 40, 40));
  shield.Ellipse(16, 16, 5, 6, Rgb(230, 200, 80));
  helmet.Ellipse(16, 18, 12, 10, Rgb(170, 170, 180));
  helmet.Rect(4, 22, 24, 5, Rgb(120, 120, 130));
  if (!Save(dir, demo::ObjectFile(demo::kObjectTree), tree) || !Save(dir, demo::ObjectFile(demo::kObjectSword), sword) ||
      !Save(dir, demo::ObjectFile(demo::kObjectShield), shield) || !Save(dir, demo::ObjectFile(demo::kObjectHelmet), helmet))
    return false;
  // A torch whose flame flickers over eight frames.
  for (int f = 0; f < demo::kTorchFrames; ++f) {
    Painter torch(demo::ObjectSize(demo::kObjectTorch));
    torch.Rect(10, 24, 4, 32, Rgb(90, 60, 35));
    // 0.785 is about a quarter of pi, so eight frames make one full sine cycle and the loop runs
    // from the last frame into the first without a jump. Frame 2 leans the flame right and
    // stretches it; frame 6 does the opposite.
    const float flicker = std::sin(f * 0.785f);
    torch.Ellipse(12 + flicker * 2, 16, 7, 11 + flicker * 2, Rgb(240, 120, 30));
    torch.Ellipse(12 + flicker, 18, 4, 6, Rgb(255, 230, 90));
    if (!Save(dir, demo::ObjectFile(demo::kObjectTorch + f), torch)) return false;
  }
  return true;
}

// The screen direction a unit faces: its cell step (dx, dy) projected and normalised.
void Facing(int direction, float* sx, float* sy) {
  // The direction indexes the tables unchecked and must be 0 to 7.
  const int dx = demo::kDirectionDx[direction], dy = demo::kDirectionDy[direction];
  const float x = static_cast<float>(dx - dy);
  // Tiles are half as high as they are wide, hence the half. Direction 0, step (1, 1), gives (0,
  // 1), straight down; direction 7, step (1, 0), gives about (0.89, 0.45). No step is (0, 0), so
  // the length divided by is never zero.
  const float y = (dx + dy) * 0.5f;
  const float n = std::hypot(x, y);
  *sx = x / n;
  *sy = y / n;
}

// The colours that tell one kind of unit from another; the figure's shape is shared.
struct Look {
  uint32_t skin, tunic, legs, weapon;
};

// One standing, walking or attacking frame: legs apart by `stride`, the weapon arm swung
// by `swing` (0 lowered, 1 struck forward).
Painter Figure(const Look& look, int direction, float stride, float swing) {
  Painter p(demo::kUnitSize);
  float fx, fy;
  Facing(direction, &fx, &fy);
  const float cx = 24;
  // Painted from back to front: shadow, legs, body, head, eyes, then the arm and weapon over
  // everything.
  p.Ellipse(cx, 60, 13, 4, Rgb(30, 45, 25));  // shadow
  // The hips stay put and only the feet move: stride 1 sets them 16 pixels apart, 0 leaves 8, and
  // -1 brings them together.
  p.Line(cx - 4, 44, cx - 4 - stride * 4, 59, 5, look.legs);
  p.Line(cx + 4, 44, cx + 4 + stride * 4, 59, 5, look.legs);
  p.Ellipse(cx, 36, 10, 12, look.tunic);
  p.Ellipse(cx, 18, 8, 8, look.skin);
  p.Ellipse(cx + fx * 4 - 2, 17 + fy * 3, 1.4f, 1.4f, Rgb(20, 20, 20));  // eyes look the way it faces
  p.Ellipse(cx + fx * 4 + 2, 17 + fy * 3, 1.4f, 1.4f, Rgb(20, 20, 20));
  // At swing 0 the hand is close to the body and 10 pixels higher than at swing 1, where it
  // reaches twice as far out. The weapon's tip goes from 12 pixels above the hand to 4 below it.
  const float hx = cx + fx * (8 + 8 * swing), hy = 34 + fy * 6 - 10 * (1 - swing);
  p.Line(cx + fx * 6, 32, hx, hy, 4, look.skin);
  p.Line(hx, hy, hx + fx * 14, hy - 12 + 16 * swing, 3, look.weapon);
  return p;
}

// A frame of falling: the figure lies down further with each frame.
Painter Fallen(const Look& look, int frame) {
  Painter p(demo::kUnitSize);
  // Runs from 0.25 to 1, so even the first frame is already sinking. At 1 the body is a flat
  // ellipse at y 54 with the head beside it at x 10.
  const float t = (frame + 1) / 4.0f;
  p.Ellipse(24, 60, 15, 4, Rgb(30, 45, 25));
  p.Ellipse(24, 36 + 18 * t, 10 + 8 * t, 12 - 6 * t, look.tunic);
  p.Ellipse(24 - 14 * t, 20 + 34 * t, 8, 8 - 2 * t, look.skin);
  return p;
}

// Writes 8 idle, 32 walking, 32 attacking and 4 falling frames, which adds up to kUnitPictures.
// Attack frame 3 of direction 2, for instance, is picture 40 + 2 * 4 + 3 = 51.
bool WriteUnit(const std::string& dir, int kind, const Look& look) {
  for (int d = 0; d < 8; ++d) {
    Painter idle = Figure(look, d, 0, 0);
    if (!Save(dir, demo::UnitFile(kind, demo::kIdleFrames + d), idle)) return false;
    for (int f = 0; f < 4; ++f) {
      // The angle advances a quarter turn per frame, so the strides are about 0, 1, 0 and -1.
      Painter walk = Figure(look, d, std::sin(f * 1.5708f), 0.1f);
      Painter attack = Figure(look, d, 0.3f, f / 3.0f);
      if (!Save(dir, demo::UnitFile(kind, demo::kWalkFrames + d * 4 + f), walk) ||
          !Save(dir, demo::UnitFile(kind, demo::kAttackFrames + d * 4 + f), attack))
        return false;
    }
  }
  for (int f = 0; f < 4; ++f) {
    Painter fallen = Fallen(look, f);
    if (!Save(dir, demo::UnitFile(kind, demo::kDyingFrames + f), fallen)) return false;
  }
  return true;
}

}  // namespace

// Stops at the first group that fails; bitmaps written before that stay in the directory.
bool WritePictures(const std::string& dir) {
  const Look hero{Rgb(240, 200, 160), Rgb(50, 90, 200), Rgb(60, 50, 40), Rgb(220, 225, 235)};
  const Look goblin{Rgb(110, 170, 70), Rgb(150, 50, 40), Rgb(80, 60, 40), Rgb(130, 100, 60)};
  return WriteTiles(dir) && WriteGui(dir) && WriteObjects(dir) && WriteUnit(dir, demo::kHero, hero) &&
         WriteUnit(dir, demo::kGoblin, goblin);
}

}  // namespace demo_assets
