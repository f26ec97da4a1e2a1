#pragma once
// Fault injection for the platform layer: every platform step whose failure the engine
// reports can be made to fail from a test by naming it here. Nothing is armed in a
// game, so each check is one lookup in an empty set.

namespace Vorn2DEngine::platform {

// True when the named step is armed to fail. Each armed step fails every time until
// it is disarmed, or only the next `count` times when armed with a count.
bool ShouldFail(const char* step);

void ArmFault(const char* step, int count = -1);
void DisarmFault(const char* step);
void DisarmAllFaults();

}  // namespace Vorn2DEngine::platform
