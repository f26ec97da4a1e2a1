// The engine's input devices: records queued from the platform's events (or a test's
// Feed), read in the device's buffer size, movement merged once the queue is longer
// than one read, and the keyboard's immediate state. The events themselves come from
// the platform backend (platform/InputEvents.h).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "../common/Faults.h"
#include "../platform/Clock.h"
#include "../platform/InputEvents.h"
#include "InputDevice.h"

namespace Vorn2DEngine::platform {
namespace {

// The cursor a test has fixed.
struct TestCursor {
  bool set = false;
  int x = 0, y = 0;
};
TestCursor g_testCursor;

}  // namespace

InputDevice::InputDevice(InputDeviceKind kind) : kind_(kind) {}

InputDevice::~InputDevice() {
  if (listening_) input_events::StopListening(this);
}

const char* InputDevice::StepForKind(const char* keyboardStep, const char* mouseStep) const {
  return kind_ == InputDeviceKind::Keyboard ? keyboardStep : mouseStep;
}

uint32_t InputDevice::CurrentTimestamp() { return Clock::Ticks(); }

bool InputDevice::SetFormat() {
  if (ShouldFail(StepForKind("Input.SetFormat.Keyboard", "Input.SetFormat.Mouse"))) return false;
  formatSet_ = true;
  return true;
}

bool InputDevice::SetBufferSize(int records) {
  if (ShouldFail(StepForKind("Input.SetBufferSize.Keyboard", "Input.SetBufferSize.Mouse"))) return false;
  if (records < 0) return false;
  bufferSize_ = records;
  return true;
}

bool InputDevice::Acquire() {
  if (ShouldFail(StepForKind("Input.Acquire.Keyboard", "Input.Acquire.Mouse"))) return false;
  if (!formatSet_) return false;
  acquired_ = true;
  return true;
}

bool InputDevice::Read(InputRecord* records, int* count) {
  const int wanted = *count;
  *count = 0;
  if (ShouldFail(StepForKind("Input.Read.Keyboard", "Input.Read.Mouse"))) return false;
  if (!acquired_ || bufferSize_ <= 0) return false;
  const int n = std::min({wanted, bufferSize_, static_cast<int>(pending_.Size())});
  for (int i = 0; i < n; ++i) {
    records[i] = pending_.Oldest();
    pending_.DropOldest();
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
    input_events::StopListening(this);
    listening_ = false;
  }
  return !ShouldFail(StepForKind("Input.Release.Keyboard", "Input.Release.Mouse"));
}

void InputDevice::Feed(uint32_t offset, uint32_t data, uint32_t timestamp) {
  if (kind_ == InputDeviceKind::Keyboard && offset < 256) {
    state_[offset] = (data & kPressed) ? kPressed : 0;
  }
  if (acquired_) Queue(offset, data, timestamp);
}

void InputDevice::FeedWheel(float notches, uint32_t timestamp) {
  const float amount = wheelRemainder_ + notches * kWheelNotch;
  const int whole = static_cast<int>(std::clamp(amount, -1e9f, 1e9f));
  wheelRemainder_ = amount - static_cast<float>(whole);
  if (whole != 0) Feed(kMouseWheel, static_cast<uint32_t>(whole), timestamp);
}

void RecordQueue::Append(const InputRecord& record) {
  if (count_ == slots_.size()) {
    std::vector<InputRecord> larger(slots_.empty() ? 32 : 2 * slots_.size());
    for (size_t i = 0; i < count_; ++i) larger[i] = slots_[(head_ + i) % slots_.size()];
    slots_.swap(larger);
    head_ = 0;
  }
  slots_[(head_ + count_) % slots_.size()] = record;
  ++count_;
}

void InputDevice::Queue(uint32_t offset, uint32_t data, uint32_t timestamp) {
  // Once more records wait than the next read takes, movement joins the movement
  // records at the end of the queue instead of lengthening it, so that a fast mouse
  // cannot make the queue (and the game's reaction) fall ever further behind. Presses
  // and releases always get records of their own.
  const bool axis = kind_ == InputDeviceKind::Mouse && offset <= kMouseWheel;
  if (axis && bufferSize_ > 0 && static_cast<int>(pending_.Size()) >= bufferSize_) {
    for (size_t i = 0; i < pending_.Size() && pending_.FromNewest(i).offset <= kMouseWheel; ++i) {
      InputRecord* it = &pending_.FromNewest(i);
      if (it->offset == offset) {
        // Summed in 64 bits and kept inside the 32-bit range the movement is read in.
        const int64_t sum = static_cast<int64_t>(static_cast<int32_t>(it->data)) + static_cast<int32_t>(data);
        it->data = static_cast<uint32_t>(static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX)));
        return;
      }
    }
  }
  pending_.Append({offset, data, timestamp});
}

InputContext* InputContext::Create() {
  if (ShouldFail("Input.Create")) return nullptr;
  input_events::TrackCursor();
  return new (std::nothrow) InputContext();
}

InputDevice* InputContext::CreateDevice(InputDeviceKind kind) {
  const bool keyboard = kind == InputDeviceKind::Keyboard;
  if (ShouldFail(keyboard ? "Input.CreateDevice.Keyboard" : "Input.CreateDevice.Mouse")) return nullptr;
  InputDevice* device = new (std::nothrow) InputDevice(kind);
  if (!device) return nullptr;
  input_events::Listen(device);
  device->listening_ = true;
  return device;
}

bool InputContext::Release() { return !ShouldFail("Input.Release"); }

void GetCursorPosition(int* x, int* y) {
  if (g_testCursor.set) {
    *x = g_testCursor.x;
    *y = g_testCursor.y;
    return;
  }
  input_events::CursorPosition(x, y);
}

void SetTestCursor(int x, int y) {
  g_testCursor.set = true;
  g_testCursor.x = x;
  g_testCursor.y = y;
}

void UseRealCursor() { g_testCursor.set = false; }

}  // namespace Vorn2DEngine::platform
