// Random draws on the renderer's surfaces, each made once on the plain loops and once on
// a wider path: the two targets must hold the same pixels after every draw. Keyed copies
// (same size and stretched, clipped, partly outside), fills and coverage blends, in both
// display formats.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GraphicsTest.h"
#include "render/Canvas.h"
#include "render/PixelOps.h"
#include "support/SimdPathName.h"

using namespace Vorn2DEngine;
using platform::Rect;
using platform::Surface;
using platform::pixels::Path;
using platform::pixels::UsePath;

namespace {

struct Case {
  Path path;
  int bitsPerPixel;
};

class RendererPaths : public vorn_test::GraphicsTest, public ::testing::WithParamInterface<Case> {
 protected:
  // UsePath hands back the path in effect, so a different answer means the processor cannot run
  // this case. The skip leaves before Start, and gtest still calls TearDown after it.
  void SetUp() override {
    if (UsePath(GetParam().path) != GetParam().path) GTEST_SKIP() << "this processor has no such path";
    Start(GetParam().bitsPerPixel);
    ASSERT_NE(gs->directDraw, nullptr);
  }
  void TearDown() override {
    // The chosen path lives outside the fixture and would carry over into the next test, so it is
    // set again here.
    UsePath(Path::Avx512);
    GraphicsTest::TearDown();
  }

  // gtest's ASSERT macros need a void function, so a failed creation is only recorded here and the
  // null goes back to the caller.
  std::unique_ptr<Surface> Make(int w, int h) {
    std::unique_ptr<Surface> s(gs->directDraw->CreateSurface(w, h, 0x00FF00FF));
    EXPECT_NE(s, nullptr);
    return s;
  }
  // Pixels of every kind: the key alone, in runs, and scattered among random colours.
  void Paint(Surface& s, std::mt19937& rng) {
    const uint32_t key = s.ColourKey();
    for (int y = 0; y < s.Height(); ++y)
      for (int x = 0; x < s.Width();) {
        const int run = 1 + static_cast<int>(rng() % 12);
        const bool keyed = rng() % 3 == 0;
        const uint32_t colour = static_cast<uint32_t>(rng());
        // Moves x along with i, which is why the loop over x has no step of its own; a run is cut
        // at the right edge.
        for (int i = 0; i < run && x < s.Width(); ++i, ++x) {
          const uint32_t p = keyed ? key : (rng() % 4 == 0 ? colour : static_cast<uint32_t>(rng()));
          const Rect r{x, y, x + 1, y + 1};
          // In a run that is not keyed, a colour that happens to equal the key gets its lowest bit
          // flipped.
          ASSERT_TRUE(s.Fill(&r, p == key && !keyed ? p ^ 1 : p));
        }
      }
  }
  // The ASSERT leaves only this function at the first differing pixel; the caller goes on with its
  // next step.
  static void ExpectSame(const Surface& a, const Surface& b, const std::string& what) {
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x)
        ASSERT_EQ(a.PixelAt(x, y), b.PixelAt(x, y)) << what << " at " << x << "," << y;
  }
};

Rect RandomRect(std::mt19937& rng, int w, int h, int beyond) {
  // Gives -beyond to size + beyond, both included: for 150 and 40, rng() % 231 - 40 is -40 to 190.
  // Equal edges are kept, so empty rectangles occur too.
  auto at = [&](int size) { return static_cast<int>(rng() % (size + 2 * beyond + 1)) - beyond; };
  int l = at(w), r = at(w), t = at(h), b = at(h);
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return Rect{l, t, r, b};
}

std::vector<uint8_t> RandomCoverage(std::mt19937& rng, int n) {
  std::vector<uint8_t> m(static_cast<size_t>(n));
  for (uint8_t& a : m) {
    const unsigned kind = rng() % 4;
    // With the next line, about two bytes in five end as 0 and one in five as 255.
    a = kind == 0 ? 0 : kind == 1 ? 255 : static_cast<uint8_t>(rng());
    if (rng() % 5 == 0) a = 0;  // blocks of no coverage, as between glyphs
  }
  return m;
}

}  // namespace

TEST_P(RendererPaths, RandomDrawsGiveThePlainLoopsPixels) {
  // The seed depends on the format alone, so a step number names the same draw on each path.
  std::mt19937 rng(2024 + GetParam().bitsPerPixel);
  // Neither target is cleared between steps, so later draws land on the results of earlier ones.
  auto plain = Make(150, 100), wide = Make(150, 100);
  std::vector<std::unique_ptr<Surface>> sources;
  // In pixels, 33 leaves one over after groups of 4, 8, 16 or 32, and 64 leaves none. Heights come
  // out as 1, 3, 12, 22 and 51.
  for (int w : {1, 7, 33, 64, 150}) {
    sources.push_back(Make(w, 1 + w / 3));
    Paint(*sources.back(), rng);
  }
  std::unique_ptr<platform::Clipper> clipper(gs->directDraw->CreateClipper());
  for (int step = 0; step < 400; ++step) {
    // Kinds 3 to 7 all stretch, five draws in eight. Every random value is taken before the loop
    // over targets, so both get identical arguments.
    const unsigned kind = rng() % 8;
    Surface& source = *sources[rng() % sources.size()];
    const Rect from = RandomRect(rng, source.Width(), source.Height(), 0);
    const Rect to = RandomRect(rng, 150, 100, 40);
    const uint32_t value = static_cast<uint32_t>(rng());
    const Rect clip = RandomRect(rng, 150, 100, 0);
    const bool clipped = rng() % 4 == 0;
    const std::vector<uint8_t> coverage = RandomCoverage(rng, 90 * 30);
    // x runs from -40 to 159 and y from -30 to 109, so the mask can hang over an edge or miss the
    // target.
    const int x = static_cast<int>(rng() % 200) - 40, y = static_cast<int>(rng() % 140) - 30;
    for (Surface* target : {plain.get(), wide.get()}) {
      UsePath(target == plain.get() ? Path::Plain : GetParam().path);
      ASSERT_TRUE(clipper->SetClipList(clip));
      ASSERT_TRUE(target->SetClipper(clipped ? clipper.get() : nullptr));
      if (kind == 0) {
        ASSERT_TRUE(target->Fill(&to, value));
      } else if (kind == 1) {
        platform::Canvas* canvas = target->GetDC();
        ASSERT_NE(canvas, nullptr);
        canvas->BlendMask(coverage.data(), 90, 90, 30, x, y, value & 0xFFFFFF, clip);
        target->ReleaseDC(canvas);
      } else if (kind == 2) {  // at the source's own size
        // Takes only the corner from the random target: a source 15 wide at left -12 covers -12 to
        // 3.
        const Rect same{to.left, to.top, to.left + from.right - from.left, to.top + from.bottom - from.top};
        ASSERT_TRUE(target->Blit(&same, &source, &from));
      } else {
        ASSERT_TRUE(target->Blit(&to, &source, &from));
      }
    }
    ExpectSame(*plain, *wide, "step " + std::to_string(step) + " kind " + std::to_string(kind));
  }
}

namespace {
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  return vorn_test::TestNameOf(info.param.path) + "_" + std::to_string(info.param.bitsPerPixel) + "bit";
}
}  // namespace

// Plain is not listed because each case already draws with it as the reference.
INSTANTIATE_TEST_SUITE_P(EveryPath, RendererPaths,
                         ::testing::Values(Case{Path::Sse2, 32}, Case{Path::Avx2, 32}, Case{Path::Avx512, 32},
                                           Case{Path::Sse2, 16}, Case{Path::Avx2, 16}, Case{Path::Avx512, 16}),
                         CaseName);
