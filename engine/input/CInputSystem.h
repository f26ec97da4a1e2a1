#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Keyboard and mouse: turns each frame's device records into engine events.
class CInputSystem {
 public:
  /// Makes an input system without devices.
  CInputSystem();
  /// Releases nothing: the root calls `Deinit` first.
  virtual ~CInputSystem();
  /// Releases the keyboard, the mouse and the input object. True.
  virtual bool Deinit();
  /// Creates and prepares the keyboard and the mouse. False, with the failed step in the log
  /// ("Failed to create DirectInput object", "... device", "... data format"); `Run` then
  /// ends with false at the first frame.
  virtual bool Init();
  /// Reads both devices' records of the frame and raises their events: `KeyDown` (again after
  /// 500 ms held, then every 100 ms), `KeyUp`, `MouseDown`, `MouseDoubleClick` (a second press
  /// of button 0 within 500 ms at the same place), `MouseUp`, `MouseMoveX`, `MouseMoveY`,
  /// `MouseWheel`; updates the cursor. False when a device cannot be read.
  virtual bool Update();
  /// Writes the cursor position taken at the last `Update`: in screen pixels when `surface`
  /// is negative, else in the view coordinates of render surface `surface`. False for a
  /// render-surface slot that is not valid.
  virtual bool GetCursorPosition(int* x, int* y, int surface);
  /// Writes to `inside` whether the cursor lies on the screen rectangle of render surface
  /// `surface`. False when the slot is not valid.
  virtual bool IsCursorOverSurface(bool* inside, int surface);
  /// Writes the text the key gives with the current shift state (US layout) into `text`, a
  /// buffer of at least 4 characters: 0, 1 or 3 characters and a terminator. False when the
  /// keyboard state cannot be read (`text` unchanged); true otherwise, also for keys that
  /// give no text.
  virtual bool KeyToChar(unsigned int key, char* text);

  /// The platform's input context, owned; null before `Init` or when it failed.
  platform::InputContext* directInput;
  /// The mouse device, owned; null before `Init` or when it failed.
  platform::InputDevice* mouse;
  /// The keyboard device, owned; null before `Init` or when it failed.
  platform::InputDevice* keyboard;
  /// The cursor's screen position, x; the GUI reads it, a game may set it.
  int cursorX;
  /// The cursor's screen position, y.
  int cursorY;
  /// The records each device holds and each `Update` reads from it (16); `Init` gives the
  /// devices their buffers of this size.
  int bufferSize;

 private:
  // Frees the platform objects still held, without releasing them.
  void DropDevices();
};

}  // namespace Vorn2DEngine
