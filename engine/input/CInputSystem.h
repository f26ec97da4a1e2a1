#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Keyboard and mouse: turns each frame's device records into engine events.
class CInputSystem {
 public:
  CInputSystem();
  virtual ~CInputSystem();
  virtual bool Deinit();
  virtual bool Init();
  virtual bool Update();
  virtual bool GetCursorPosition(int* x, int* y, int surface);
  virtual bool IsCursorOverSurface(bool* inside, int surface);
  virtual bool KeyToChar(unsigned int key, char* text);

  platform::InputContext* directInput;
  platform::InputDevice* mouse;
  platform::InputDevice* keyboard;
  int cursorX;
  int cursorY;
  int bufferSize;

 private:
  // Frees the platform objects still held, without releasing them.
  void DropDevices();
};

}  // namespace Vorn2DEngine
