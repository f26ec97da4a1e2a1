/*
 * Translates SDL's scancodes into the engine's key codes for the keyboard event handlers. A
 * hand-written list of pairs is the single source; at compile time it is spread into an array with
 * a slot for each scancode, and the lookup just reads that array. Data flows one way, from list to
 * index to lookup, and nothing changes at run time, so no set-up call is needed. The code 0 is
 * reserved for scancodes without a key, and the input handlers drop events that translate to it.
 */
#include "SdlKeyTable.h"

#include "../../inputqueue/KeyCodes.h"

namespace Vorn2DEngine::platform::sdl {
namespace {

// One row of the list. The key must not be 0, since the lookup's callers could not tell it from a
// missing entry.
struct ScancodeKey {
  SDL_Scancode scancode;
  // The keyboard's Feed in SdlInput.cpp uses this code as an index into its state array and
  // records only codes below 256 there; a larger one would still be queued as a record but never
  // show up in ReadState.
  unsigned int key;
};

// Scancodes name physical keys, so the table holds whatever the keyboard layout.
using namespace keys;
// The order of rows carries no meaning for the lookup, so a new key can go into whichever group
// suits it. Two scancodes may share a key, as both backslash rows do, and then the engine cannot
// tell those physical keys apart. A scancode should appear once: if it were listed twice, the
// later row would silently win.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_A, A},
    {SDL_SCANCODE_B, B},
    {SDL_SCANCODE_C, C},
    {SDL_SCANCODE_D, D},
    {SDL_SCANCODE_E, E},
    {SDL_SCANCODE_F, F},
    {SDL_SCANCODE_G, G},
    {SDL_SCANCODE_H, H},
    {SDL_SCANCODE_I, I},
    {SDL_SCANCODE_J, J},
    {SDL_SCANCODE_K, K},
    {SDL_SCANCODE_L, L},
    {SDL_SCANCODE_M, M},
    {SDL_SCANCODE_N, N},
    {SDL_SCANCODE_O, O},
    {SDL_SCANCODE_P, P},
    {SDL_SCANCODE_Q, Q},
    {SDL_SCANCODE_R, R},
    {SDL_SCANCODE_S, S},
    {SDL_SCANCODE_T, T},
    {SDL_SCANCODE_U, U},
    {SDL_SCANCODE_V, V},
    {SDL_SCANCODE_W, W},
    {SDL_SCANCODE_X, X},
    {SDL_SCANCODE_Y, Y},
    {SDL_SCANCODE_Z, Z},

    {SDL_SCANCODE_1, Digit1},
    {SDL_SCANCODE_2, Digit2},
    {SDL_SCANCODE_3, Digit3},
    {SDL_SCANCODE_4, Digit4},
    {SDL_SCANCODE_5, Digit5},
    {SDL_SCANCODE_6, Digit6},
    {SDL_SCANCODE_7, Digit7},
    {SDL_SCANCODE_8, Digit8},
    {SDL_SCANCODE_9, Digit9},
    {SDL_SCANCODE_0, Digit0},

    {SDL_SCANCODE_RETURN, Return},
    {SDL_SCANCODE_ESCAPE, Escape},
    {SDL_SCANCODE_BACKSPACE, Backspace},
    {SDL_SCANCODE_TAB, Tab},
    {SDL_SCANCODE_SPACE, Space},
    {SDL_SCANCODE_MINUS, Minus},
    {SDL_SCANCODE_EQUALS, Equals},
    {SDL_SCANCODE_LEFTBRACKET, LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, RightBracket},
    {SDL_SCANCODE_BACKSLASH, Backslash},
    // The ISO key left of Return sends the same scan code as the US backslash key.
    {SDL_SCANCODE_NONUSHASH, Backslash},
    {SDL_SCANCODE_SEMICOLON, Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Apostrophe},
    {SDL_SCANCODE_GRAVE, Grave},
    {SDL_SCANCODE_COMMA, Comma},
    {SDL_SCANCODE_PERIOD, Period},
    {SDL_SCANCODE_SLASH, Slash},
    {SDL_SCANCODE_NONUSBACKSLASH, Oem102},
    {SDL_SCANCODE_CAPSLOCK, CapsLock},

    {SDL_SCANCODE_F1, F1},
    {SDL_SCANCODE_F2, F2},
    {SDL_SCANCODE_F3, F3},
    {SDL_SCANCODE_F4, F4},
    {SDL_SCANCODE_F5, F5},
    {SDL_SCANCODE_F6, F6},
    {SDL_SCANCODE_F7, F7},
    {SDL_SCANCODE_F8, F8},
    {SDL_SCANCODE_F9, F9},
    {SDL_SCANCODE_F10, F10},
    {SDL_SCANCODE_F11, F11},
    {SDL_SCANCODE_F12, F12},
    {SDL_SCANCODE_F13, F13},
    {SDL_SCANCODE_F14, F14},
    {SDL_SCANCODE_F15, F15},

    {SDL_SCANCODE_PRINTSCREEN, PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, ScrollLock},
    {SDL_SCANCODE_PAUSE, Pause},
    {SDL_SCANCODE_INSERT, Insert},
    {SDL_SCANCODE_HOME, Home},
    {SDL_SCANCODE_PAGEUP, PageUp},
    {SDL_SCANCODE_DELETE, Delete},
    {SDL_SCANCODE_END, End},
    {SDL_SCANCODE_PAGEDOWN, PageDown},
    {SDL_SCANCODE_RIGHT, Right},
    {SDL_SCANCODE_LEFT, Left},
    {SDL_SCANCODE_DOWN, Down},
    {SDL_SCANCODE_UP, Up},

    {SDL_SCANCODE_NUMLOCKCLEAR, NumLock},
    {SDL_SCANCODE_KP_DIVIDE, NumpadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, NumpadMultiply},
    {SDL_SCANCODE_KP_MINUS, NumpadSubtract},
    {SDL_SCANCODE_KP_PLUS, NumpadAdd},
    {SDL_SCANCODE_KP_ENTER, NumpadEnter},
    {SDL_SCANCODE_KP_1, Numpad1},
    {SDL_SCANCODE_KP_2, Numpad2},
    {SDL_SCANCODE_KP_3, Numpad3},
    {SDL_SCANCODE_KP_4, Numpad4},
    {SDL_SCANCODE_KP_5, Numpad5},
    {SDL_SCANCODE_KP_6, Numpad6},
    {SDL_SCANCODE_KP_7, Numpad7},
    {SDL_SCANCODE_KP_8, Numpad8},
    {SDL_SCANCODE_KP_9, Numpad9},
    {SDL_SCANCODE_KP_0, Numpad0},
    {SDL_SCANCODE_KP_PERIOD, NumpadDecimal},
    {SDL_SCANCODE_KP_EQUALS, NumpadEquals},
    {SDL_SCANCODE_KP_COMMA, NumpadComma},

    {SDL_SCANCODE_LCTRL, LeftControl},
    {SDL_SCANCODE_LSHIFT, LeftShift},
    {SDL_SCANCODE_LALT, LeftAlt},
    {SDL_SCANCODE_LGUI, LeftWindows},
    {SDL_SCANCODE_RCTRL, RightControl},
    {SDL_SCANCODE_RSHIFT, RightShift},
    {SDL_SCANCODE_RALT, RightAlt},
    {SDL_SCANCODE_RGUI, RightWindows},
    {SDL_SCANCODE_APPLICATION, Applications},

    {SDL_SCANCODE_INTERNATIONAL1, AbntC1},
    {SDL_SCANCODE_INTERNATIONAL2, Kana},
    {SDL_SCANCODE_INTERNATIONAL3, Yen},
    {SDL_SCANCODE_INTERNATIONAL4, Convert},
    {SDL_SCANCODE_INTERNATIONAL5, NoConvert},

    {SDL_SCANCODE_POWER, Power},
    {SDL_SCANCODE_SLEEP, Sleep},
    {SDL_SCANCODE_MUTE, Mute},
    {SDL_SCANCODE_VOLUMEUP, VolumeUp},
    {SDL_SCANCODE_VOLUMEDOWN, VolumeDown},
    {SDL_SCANCODE_AUDIONEXT, NextTrack},
    {SDL_SCANCODE_AUDIOPREV, PreviousTrack},
    {SDL_SCANCODE_AUDIOSTOP, MediaStop},
    {SDL_SCANCODE_AUDIOPLAY, PlayPause},
    {SDL_SCANCODE_MEDIASELECT, MediaSelect},
    {SDL_SCANCODE_MAIL, Mail},
    {SDL_SCANCODE_CALCULATOR, Calculator},
    {SDL_SCANCODE_COMPUTER, MyComputer},
    {SDL_SCANCODE_AC_SEARCH, WebSearch},
    {SDL_SCANCODE_AC_HOME, WebHome},
    {SDL_SCANCODE_AC_BACK, WebBack},
    {SDL_SCANCODE_AC_FORWARD, WebForward},
    {SDL_SCANCODE_AC_STOP, WebStop},
    {SDL_SCANCODE_AC_REFRESH, WebRefresh},
    {SDL_SCANCODE_AC_BOOKMARKS, WebFavorites},
};

// The table indexed by scancode, built once.
struct ScancodeIndex {
  // Zero-filled first, so that a scancode absent from the list reads as "no key";
  // SDL_SCANCODE_F16, for instance, gives 0 because the function keys listed end at F15.
  unsigned int keyOf[SDL_NUM_SCANCODES] = {};
  // Being constexpr, it lets the compiler run the loop; a row whose scancode lay outside the array
  // would then stop the build instead of writing out of bounds.
  constexpr ScancodeIndex() {
    for (const ScancodeKey& e : kScancodeKeys) keyOf[e.scancode] = e.key;
  }
};
// Built during compilation, so it is ready before any static constructor runs and can be read from
// any thread without locking.
constexpr ScancodeIndex kIndex;

}  // namespace

// Takes constant time, with no search through the list, and gives 0 for an unknown key.
unsigned int KeyCodeFromScancode(SDL_Scancode scancode) {
  // SDL_NUM_SCANCODES is the array's length, not a valid index, hence the >= test; without this
  // check an out-of-range value from an event would read beyond the array.
  if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
  return kIndex.keyOf[scancode];
}

}  // namespace Vorn2DEngine::platform::sdl
