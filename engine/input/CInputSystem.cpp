// The input system: the keyboard and mouse devices (inputqueue/InputDevice.h), read once
// a frame into key, button, wheel and movement events, with the engine's own key repeat
// and double click, the cursor in screen and render-surface coordinates, and the text a
// key gives (US layout). It depends on the graphic system's render surfaces and the
// platform's clock. Repeat and click state are kept once for the whole library.
#include "CInputSystem.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "../common/Numbers.h"
#include "../core/internal/RootAccess.h"
#include "../graphics/CGraphicSystem.h"
#include "../graphics/CRenderSurface.h"
#include "../inputqueue/InputDevice.h"
#include "../inputqueue/KeyCodes.h"
#include "../platform/Clock.h"
#include "internal/InputAccess.h"
#include "internal/KeyText.h"

namespace Vorn2DEngine {
namespace {

using platform::InputDevice;
using platform::InputDeviceKind;
using platform::InputRecord;

constexpr int32_t kRepeatDelay = 500;     // ms from a press to its first repeat
constexpr int32_t kRepeatInterval = 100;  // ms between further repeats
constexpr int32_t kDoubleClickTime = 500; // ms within which a second press doubles

// Key repeat and double click, once for the whole library; not reset by Init or Deinit.
struct RepeatState {
  uint32_t key = 0;        // 0 = none
  uint32_t pressTime = 0;  // timestamp of that key's press
  uint32_t count = 0;      // repeats raised since that press
};
struct ClickState {
  bool pending = false;  // a first click waits for its second
  uint32_t time = 0;     // tick of that press
  int x = 0, y = 0;      // cursor at that press
};
RepeatState g_repeat;
ClickState g_click;

// The records of an update whose read depth is beyond what the stack holds: kept from
// update to update and grown only when a game asks for a deeper read, so that a deep
// queue costs no allocation each frame. The frame-loop thread alone updates.
struct DeepReads {
  std::unique_ptr<InputRecord[]> records;
  int capacity = 0;
};
DeepReads g_deepReads;

// Room for `capacity` records; null when it cannot be had.
InputRecord* DeepReadBuffer(int capacity) {
  if (capacity > g_deepReads.capacity) {
    g_deepReads.records.reset(new (std::nothrow) InputRecord[capacity]);
    g_deepReads.capacity = g_deepReads.records ? capacity : 0;
  }
  return g_deepReads.records.get();
}

// Milliseconds from `earlier` to `later` on the wrapping 32-bit tick.
int32_t TicksBetween(uint32_t earlier, uint32_t later) {
  return static_cast<int32_t>(later - earlier);
}

using internal::SaturateToInt;

// The render surface in `slot`, or null when the slot is not valid.
CRenderSurface* RenderSurface(int slot) {
  CRoot* root = GetRoot();
  CGraphicSystem* graphics = root ? root->graphicSystem : nullptr;
  if (!graphics || !graphics->IsRenderSurfaceValid(slot)) return nullptr;
  return graphics->renderSurfaces[slot];
}

// Reads up to `capacity` records; a missing device cannot be read.
bool ReadRecords(InputDevice* device, InputRecord* records, int capacity, int* count) {
  *count = capacity;
  return device && device->Read(records, count);
}

void HandleKeyRecord(const InputRecord& r) {
  const uint32_t key = r.offset;
  if (r.data & platform::kPressed) {
    RaiseEvent(KeyDown, static_cast<int>(key), 0);
    if (g_repeat.key == 0 || TicksBetween(g_repeat.pressTime, r.timestamp) > 0) {
      g_repeat = {key, r.timestamp, 0};
    }
  } else {
    RaiseEvent(KeyUp, static_cast<int>(key), 0);
    if (key == g_repeat.key) g_repeat = {};
  }
}

// One repeat of the held key when it is due: 500 ms after its press, then every 100 ms.
void RepeatKey() {
  if (g_repeat.key == 0) return;
  const int64_t due = kRepeatDelay + static_cast<int64_t>(kRepeatInterval) * g_repeat.count;
  if (TicksBetween(g_repeat.pressTime, platform::Clock::Ticks()) <= due) return;
  RaiseEvent(KeyDown, static_cast<int>(g_repeat.key), 0);
  ++g_repeat.count;
}

void PressFirstButton() {
  RaiseEvent(MouseDown, 0, 0);
  int x, y;
  platform::GetCursorPosition(&x, &y);
  const uint32_t now = platform::Clock::Ticks();
  if (g_click.pending && TicksBetween(g_click.time, now) < kDoubleClickTime && x == g_click.x &&
      y == g_click.y) {
    RaiseEvent(MouseDoubleClick, 0, 0);
    g_click = {};
  } else {
    g_click = {true, now, x, y};
  }
}

void HandleMouseRecord(const InputRecord& r) {
  const bool pressed = (r.data & platform::kPressed) != 0;
  switch (r.offset) {
    case platform::kMouseAxisX: RaiseEvent(MouseMoveX, static_cast<int32_t>(r.data), 0); return;
    case platform::kMouseAxisY: RaiseEvent(MouseMoveY, static_cast<int32_t>(r.data), 0); return;
    case platform::kMouseWheel: RaiseEvent(MouseWheel, static_cast<int32_t>(r.data), 0); return;
    case platform::kMouseButton0:
      if (pressed) {
        PressFirstButton();
      } else {
        RaiseEvent(MouseUp, 0, 0);
      }
      return;
    default:
      if (r.offset > platform::kMouseButton0 && r.offset < platform::kMouseButton0 + platform::kMouseButtons) {
        RaiseEvent(pressed ? MouseDown : MouseUp, static_cast<int>(r.offset - platform::kMouseButton0), 0);
      }
      return;
  }
}

}  // namespace

namespace internal {
void ResetInputState() {
  g_repeat = {};
  g_click = {};
}
}  // namespace internal

CInputSystem::CInputSystem()
    : directInput(nullptr), mouse(nullptr), keyboard(nullptr), cursorX(0), cursorY(0), bufferSize(16) {}

// Deinit releases the devices; whatever is still held here is only freed.
CInputSystem::~CInputSystem() { DropDevices(); }

void CInputSystem::DropDevices() {
  delete mouse;
  delete keyboard;
  delete directInput;
  mouse = nullptr;
  keyboard = nullptr;
  directInput = nullptr;
}

bool CInputSystem::Deinit() {
  if (mouse && !mouse->Release()) LogLine("Failed to release DirectInput device");
  delete mouse;
  mouse = nullptr;
  if (keyboard && !keyboard->Release()) LogLine("Failed to release DirectInput device");
  delete keyboard;
  keyboard = nullptr;
  if (directInput && !directInput->Release()) LogLine("Failed to release DirectInput object");
  delete directInput;
  directInput = nullptr;
  LogLine("DirectInput deinitialized");
  return true;
}

bool CInputSystem::Init() {
  // A second Init starts afresh rather than leaving the first devices collecting.
  DropDevices();
  directInput = platform::InputContext::Create();
  if (!directInput) {
    LogLine("Failed to create DirectInput object");
    return false;
  }
  mouse = directInput->CreateDevice(InputDeviceKind::Mouse);
  if (!mouse) {
    LogLine("Failed to create DirectInput device");
    return false;
  }
  keyboard = directInput->CreateDevice(InputDeviceKind::Keyboard);
  if (!keyboard) {
    LogLine("Failed to create DirectInput device");
    return false;
  }
  if (!mouse->SetFormat() || !keyboard->SetFormat()) {
    LogLine("Failed to set DirectInput data format");
    return false;
  }
  // As with acquiring, a failure here shows only later: the device cannot be read.
  mouse->SetBufferSize(bufferSize);
  keyboard->SetBufferSize(bufferSize);
  mouse->Acquire();
  keyboard->Acquire();
  LogLine("DirectInput initialized");
  return true;
}

// Without a device (Init failed, or after Deinit) nothing is read and the update fails,
// which ends the frame loop.
bool CInputSystem::Update() {
  platform::GetCursorPosition(&cursorX, &cursorY);

  // The records of one update live on the stack; only a queue depth a game raised far
  // beyond the usual 16 takes them from the buffer kept for deep reads.
  const int capacity = bufferSize > 0 ? bufferSize : 0;
  InputRecord local[64];
  InputRecord* records = local;
  if (capacity > 64) {
    records = DeepReadBuffer(capacity);
    if (!records) return false;
  }

  int count = 0;
  if (!ReadRecords(keyboard, records, capacity, &count)) return false;
  for (int i = 0; i < count; ++i) HandleKeyRecord(records[i]);

  RepeatKey();

  if (!ReadRecords(mouse, records, capacity, &count)) return false;
  for (int i = 0; i < count; ++i) HandleMouseRecord(records[i]);
  return true;
}

bool CInputSystem::GetCursorPosition(int* x, int* y, int surface) {
  if (surface < 0) {
    *x = cursorX;
    *y = cursorY;
    return true;
  }
  const CRenderSurface* s = RenderSurface(surface);
  if (!s) return false;
  *x = static_cast<int>(static_cast<int64_t>(cursorX) + SaturateToInt(s->viewX) - SaturateToInt(s->screenX));
  *y = static_cast<int>(static_cast<int64_t>(cursorY) + SaturateToInt(s->viewY) - SaturateToInt(s->screenY));
  return true;
}

bool CInputSystem::IsCursorOverSurface(bool* inside, int surface) {
  const CRenderSurface* s = RenderSurface(surface);
  if (!s) return false;
  const int64_t left = SaturateToInt(s->screenX), top = SaturateToInt(s->screenY);
  const int64_t right = left + SaturateToInt(s->width), bottom = top + SaturateToInt(s->height);
  *inside = left <= cursorX && cursorX <= right && top <= cursorY && cursorY <= bottom;
  return true;
}

bool CInputSystem::KeyToChar(unsigned int key, char* text) {
  uint8_t state[256] = {};
  if (!keyboard || !keyboard->ReadState(state)) return false;
  const bool shifted = state[keys::LeftShift] != 0 || state[keys::RightShift] != 0;
  std::strcpy(text, KeyText(key, shifted));
  return true;
}

}  // namespace Vorn2DEngine
