// Keyboard and mouse devices on SDL's events, as the window pump takes them.
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "../Clock.h"
#include "../Faults.h"
#include "../InputDevice.h"
#include "../Window.h"
#include "SdlKeyTable.h"
#include "SdlMessages.h"

namespace Vorn2DEngine::platform {
namespace {

// A window pixel in the game's coordinates.
void ToGame(int wx, int wy, int* gx, int* gy) {
  if (Window* w = Window::Current()) {
    w->WindowToGame(wx, wy, gx, gy);
  } else {
    *gx = wx;
    *gy = wy;
  }
}

// The cursor as the last mouse event taken by the pump left it, in window pixels.
struct CursorTracker {
  bool listening = false;
  bool known = false;
  int x = 0, y = 0;
  bool test = false;
  int testX = 0, testY = 0;
};
CursorTracker g_cursor;

void TrackCursor(const SDL_Event& e, void*) {
  switch (e.type) {
    case SDL_MOUSEMOTION:
      g_cursor.x = e.motion.x, g_cursor.y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      g_cursor.x = e.button.x, g_cursor.y = e.button.y;
      break;
    default:
      return;
  }
  g_cursor.known = true;
}

void StartCursorTracking() {
  if (g_cursor.listening) return;
  sdl::AddMessageListener(TrackCursor, nullptr);
  g_cursor.listening = true;
}

uint32_t EventTimestamp(const SDL_Event& e) {
  // Under the test clock the records carry the test's time, as Feed does.
  return Clock::IsTestClock() ? Clock::Ticks() : e.common.timestamp;
}

// SDL's button numbers (1 left, 2 middle, 3 right, 4 and 5 the side buttons, then the
// further ones) to the engine's (0 left, 1 right, 2 middle, 3 to 7); -1 for none.
int EngineButton(Uint8 sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return sdlButton >= SDL_BUTTON_X1 && sdlButton <= 8 ? sdlButton - 1 : -1;
  }
}

}  // namespace

struct SdlDeviceEvents {
  static void Keyboard(InputDevice& d, const SDL_Event& e) {
    if (e.type != SDL_KEYDOWN && e.type != SDL_KEYUP) return;
    if (e.key.repeat) return;  // the engine repeats keys itself
    const unsigned key = sdl::KeyCodeFromScancode(e.key.keysym.scancode);
    if (key == 0) return;
    d.Feed(key, e.type == SDL_KEYDOWN ? kPressed : 0, EventTimestamp(e));
  }

  static void Mouse(InputDevice& d, const SDL_Event& e) {
    const uint32_t t = EventTimestamp(e);
    switch (e.type) {
      case SDL_MOUSEMOTION: {
        // Movement in the game's pixels, so that it keeps step with the cursor position.
        int x0, y0, x1, y1;
        ToGame(e.motion.x - e.motion.xrel, e.motion.y - e.motion.yrel, &x0, &y0);
        ToGame(e.motion.x, e.motion.y, &x1, &y1);
        if (x1 != x0) d.Feed(kMouseAxisX, static_cast<uint32_t>(x1 - x0), t);
        if (y1 != y0) d.Feed(kMouseAxisY, static_cast<uint32_t>(y1 - y0), t);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int n = EngineButton(e.button.button);
        if (n >= 0) d.Feed(kMouseButton0 + n, e.type == SDL_MOUSEBUTTONDOWN ? kPressed : 0, t);
        break;
      }
      case SDL_MOUSEWHEEL: {
        // kWheelNotch per notch, positive away from the user; fine-grained wheels add up.
        float notches = e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y);
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const float amount = d.wheelRemainder_ + notches * kWheelNotch;
        const int whole = static_cast<int>(std::clamp(amount, -1e9f, 1e9f));
        d.wheelRemainder_ = amount - static_cast<float>(whole);
        if (whole != 0) d.Feed(kMouseWheel, static_cast<uint32_t>(whole), t);
        break;
      }
      default:
        break;
    }
  }

  static void OnEvent(const SDL_Event& e, void* context) {
    InputDevice& d = *static_cast<InputDevice*>(context);
    if (d.Kind() == InputDeviceKind::Keyboard) {
      Keyboard(d, e);
    } else {
      Mouse(d, e);
    }
  }
};

InputDevice::InputDevice(InputDeviceKind kind) : kind_(kind) {}

InputDevice::~InputDevice() {
  if (listening_) sdl::RemoveMessageListener(SdlDeviceEvents::OnEvent, this);
}

const char* InputDevice::Step(const char* keyboardStep, const char* mouseStep) const {
  return kind_ == InputDeviceKind::Keyboard ? keyboardStep : mouseStep;
}

uint32_t InputDevice::CurrentTimestamp() { return Clock::Ticks(); }

bool InputDevice::SetFormat() {
  if (ShouldFail(Step("Input.SetFormat.Keyboard", "Input.SetFormat.Mouse"))) return false;
  formatSet_ = true;
  return true;
}

bool InputDevice::SetBufferSize(int records) {
  if (ShouldFail(Step("Input.SetBufferSize.Keyboard", "Input.SetBufferSize.Mouse"))) return false;
  if (records < 0) return false;
  bufferSize_ = records;
  return true;
}

bool InputDevice::Acquire() {
  if (ShouldFail(Step("Input.Acquire.Keyboard", "Input.Acquire.Mouse"))) return false;
  if (!formatSet_) return false;
  acquired_ = true;
  return true;
}

bool InputDevice::Read(InputRecord* records, int* count) {
  const int wanted = *count;
  *count = 0;
  if (ShouldFail(Step("Input.Read.Keyboard", "Input.Read.Mouse"))) return false;
  if (!acquired_ || bufferSize_ <= 0) return false;
  const int n = std::min({wanted, bufferSize_, static_cast<int>(pending_.size())});
  for (int i = 0; i < n; ++i) {
    records[i] = pending_.front();
    pending_.pop_front();
  }
  *count = n;
  return true;
}

bool InputDevice::ReadState(uint8_t state[256]) {
  if (ShouldFail("Input.ReadState")) return false;
  if (kind_ != InputDeviceKind::Keyboard || !acquired_) return false;
  std::memcpy(state, state_, sizeof(state_));
  return true;
}

bool InputDevice::Release() {
  acquired_ = false;
  if (listening_) {
    sdl::RemoveMessageListener(SdlDeviceEvents::OnEvent, this);
    listening_ = false;
  }
  return !ShouldFail(Step("Input.Release.Keyboard", "Input.Release.Mouse"));
}

void InputDevice::Feed(uint32_t offset, uint32_t data, uint32_t timestamp) {
  if (kind_ == InputDeviceKind::Keyboard && offset < 256) {
    state_[offset] = (data & kPressed) ? kPressed : 0;
  }
  if (acquired_) Append(offset, data, timestamp);
}

void RecordQueue::push_back(const InputRecord& record) {
  if (count_ == slots_.size()) {
    std::vector<InputRecord> larger(slots_.empty() ? 32 : 2 * slots_.size());
    for (size_t i = 0; i < count_; ++i) larger[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(larger);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = record;
  ++count_;
}

void InputDevice::Append(uint32_t offset, uint32_t data, uint32_t timestamp) {
  // Once more records wait than the next read takes, movement joins the movement
  // records at the end of the queue instead of lengthening it, so that a fast mouse
  // cannot make the queue (and the game's reaction) fall ever further behind. Presses
  // and releases always get records of their own.
  const bool axis = kind_ == InputDeviceKind::Mouse && offset <= kMouseWheel;
  if (axis && bufferSize_ > 0 && static_cast<int>(pending_.size()) >= bufferSize_) {
    for (size_t i = 0; i < pending_.size() && pending_.fromBack(i).offset <= kMouseWheel; ++i) {
      InputRecord* it = &pending_.fromBack(i);
      if (it->offset == offset) {
        // Summed in 64 bits and kept inside the 32-bit range the movement is read in.
        const int64_t sum = static_cast<int64_t>(static_cast<int32_t>(it->data)) + static_cast<int32_t>(data);
        it->data = static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
        return;
      }
    }
  }
  pending_.push_back({offset, data, timestamp});
}

InputContext* InputContext::Create() {
  if (ShouldFail("Input.Create")) return nullptr;
  StartCursorTracking();
  return new (std::nothrow) InputContext();
}

InputDevice* InputContext::CreateDevice(InputDeviceKind kind) {
  const bool keyboard = kind == InputDeviceKind::Keyboard;
  if (ShouldFail(keyboard ? "Input.CreateDevice.Keyboard" : "Input.CreateDevice.Mouse")) return nullptr;
  InputDevice* device = new (std::nothrow) InputDevice(kind);
  if (!device) return nullptr;
  sdl::AddMessageListener(SdlDeviceEvents::OnEvent, device);
  device->listening_ = true;
  return device;
}

bool InputContext::Release() { return !ShouldFail("Input.Release"); }

void GetCursorPosition(int* x, int* y) {
  if (g_cursor.test) {
    *x = g_cursor.testX;
    *y = g_cursor.testY;
    return;
  }
  StartCursorTracking();
  int wx = g_cursor.x, wy = g_cursor.y;
  if (!g_cursor.known && SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&wx, &wy);
  ToGame(wx, wy, x, y);
}

void SetTestCursor(int x, int y) {
  g_cursor.test = true;
  g_cursor.testX = x;
  g_cursor.testY = y;
}

void UseRealCursor() { g_cursor.test = false; }

}  // namespace Vorn2DEngine::platform
