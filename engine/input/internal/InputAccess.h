#pragma once
// Library-internal access to the input system's library-wide state (tests only).

namespace Vorn2DEngine::internal {

// Forgets the key repeat and the last click, as at library load.
void ResetInputState();

}  // namespace Vorn2DEngine::internal
