// Input without a keyboard or a mouse: no events ever arrive, so the devices hold only
// what a test (or a game through the engine's events) feeds them; the cursor stays at
// the screen's top-left corner unless a test sets it.
#include "../InputEvents.h"

namespace Vorn2DEngine::platform::input_events {

void Listen(InputDevice*) {}
void StopListening(InputDevice*) {}
void TrackCursor() {}

void CursorPosition(int* x, int* y) { *x = *y = 0; }

}  // namespace Vorn2DEngine::platform::input_events
