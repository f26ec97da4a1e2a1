#pragma once
#include <cstdint>
#include <cstddef>
#include <vector>

namespace Vorn2DEngine::platform {

// One change of a device, as the device delivers it.
// Keyboard: offset = the engine's key code (KeyCodes.h), bit 0x80 of data set for a press.
// Mouse: offset 0, 4, 8 = x axis, y axis, wheel with the signed movement as data;
// offset 12 + n = button n (0 left, 1 right, 2 middle, 3 to 7 the further buttons),
// bit 0x80 of data set for a press.
struct InputRecord {
  uint32_t offset;
  uint32_t data;
  uint32_t timestamp;  // milliseconds on Clock::Ticks()
};

enum class InputDeviceKind { Keyboard, Mouse };

// The records waiting on a device, oldest first. It keeps its memory: it grows only
// when it is full, so a running game queues and reads records without allocating.
class RecordQueue {
 public:
  size_t Size() const { return count_; }
  const InputRecord& Oldest() const { return slots_[head_]; }
  void DropOldest() {
    head_ = (head_ + 1) % slots_.size();
    --count_;
  }
  void Append(const InputRecord& record);
  // The record `i` places before the newest one (0: the newest).
  InputRecord& FromNewest(size_t i) { return slots_[(head_ + count_ - 1 - i) % slots_.size()]; }

 private:
  std::vector<InputRecord> slots_;
  size_t head_ = 0;
  size_t count_ = 0;
};

// Mouse record offsets.
enum : uint32_t {
  kMouseAxisX = 0,
  kMouseAxisY = 4,
  kMouseWheel = 8,
  kMouseButton0 = 12,
  kMouseButtons = 8,
};
// Bit of a key or button record's data that says "pressed".
constexpr uint32_t kPressed = 0x80;
// Wheel movement of one notch.
constexpr int kWheelNotch = 120;

// The system keyboard or mouse. It collects the records of what happened while it is
// acquired, oldest first, and keeps them until they are read: none is dropped, however
// long the reader takes. One read delivers at most the buffer size set on the device.
class InputDevice {
 public:
  ~InputDevice();
  InputDevice(const InputDevice&) = delete;
  InputDevice& operator=(const InputDevice&) = delete;

  InputDeviceKind Kind() const { return kind_; }

  // Selects the device's record format: key codes for the keyboard, three axes and
  // eight buttons for the mouse (steps "Input.SetFormat.Keyboard" / ".Mouse").
  bool SetFormat();
  // The most records one Read delivers; a device without one cannot be read
  // ("Input.SetBufferSize.Keyboard" / ".Mouse").
  bool SetBufferSize(int records);
  // Starts collecting records; needs a format ("Input.Acquire.Keyboard" / ".Mouse").
  bool Acquire();
  // Takes up to *count (and up to the buffer size) of the oldest pending records into
  // `records` and sets *count to the number taken. False, taking nothing, when the
  // device is not acquired or not buffered ("Input.Read.Keyboard" / ".Mouse").
  bool Read(InputRecord* records, int* count);
  // Keyboard only: 256 bytes, one per key code, 0x80 for a key held down. False when
  // the device is not an acquired keyboard ("Input.ReadState").
  bool ReadState(uint8_t state[256]);
  // Stops the device; false when the platform reports a failure
  // ("Input.Release.Keyboard" / ".Mouse"). The object is deleted by its owner either way.
  bool Release();

  // What the device does with one change it sees, timestamped with the engine's tick
  // now. The backend feeds real events through the same path; tests call it directly.
  void Feed(uint32_t offset, uint32_t data) { Feed(offset, data, CurrentTimestamp()); }
  void Feed(uint32_t offset, uint32_t data, uint32_t timestamp);
  // A turn of the wheel in notches (positive away from the user), fed as kWheelNotch a
  // notch; the fractions of fine-grained wheels add up until they make a whole unit.
  void FeedWheel(float notches, uint32_t timestamp);

 private:
  friend class InputContext;
  explicit InputDevice(InputDeviceKind kind);
  static uint32_t CurrentTimestamp();
  // The name of the step for this device's kind.
  const char* StepForKind(const char* keyboardStep, const char* mouseStep) const;
  void Queue(uint32_t offset, uint32_t data, uint32_t timestamp);

  InputDeviceKind kind_;
  bool formatSet_ = false;
  bool acquired_ = false;
  bool listening_ = false;
  int bufferSize_ = 0;
  RecordQueue pending_;
  uint8_t state_[256] = {};
  float wheelRemainder_ = 0.0f;  // part of a wheel unit not yet delivered
};

// The platform's input service: it creates the keyboard and mouse devices.
class InputContext {
 public:
  // Null when the service is not available ("Input.Create").
  static InputContext* Create();
  ~InputContext() = default;

  // Null when the device cannot be created ("Input.CreateDevice.Keyboard" / ".Mouse").
  InputDevice* CreateDevice(InputDeviceKind kind);
  // False when the platform reports a failure ("Input.Release"); deleted by the owner.
  bool Release();

 private:
  InputContext() = default;
};

// The cursor position in the game's screen coordinates (the resolution the game asked
// for, whatever scaling the window applies).
void GetCursorPosition(int* x, int* y);
// Test cursor: while set, GetCursorPosition gives this position.
void SetTestCursor(int x, int y);
void UseRealCursor();

}  // namespace Vorn2DEngine::platform
