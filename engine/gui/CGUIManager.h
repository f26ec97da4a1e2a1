/*
 * Declares the table of window pointers that the window code and the window file code walk
 * directly, and the virtual calls that work on it by slot number.
 */
#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to 512 GUI windows drawn over the game.
class CGUIManager {
 public:
  enum { kWindowSlots = 512 };

  CGUIManager();
  virtual ~CGUIManager();
  virtual bool Init();
  virtual bool Deinit();
  virtual bool GetWindowCount(int* count);
  virtual void HandleEvent(int type, int a, int b);
  virtual bool DrawAll();
  virtual bool LoadWindows(const char* fileName);
  virtual bool SaveWindows(const char* fileName);
  virtual bool CreateWindow(int slot, int kind);
  virtual bool DeleteWindow(int slot);
  virtual bool DeleteAllWindows();
  virtual bool DrawWindow(int slot);
  virtual bool SetWindowText(int slot, const char* text);
  virtual bool GetWindowText(int slot, char* out);
  virtual bool SetWindowPosition(int slot, int x, int y);
  virtual bool SetWindowSize(int slot, int width, int height);
  virtual bool MoveWindow(int slot, int dx, int dy);
  virtual bool SetWindowTextures(int slot, int normalTexture, int pressedTexture);
  virtual bool SetWindowVisible(int slot, bool visible);
  virtual bool IsWindowValid(int slot);

  // Null marks a free slot, which saving skips. An event handler may delete windows or shut the
  // GUI down, so code that raises events while walking the table must look up the manager and the
  // slot again.
  CGUIWindow* windows[kWindowSlots];
};

}  // namespace Vorn2DEngine
