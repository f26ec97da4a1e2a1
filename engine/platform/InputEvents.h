#pragma once
// The platform's keyboard and mouse events for the input devices: the backend turns
// them into records through InputDevice::Feed / FeedWheel and keeps the cursor position.
// The devices and their queues are the engine's own (engine/inputqueue). Implemented by
// the platform backend.
namespace Vorn2DEngine::platform {

class InputDevice;

namespace input_events {

// Starts and stops handing the events of the device's kind to the device.
void Listen(InputDevice* device);
void StopListening(InputDevice* device);

// Starts following the cursor (once is enough; further calls do nothing).
void TrackCursor();
// The cursor where the last mouse event left it (before any: where the platform says it
// is), in the game's coordinates.
void CursorPosition(int* x, int* y);

}  // namespace input_events
}  // namespace Vorn2DEngine::platform
