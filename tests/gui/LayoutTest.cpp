// The public members a game reads sit where the x86-64 ABI puts the documented
// declarations: the vtable pointer first, then the fields in order.
#include <cstddef>

#include "GuiFixture.h"

namespace vorn_test {
namespace {

template <typename T, typename M>
std::ptrdiff_t OffsetOf(const T& object, const M& member) {
  return reinterpret_cast<const char*>(&member) - reinterpret_cast<const char*>(&object);
}

TEST(GuiLayout, WindowFieldsAndTheTableAreAtTheirDocumentedOffsets) {
  CGUIWindow w;
  struct Field {
    const char* name;
    std::ptrdiff_t at, expected;
  } const fields[] = {
      {"index", OffsetOf(w, w.index), 8},          {"x", OffsetOf(w, w.x), 12},
      {"y", OffsetOf(w, w.y), 16},                 {"width", OffsetOf(w, w.width), 20},
      {"height", OffsetOf(w, w.height), 24},       {"text", OffsetOf(w, w.text), 28},
      {"kind", OffsetOf(w, w.kind), 288},          {"visible", OffsetOf(w, w.visible), 292},
      {"mouseOver", OffsetOf(w, w.mouseOver), 293}, {"pressed", OffsetOf(w, w.pressed), 294},
      {"focused", OffsetOf(w, w.focused), 295},    {"digitsOnly", OffsetOf(w, w.digitsOnly), 296},
      {"normalTexture", OffsetOf(w, w.normalTexture), 300},
      {"pressedTexture", OffsetOf(w, w.pressedTexture), 304},
  };
  for (const Field& f : fields) EXPECT_EQ(f.at, f.expected) << f.name;
  EXPECT_EQ(sizeof(CGUIWindow), 312u);

  CGUIManager m;
  EXPECT_EQ(OffsetOf(m, m.windows), 8);
  EXPECT_EQ(sizeof(m.windows), 512 * sizeof(void*));
}

}  // namespace
}  // namespace vorn_test
