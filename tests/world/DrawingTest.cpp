// Drawing maps, units and objects, read back pixel by pixel.
#include <gtest/gtest.h>

#include <random>

#include "core/CRoot.h"
#include "fixtures/Bitmaps.h"
#include "graphics/CGraphicSystem.h"
#include "graphics/CRenderSurface.h"
#include "render/Display.h"
#include "support/Allocations.h"
#include "support/Support.h"
#include "world/internal/DrawOrder.h"
#include "WorldTest.h"

using namespace Vorn2DEngine;

namespace vorn_test {
namespace {

enum : uint32_t { kRed = 0xE02020, kGreen = 0x20E020, kBlue = 0x2020E0, kGrey = 0x808080, kYellow = 0xE0E020 };

class WorldDrawingTest : public ::testing::Test, protected WorldBuilder {
 protected:
  void SetUp() override {
    root = CreateRoot();
    ASSERT_TRUE(root->Init("world.log", 320, 240, 32));
    gs = root->GetGraphicSystem();
    world = root->GetWorldManager();
  }
  void TearDown() override {
    root->Shutdown();
    delete root;
  }
  // A texture of one colour; with `diamond`, only the tile's diamond is coloured and the
  // rest is the colour key.
  void Texture(int slot, uint32_t colour, int width = 8, int height = 8, bool diamond = false) {
    const Picture p = MakePicture(width, height, [&](int x, int y) {
      if (!diamond) return colour;
      const float dx = std::abs(x + 0.5f - 32.0f) / 32.0f, dy = std::abs(y + 0.5f - 16.0f) / 16.0f;
      return dx + dy < 1.0f ? colour : 0xFF00FFu;
    });
    const std::string name = dir / ("t" + std::to_string(slot) + ".bmp");
    ASSERT_TRUE(WriteBmp(name, p));
    std::vector<char> buffer(name.begin(), name.end());
    buffer.resize(260, '\0');
    ASSERT_TRUE(gs->LoadTexture(slot, buffer.data(), width, height));
  }
  uint32_t Pixel(int x, int y, int surface = -1) const {
    const platform::Surface* s = surface < 0 ? gs->backBuffer : gs->renderSurfaces[surface]->surface;
    return s->PixelAt(x, y) & 0xFFFFFF;
  }
  // The box of pixels of the colour on the back buffer.
  struct Box {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  };
  Box BoxOf(uint32_t colour) const {
    Box b;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x)
        if (Pixel(x, y) == colour) {
          b.left = std::min(b.left, x);
          b.top = std::min(b.top, y);
          b.right = std::max(b.right, x + 1);
          b.bottom = std::max(b.bottom, y + 1);
        }
    return b;
  }
  CUnit* Figure(int map, int slot, float x, float y, int texture, int width = 20, int height = 20) {
    CUnit* u = Unit(map, slot, x, y);
    u->width = width;
    u->height = height;
    for (auto& table : u->animationTables)
      for (int& t : table) t = texture;
    return u;
  }
  CMapObject* Thing(int map, int slot, float x, float y, int texture, int sizeX = 1, int sizeY = 1) {
    CMapObject* o = Object(map, slot, x, y, sizeX, sizeY);
    o->width = 20;
    o->height = 20;
    for (int& t : o->frameTextures) t = texture;
    return o;
  }

  ScratchDir dir{"drawing"};
  CRoot* root = nullptr;
  CGraphicSystem* gs = nullptr;
};

TEST_F(WorldDrawingTest, UnitPictureStandsWithItsFeetOnTheDiamond) {
  Texture(1, kRed);
  ASSERT_TRUE(world->CreateMap(0, 8, 8));
  CUnit* u = Figure(0, 0, 2.0f, 2.0f, 1, 40, 60);
  gs->Clear(0, -1);
  ASSERT_TRUE(u->Draw(-1));
  Box b = BoxOf(kRed);
  EXPECT_EQ(b.left, 12);
  EXPECT_EQ(b.top, 28);
  EXPECT_EQ(b.right, 52);
  EXPECT_EQ(b.bottom, 88);
  // A fraction of a tile moves it along the isometric axes; offsets add pixels.
  u->x = 2.5f;
  u->offsetX = 3;
  u->offsetY = -2;
  gs->Clear(0, -1);
  u->Draw(-1);
  b = BoxOf(kRed);
  EXPECT_EQ(b.left, 12 + 16 + 3);
  EXPECT_EQ(b.top, 28 + 8 - 2);
}

TEST_F(WorldDrawingTest, UnitPictureComesFromTheStateTableDirectionAndFrame) {
  Texture(1, kRed);
  Texture(2, kGreen);
  Texture(3, kBlue);
  ASSERT_TRUE(world->CreateMap(0, 8, 8));
  CUnit* u = Figure(0, 0, 2.0f, 2.0f, 1);
  u->animationTables[1][5 * 8 + 3] = 2;  // walking, direction 5, frame 3
  u->animationTables[3][0] = 3;          // dying and rising share table 3
  struct Case {
    int state, direction;
    float frame;
    uint32_t colour;  // 0 = nothing drawn
  };
  for (Case c : {Case{1, 5, 3.9f, kGreen}, Case{0, 5, 3.0f, kRed}, Case{3, 0, 0.5f, kBlue}, Case{4, 0, 0.0f, kBlue},
                 Case{5, 0, 0.0f, 0}, Case{-1, 0, 0.0f, 0}, Case{1, 8, 0.0f, 0}, Case{1, 7, 8.0f, 0},
                 Case{1, 0, -1.0f, 0}}) {
    u->state = c.state;
    u->direction = c.direction;
    u->animFrame = c.frame;
    gs->Clear(0, -1);
    EXPECT_TRUE(u->Draw(-1));
    EXPECT_EQ(Pixel(32, 78), c.colour) << "state " << c.state << " direction " << c.direction;
  }
}

TEST_F(WorldDrawingTest, ObjectPictureOffsetsAndOddWidths) {
  Texture(1, kRed, 8, 8);
  ASSERT_TRUE(world->CreateMap(0, 8, 8));
  CMapObject* o = Thing(0, 0, 3.0f, 2.0f, 1);
  o->width = 50;
  o->height = 30;
  struct Case {
    float x, y;
    int width, left, top;
  };
  // Tile (3, 2): box at (32, 80), centre line x = 64, bottom corner y = 112.
  for (Case c : {Case{3.0f, 2.0f, 50, 39, 82}, Case{3.0f, 2.0f, 51, 39, 82}, Case{3.5f, 2.0f, 50, 55, 90},
                 Case{3.0f, 2.5f, 50, 23, 90}}) {
    o->x = c.x;
    o->y = c.y;
    o->width = c.width;
    gs->Clear(0, -1);
    EXPECT_TRUE(o->Draw(-1));
    const Box b = BoxOf(kRed);
    EXPECT_EQ(b.left, c.left) << c.x << "," << c.y << " width " << c.width;
    EXPECT_EQ(b.top, c.top) << c.x << "," << c.y;
    EXPECT_EQ(b.right - b.left, c.width);
  }
  o->frame = 8.0f;  // no such frame
  gs->Clear(0, -1);
  o->Draw(-1);
  EXPECT_EQ(BoxOf(kRed).right, -1);
}

TEST_F(WorldDrawingTest, TilesLayersFogAndHiddenTiles) {
  Texture(1, kRed, 64, 36, true);
  Texture(2, kGreen, 64, 36, true);
  Texture(3, kBlue, 64, 36, true);
  ASSERT_TRUE(world->CreateMap(0, 3, 3));
  CMap* m = world->maps[0];
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) world->SetTileTexture(0, x, y, 0, 1);
  world->SetTileTexture(0, 1, 0, 1, 2);  // the upper layer covers the lower
  world->SetTileTexture(0, 2, 1, 0, -1);  // no lower layer at all
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 3; ++x) world->SetTileHidden(0, x, y, x == 2 && y == 2);
  m->fogTexture = 3;
  CRenderSurface* rs = nullptr;
  ASSERT_TRUE(gs->CreateRenderSurface(0));
  rs = gs->renderSurfaces[0];
  ASSERT_TRUE(rs->Create(320, 240));
  rs->SetViewOffset(-100, 0);
  auto centre = [&](int x, int y) { return Pixel(32 * x - 32 * y + 32 + 100, 16 * x + 16 * y + 16, 0); };
  gs->Clear(0, 0);
  ASSERT_TRUE(m->Draw(false, 0));
  EXPECT_EQ(centre(0, 0), kRed);
  EXPECT_EQ(centre(1, 0), kGreen);
  EXPECT_EQ(centre(2, 1), 0u);
  EXPECT_EQ(centre(2, 2), kRed);  // hidden, but drawn without fog
  gs->Clear(0, 0);
  ASSERT_TRUE(m->Draw(true, 0));
  EXPECT_EQ(centre(2, 2), 0u);  // hidden: nothing
  EXPECT_EQ(centre(0, 0), kRed);  // no viewer: no fog
  CUnit* viewer = Unit(0, 0, 0.0f, 0.0f);
  viewer->sightRadius = 1.5f;
  m->viewerUnit = 0;
  gs->Clear(0, 0);
  ASSERT_TRUE(m->Draw(true, 0));
  EXPECT_EQ(centre(0, 0), kRed);
  EXPECT_EQ(centre(1, 1), kRed);   // 1.41 away
  EXPECT_EQ(centre(2, 0), kBlue);  // 2 away: under fog
  EXPECT_EQ(centre(2, 1), kBlue);  // fog even without a picture below
  EXPECT_EQ(centre(2, 2), 0u);
  viewer->sightRadius = 2.0f;  // a tile exactly at the sight's distance is in sight
  gs->Clear(0, 0);
  ASSERT_TRUE(m->Draw(true, 0));
  EXPECT_EQ(centre(2, 0), kRed);
  EXPECT_EQ(centre(0, 2), kRed);
  EXPECT_EQ(centre(1, 2), kBlue);  // 2.24 away
  EXPECT_FALSE(m->Draw(true, 1));    // no render surface in slot 1
  EXPECT_FALSE(m->Draw(true, 512));  // nor above the table
  EXPECT_FALSE(gs->DrawMap(3, false, -1));
  EXPECT_TRUE(gs->DrawMap(0, false, -1));
}

// Which of two overlapping pictures ends on top, after the row and column sorts.
TEST_F(WorldDrawingTest, DepthOrderOfOverlappingPictures) {
  Texture(1, kRed);    // objects
  Texture(2, kGreen);  // units
  struct Case {
    const char* what;
    float objectX, objectY;
    int sizeX, sizeY;
    float unitX, unitY;
    float unitHealth;
    uint32_t onTop;
  };
  const Case cases[] = {
      {"unit above a tall object's top edge stays after it", 5, 5, 1, 3, 5, 4, 100, kGreen},
      {"unit nearer the top than a flat object goes before it", 5, 5, 1, 1, 5, 4, 100, kRed},
      {"same row, same size: listed order", 5, 5, 1, 1, 5, 5, 100, kGreen},
      {"unit left of a wide object", 5, 5, 3, 1, 4, 5, 100, kGreen},
      {"unit left of a narrow object", 5, 5, 1, 1, 4, 5, 100, kRed},
      {"fallen unit under everything", 4, 4, 1, 1, 5, 5, 0, kRed},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(world->CreateMap(0, 10, 10));
    CMap* m = world->maps[0];
    CMapObject* o = Thing(0, 0, c.objectX, c.objectY, 1, c.sizeX, c.sizeY);
    CUnit* u = Figure(0, 0, c.unitX, c.unitY, 2);
    u->health = c.unitHealth;
    // Both pictures 200 x 200 cover the same point whatever their tiles.
    o->width = u->width = 400;
    o->height = u->height = 400;
    gs->Clear(0, -1);
    ASSERT_TRUE(m->Draw(false, -1));
    EXPECT_EQ(Pixel(160, 120), c.onTop) << c.what;
  }
}

TEST_F(WorldDrawingTest, FogHidesInvisibleUnitsAndHiddenAnchors) {
  Texture(1, kRed);
  Texture(2, kGreen);
  ASSERT_TRUE(world->CreateMap(0, 10, 10));
  CMap* m = world->maps[0];
  CUnit* u = Figure(0, 0, 3.0f, 3.0f, 2, 400, 400);
  world->SetTileHidden(0, 3, 3, 0);
  gs->Clear(0, -1);
  m->Draw(true, -1);
  EXPECT_EQ(Pixel(100, 100), 0u);  // not visible
  u->visible = 1;
  m->Draw(true, -1);
  EXPECT_EQ(Pixel(100, 100), kGreen);
  world->SetTileHidden(0, 3, 3, 1);
  gs->Clear(0, -1);
  m->Draw(true, -1);
  EXPECT_EQ(Pixel(100, 100), 0u);  // on a hidden tile
  m->Draw(false, -1);
  EXPECT_EQ(Pixel(100, 100), kGreen);
  // A 3 x 3 object whose footprint shows a revealed tile reveals its hidden anchor.
  CMapObject* o = Thing(0, 0, 6.0f, 6.0f, 1, 3, 3);
  (void)o;
  world->SetTileHidden(0, 5, 5, 0);
  unsigned char hidden = 1;
  m->Draw(true, -1);
  world->GetTileHidden(0, 4, 4, &hidden);
  EXPECT_EQ(hidden, 0);
  // A 2 x 2 one looks only at its anchor itself, which is hidden: nothing changes.
  Thing(0, 1, 8.0f, 8.0f, 1, 2, 2);
  m->Draw(true, -1);
  world->GetTileHidden(0, 7, 7, &hidden);
  EXPECT_EQ(hidden, 1);
}

// Anchors are revealed in draw-list order, each object looking at the tiles as the ones
// drawn before it left them; footprints large and small, partly outside the map, on
// maps with few revealed tiles, against the footprint scanned tile by tile.
TEST_F(WorldDrawingTest, AnchorsRevealedInOrderWhateverTheFootprint) {
  std::mt19937 rng(1572);
  int revealedByDrawing = 0;
  for (int round = 0; round < 12; ++round) {
    const int w = 70 + int(rng() % 60), h = 70 + int(rng() % 60);
    ASSERT_TRUE(world->CreateMap(0, w, h));
    CMap* m = world->maps[0];
    for (int i = 0; i < 6 + round; ++i) world->SetTileHidden(0, int(rng() % w), int(rng() % h), 0);
    for (int i = 0; i < 200; ++i) {
      const int sx = rng() % 3 == 0 ? 1 + int(rng() % 130) : 1 + int(rng() % 4);
      const int sy = rng() % 3 == 0 ? 1 + int(rng() % 130) : 1 + int(rng() % 4);
      Object(0, i, float(int(rng() % (w + 20)) - 10) + 0.5f, float(int(rng() % (h + 20)) - 10), sx, sy);
    }
    std::vector<unsigned char> expected(size_t(w) * h);
    for (size_t i = 0; i < expected.size(); ++i) expected[i] = m->tiles[i].hidden;
    auto hidden = [&](long long x, long long y) {
      return x >= 0 && y >= 0 && x < w && y < h && expected[size_t(y) * w + size_t(x)] != 0;
    };
    static internal::DrawEntry list[internal::kDrawListEntries];
    const int n = internal::BuildDrawList(*m, list);
    internal::SortDrawList(list, n);
    for (int k = 0; k < 3; ++k) {  // the second and third draws start from what the first revealed
      for (int i = 0; i < n; ++i) {
        const internal::DrawEntry& e = list[i];
        if (!hidden(int(e.x - float(e.sizeX) + 1.0f), int(e.y - float(e.sizeY) + 1.0f))) continue;
        const long long ax = (long long)int(e.x) - e.sizeX + 1, ay = (long long)int(e.y) - e.sizeY + 1;
        bool any = false;
        for (long long tx = ax; tx <= (long long)int(e.x) - 1; ++tx)
          for (long long ty = ay; ty <= (long long)int(e.y) - 1; ++ty) any = any || !hidden(tx, ty);
        if (any && ax >= 0 && ay >= 0 && ax < w && ay < h) expected[size_t(ay) * w + size_t(ax)] = 0;
      }
      m->Draw(true, -1);
      for (size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(m->tiles[i].hidden, expected[i]) << "round " << round << " draw " << k << " tile " << i % w << ","
                                                   << i / w;
        revealedByDrawing += k == 0 && expected[i] == 0;
      }
    }
  }
  EXPECT_GT(revealedByDrawing, 12 * 6);
}

// An anchor revealed in one draw pass counts for the footprints drawn after it: the
// first object's footprint holds the one revealed tile (100, 100) and reveals its anchor
// (11, 11); the second one's holds only that anchor and reveals its own (11, 1).
TEST_F(WorldDrawingTest, AnAnchorRevealedEarlierInThePassRevealsTheNext) {
  ASSERT_TRUE(world->CreateMap(0, 200, 200));
  world->SetTileHidden(0, 100, 100, 0);
  Object(0, 0, 110.5f, 110.0f, 100, 100);  // footprint 11..110 x 11..110
  Object(0, 1, 45.9f, 199.0f, 35, 199);    // footprint 11..45 x 1..199, listed after the first
  world->maps[0]->Draw(true, -1);
  unsigned char first = 1, second = 1, beside = 0;
  world->GetTileHidden(0, 11, 11, &first);
  world->GetTileHidden(0, 11, 1, &second);
  world->GetTileHidden(0, 12, 1, &beside);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(beside, 1);
}

TEST_F(WorldDrawingTest, NegativePositionsAreNotDrawn) {
  Texture(1, kRed);
  ASSERT_TRUE(world->CreateMap(0, 10, 10));
  CMap* m = world->maps[0];
  CMapObject* o = Thing(0, 0, -0.5f, 3.0f, 1);
  o->width = o->height = 400;
  gs->Clear(0, -1);
  m->Draw(false, -1);
  EXPECT_EQ(BoxOf(kRed).right, -1);
  o->x = 0.0f;
  m->Draw(false, -1);
  EXPECT_NE(BoxOf(kRed).right, -1);
}

TEST_F(WorldDrawingTest, DrawingAMapAgainAllocatesNothing) {
  Texture(1, kRed, 64, 36, true);
  ASSERT_TRUE(world->CreateMap(0, 8, 8));
  CMap* m = world->maps[0];
  for (int i = 0; i < 20; ++i) {
    Figure(0, i, float(i % 8), float(i / 8), 1);
    Thing(0, i, float(i % 5), float(i % 7), 1, 1 + i % 3, 1 + i % 2);
  }
  m->Draw(true, -1);
  const long long before = AllocationsOnThisThread();
  for (int i = 0; i < 5; ++i) m->Draw(i % 2 == 0, -1);
  if (!AllocationsCountLibraries()) {
    EXPECT_EQ(AllocationsOnThisThread(), before);
  }
}

}  // namespace
}  // namespace vorn_test
