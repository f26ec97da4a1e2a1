#pragma once
// The event types a window reacts to. Every other type passes every window by without
// touching it, so the manager hands those to no window at all.
#include "../../core/Types.h"

namespace Vorn2DEngine {
namespace internal {

constexpr bool WindowsReactTo(int type) {
  return type == KeyDown || type == MouseDown || type == MouseUp || type == MouseMoveX || type == MouseMoveY;
}

}  // namespace internal
}  // namespace Vorn2DEngine
