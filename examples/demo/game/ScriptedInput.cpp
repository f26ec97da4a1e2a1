/*
 * Reads a file of timed actions into a list and turns each one into the mouse and key events a
 * player would cause. Load fills the list first; Play, in the header, then calls the helpers here
 * once an action's frame is reached. Actions run in file order, so a line with a lower frame
 * number than the one above it still waits for that one.
 */
#include "ScriptedInput.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "../../../engine/core/Vorn2DEngine.h"

using namespace Vorn2DEngine;

namespace demo {

bool ScriptedInput::Load(const std::string& file, std::string* error) {
  std::ifstream in(file);
  if (!in) {
    *error = "cannot read " + file;
    return false;
  }
  static const struct {
    const char* name;
    Verb verb;
  } kVerbs[] = {{"click", Verb::Click}, {"clicktile", Verb::ClickTile}, {"type", Verb::Type},
                {"key", Verb::Key},     {"move", Verb::Move}};
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    Action a{};
    std::string verb;
    // A blank or comment-only line fails this read too, and only that kind is skipped.
    if (!(words >> a.frame)) {
      if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
      *error = "not an action: " + line;
      return false;
    }
    words >> verb;
    bool known = false;
    for (const auto& v : kVerbs)
      if (verb == v.name) known = true, a.verb = v.verb;
    if (!known || a.frame < 0) {
      *error = "not an action: " + line;
      return false;
    }
    std::vector<std::string> arguments;
    for (std::string w; words >> w;) arguments.push_back(w);
    auto number = [&](size_t i) { return i < arguments.size() ? std::atoi(arguments[i].c_str()) : 0; };
    a.x = number(0);
    a.y = number(1);
    if (a.verb == Verb::Type && !arguments.empty()) a.text = arguments[0];
    actions_.push_back(a);
  }
  // Reached only when every line parsed; a file without actions still counts as active.
  active_ = true;
  return true;
}

// The input system keeps the cursor in public members, which its next update takes
// from the device again; the events below read it in between.
void ScriptedInput::MoveTo(CRoot* root, int x, int y) {
  CInputSystem* input = root->GetInputSystem();
  // The distances are taken before the cursor is overwritten: from x 100 to 650 dx is 550,
  // afterwards it would be 0.
  const int dx = x - input->cursorX, dy = y - input->cursorY;
  input->cursorX = cursorX_ = x;
  input->cursorY = cursorY_ = y;
  root->HandleEvent(MouseMoveX, dx, 0);
  root->HandleEvent(MouseMoveY, dy, 0);
}

void ScriptedInput::Click(CRoot* root, int x, int y) {
  MoveTo(root, x, y);
  root->HandleEvent(MouseDown, 0, 0);
  root->HandleEvent(MouseUp, 0, 0);
}

void ScriptedInput::Key(CRoot* root, int code) {
  root->HandleEvent(KeyDown, code, 0);
  root->HandleEvent(KeyUp, code, 0);
}

// Key codes of the US layout's letter rows, digits and space.
void ScriptedInput::Type(CRoot* root, const std::string& text) {
  static const char* kRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int kRowStart[] = {0x10, 0x1E, 0x2C};
  for (char c : text) {
    int code = 0;
    if (c >= '1' && c <= '9') code = 2 + (c - '1');
    if (c == '0') code = 11;
    if (c == '_') code = 0x39;  // a space, which a word of the file cannot hold
    for (int r = 0; r < 3 && !code; ++r) {
      const char* at = std::strchr(kRows[r], c);
      // 's' is at index 1 of the second row, so its code is 0x1E + 1 = 0x1F. strchr also finds the
      // terminating zero, hence the test of c. Characters in no row keep code 0 and press nothing.
      if (at && c) code = kRowStart[r] + static_cast<int>(at - kRows[r]);
    }
    if (code) Key(root, code);
  }
}

}  // namespace demo
