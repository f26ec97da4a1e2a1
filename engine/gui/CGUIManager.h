#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// Up to 512 GUI windows drawn over the game.
class CGUIManager {
 public:
  /// Window slots 0 to 511.
  enum { kWindowSlots = 512 };

  /// Makes a manager with every slot empty.
  CGUIManager();
  /// Deletes no window (`DeleteAllWindows` does).
  virtual ~CGUIManager();
  /// Does nothing; true.
  virtual bool Init();
  /// Does nothing; true.
  virtual bool Deinit();
  /// Writes the number of occupied slots to `count`. True.
  virtual bool GetWindowCount(int* count);
  /// Gives the event to the window of every occupied slot, slot 0 first (`CGUIWindow::HandleEvent`);
  /// the root calls it first for every event. Windows may be deleted by the handlers of events
  /// they raise: those are skipped.
  virtual void HandleEvent(int type, int a, int b);
  /// Draws every window in slot order, higher slots over lower ones. True.
  virtual bool DrawAll();
  /// Adds the windows of a window file (a count, then one 308-byte record a window) into the
  /// slots the records name, replacing windows there; records whose slot lies outside the
  /// table are skipped, and the load stops at the end of the file. False only when the file
  /// cannot be opened.
  virtual bool LoadWindows(const char* fileName);
  /// Writes every window to a window file. False only when the file cannot be created.
  virtual bool SaveWindows(const char* fileName);
  /// Makes a window of `kind` (`CGUIWindow::kButton`, `kEditBox`, `kLabel`, `kPicture`) in
  /// `slot`: at (0, 0), size 0 x 0, empty text, visible, no textures. False when the slot is
  /// outside 0 to 511 or occupied.
  virtual bool CreateWindow(int slot, int kind);
  /// Deletes the window of `slot` and empties it. False when the slot is not valid.
  virtual bool DeleteWindow(int slot);
  /// Deletes every window and empties every slot. True.
  virtual bool DeleteAllWindows();
  /// Draws the window on the back buffer: a button its texture (the pressed one while pressed
  /// under the cursor) and its text centred, an edit box its text with a caret, a label its
  /// text, a picture its texture; text is black. An invisible window draws nothing. False
  /// when the slot is not valid, else true.
  virtual bool DrawWindow(int slot);
  /// Copies `text` into the window's text, cut at 259 characters. False when the slot is not
  /// valid.
  virtual bool SetWindowText(int slot, const char* text);
  /// Copies the window's text with its terminator into `out` (at least 260 characters).
  /// False when the slot is not valid.
  virtual bool GetWindowText(int slot, char* out);
  /// Sets the window's x and y. False when the slot is not valid.
  virtual bool SetWindowPosition(int slot, int x, int y);
  /// Sets the window's width and height. False when the slot is not valid.
  virtual bool SetWindowSize(int slot, int width, int height);
  /// Adds dx to x and dy to y. False when the slot is not valid.
  virtual bool MoveWindow(int slot, int dx, int dy);
  /// Sets both texture slots (-1 for none). False when the slot is not valid.
  virtual bool SetWindowTextures(int slot, int normalTexture, int pressedTexture);
  /// Sets the visible flag. False when the slot is not valid.
  virtual bool SetWindowVisible(int slot, bool visible);
  /// True exactly when 0 <= slot <= 511 and the slot holds a window.
  virtual bool IsWindowValid(int slot);

  /// The windows by slot; null for an empty slot.
  CGUIWindow* windows[kWindowSlots];
};

}  // namespace Vorn2DEngine
