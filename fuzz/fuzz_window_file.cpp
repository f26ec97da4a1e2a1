// The window-file loader on any bytes: every window it makes sits in the table with a
// terminated text, saving what was loaded and loading it again gives the same windows,
// and the loaded windows take events and drawing without a crash.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "gui/CGUIManager.h"
#include "gui/CGUIWindow.h"

using namespace Vorn2DEngine;
using vorn_fuzz::Check;

namespace {

bool SameWindow(const CGUIWindow& a, const CGUIWindow& b) {
  return a.index == b.index && a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height &&
         std::strcmp(a.text, b.text) == 0 && a.kind == b.kind && a.visible == b.visible &&
         a.mouseOver == b.mouseOver && a.pressed == b.pressed && a.focused == b.focused &&
         a.digitsOnly == b.digitsOnly && a.normalTexture == b.normalTexture &&
         a.pressedTexture == b.pressedTexture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!vorn_fuzz::WriteInput("fuzz.win", data, size)) return 0;

  CGUIManager loaded;
  Check(loaded.LoadWindows("fuzz.win"));
  for (const CGUIWindow* w : loaded.windows) {
    if (w) Check(std::memchr(w->text, '\0', sizeof w->text) != nullptr);
  }

  Check(loaded.SaveWindows("again.win"));
  CGUIManager again;
  Check(again.LoadWindows("again.win"));
  for (int slot = 0; slot < CGUIManager::kWindowSlots; ++slot) {
    Check((loaded.windows[slot] == nullptr) == (again.windows[slot] == nullptr));
    if (loaded.windows[slot]) Check(SameWindow(*loaded.windows[slot], *again.windows[slot]));
  }

  // Without an engine around them: no cursor, no text, no drawing, no events raised.
  const int events[][2] = {{6, 3}, {3, 0}, {1, 14}, {1, 30}, {5, 0}, {3, 1}};
  for (const auto& e : events) loaded.HandleEvent(e[0], e[1], 0);
  Check(loaded.DrawAll());

  loaded.DeleteAllWindows();
  again.DeleteAllWindows();
  return 0;
}
