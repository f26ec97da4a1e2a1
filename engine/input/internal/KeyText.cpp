/*
 * Turns a key code and a shift flag into text with one array lookup. The rows of a constant table
 * are indexed by key code during compilation, so a call needs no search, set-up or allocation. A
 * new key needs only a new row, which the index then picks up.
 */
#include "KeyText.h"

#include "../../inputqueue/KeyCodes.h"

namespace Vorn2DEngine {
namespace {

struct KeyTextEntry {
  unsigned int key;
  const char* plain;
  // Filled in even where shift changes nothing, because the lookup does not fall back to the plain
  // text.
  const char* shifted;
};

// US layout. Letters are lowercase unless shifted; the numpad gives the same text either
// way, whatever Num Lock says, and its decimal key gives a comma. Tab gives three spaces.
constexpr KeyTextEntry kKeyTexts[] = {
    {keys::Digit1, "1", "!"}, {keys::Digit2, "2", "@"}, {keys::Digit3, "3", "#"},
    {keys::Digit4, "4", "$"}, {keys::Digit5, "5", "%"}, {keys::Digit6, "6", "^"},
    {keys::Digit7, "7", "&"}, {keys::Digit8, "8", "*"}, {keys::Digit9, "9", "("},
    {keys::Digit0, "0", ")"}, {keys::Minus, "-", "_"}, {keys::Equals, "=", "+"},
    {keys::Tab, "   ", "   "},
    {keys::Q, "q", "Q"}, {keys::W, "w", "W"}, {keys::E, "e", "E"}, {keys::R, "r", "R"},
    {keys::T, "t", "T"}, {keys::Y, "y", "Y"}, {keys::U, "u", "U"}, {keys::I, "i", "I"},
    {keys::O, "o", "O"}, {keys::P, "p", "P"},
    {keys::LeftBracket, "[", "{"}, {keys::RightBracket, "]", "}"},
    {keys::A, "a", "A"}, {keys::S, "s", "S"}, {keys::D, "d", "D"}, {keys::F, "f", "F"},
    {keys::G, "g", "G"}, {keys::H, "h", "H"}, {keys::J, "j", "J"}, {keys::K, "k", "K"},
    {keys::L, "l", "L"},
    {keys::Semicolon, ";", ":"}, {keys::Apostrophe, "'", "\""}, {keys::Grave, "`", "~"},
    {keys::Backslash, "\\", "|"},
    {keys::Z, "z", "Z"}, {keys::X, "x", "X"}, {keys::C, "c", "C"}, {keys::V, "v", "V"},
    {keys::B, "b", "B"}, {keys::N, "n", "N"}, {keys::M, "m", "M"},
    {keys::Comma, ",", "<"}, {keys::Period, ".", ">"}, {keys::Slash, "/", "?"},
    {keys::NumpadMultiply, "*", "*"}, {keys::Space, " ", " "},
    {keys::Numpad7, "7", "7"}, {keys::Numpad8, "8", "8"}, {keys::Numpad9, "9", "9"},
    {keys::NumpadSubtract, "-", "-"},
    {keys::Numpad4, "4", "4"}, {keys::Numpad5, "5", "5"}, {keys::Numpad6, "6", "6"},
    {keys::NumpadAdd, "+", "+"},
    {keys::Numpad1, "1", "1"}, {keys::Numpad2, "2", "2"}, {keys::Numpad3, "3", "3"},
    {keys::Numpad0, "0", "0"}, {keys::NumpadDecimal, ",", ","},
    {keys::NumpadDivide, "/", "/"},
};

// The table indexed by key code, built once.
struct KeyTextIndex {
  // Null marks a code without a row.
  const KeyTextEntry* byKey[256] = {};
  constexpr KeyTextIndex() {
    // A code of 256 or more would stop the build, since a constant expression may not write
    // outside the array. Of two rows with the same code, the later wins.
    for (const KeyTextEntry& e : kKeyTexts) byKey[e.key] = &e;
  }
};
constexpr KeyTextIndex kIndex;

}  // namespace

const char* KeyText(unsigned int key, bool shifted) {
  // The range test must come first, as it guards the subscript: 300 gives "" without reading the
  // array.
  if (key >= 256 || !kIndex.byKey[key]) return "";
  // Both texts are string literals, so the caller may keep the pointer and must not free it.
  return shifted ? kIndex.byKey[key]->shifted : kIndex.byKey[key]->plain;
}

}  // namespace Vorn2DEngine
