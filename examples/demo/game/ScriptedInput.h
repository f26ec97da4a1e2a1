#pragma once
// Input played from a file, frame by frame, through the engine's own event path: the
// cursor is placed where the input system keeps it, then the mouse and key events are
// raised with CRoot::HandleEvent, so the GUI, the world, the script and the game see
// them exactly as they see the player's.
//
// One action per line, "<frame> <action> <arguments>"; '#' starts a comment:
//   40 click 650 50        button 0 pressed and released at a screen position
//   60 clicktile 6 12      the same on the centre of a map tile, wherever the camera is
//   45 type ada            the keys of lowercase letters and digits ("_" types a space)
//   20 key 57              one key pressed and released, by its engine key code
//   90 move 400 300        the cursor moved to a screen position
#include <string>
#include <vector>

namespace Vorn2DEngine {
class CRoot;
}

namespace demo {

class ScriptedInput {
 public:
  enum class Verb { Click, ClickTile, Type, Key, Move };
  // One line of the file, read once: x and y (the key code in x) are 0 where the line
  // gives no number.
  struct Action {
    int frame;
    Verb verb;
    int x = 0, y = 0;
    std::string text;  // what "type" types
  };

  // False, with the line in `error`, when the file cannot be read or a line is not an action.
  bool Load(const std::string& file, std::string* error);
  bool Active() const { return active_; }
  // Plays the actions of `frame`. `tileToScreen` turns a tile into the screen position
  // of its centre.
  template <typename TileToScreen>
  void Play(Vorn2DEngine::CRoot* root, int frame, TileToScreen tileToScreen);
  // The position scripted input last put the cursor at.
  int CursorX() const { return cursorX_; }
  int CursorY() const { return cursorY_; }

 private:
  void MoveTo(Vorn2DEngine::CRoot* root, int x, int y);
  void Click(Vorn2DEngine::CRoot* root, int x, int y);
  static void Key(Vorn2DEngine::CRoot* root, int code);
  static void Type(Vorn2DEngine::CRoot* root, const std::string& text);

  std::vector<Action> actions_;
  size_t next_ = 0;
  bool active_ = false;
  int cursorX_ = 0, cursorY_ = 0;
};

template <typename TileToScreen>
void ScriptedInput::Play(Vorn2DEngine::CRoot* root, int frame, TileToScreen tileToScreen) {
  for (; next_ < actions_.size() && actions_[next_].frame <= frame; ++next_) {
    const Action& a = actions_[next_];
    switch (a.verb) {
      case Verb::Click: Click(root, a.x, a.y); break;
      case Verb::Move: MoveTo(root, a.x, a.y); break;
      case Verb::Key: Key(root, a.x); break;
      case Verb::Type: Type(root, a.text); break;
      case Verb::ClickTile: {
        int x = 0, y = 0;
        tileToScreen(a.x, a.y, &x, &y);
        Click(root, x, y);
        break;
      }
    }
  }
}

}  // namespace demo
