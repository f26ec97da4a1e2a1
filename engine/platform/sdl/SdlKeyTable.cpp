#include "SdlKeyTable.h"

#include "../KeyCodes.h"

namespace Vorn2DEngine::platform::sdl {

unsigned int KeyCodeFromScancode(SDL_Scancode scancode) {
  using namespace keys;
  // Scancodes name physical keys, so the table holds whatever the keyboard layout.
  switch (scancode) {
    case SDL_SCANCODE_A: return A;
    case SDL_SCANCODE_B: return B;
    case SDL_SCANCODE_C: return C;
    case SDL_SCANCODE_D: return D;
    case SDL_SCANCODE_E: return E;
    case SDL_SCANCODE_F: return F;
    case SDL_SCANCODE_G: return G;
    case SDL_SCANCODE_H: return H;
    case SDL_SCANCODE_I: return I;
    case SDL_SCANCODE_J: return J;
    case SDL_SCANCODE_K: return K;
    case SDL_SCANCODE_L: return L;
    case SDL_SCANCODE_M: return M;
    case SDL_SCANCODE_N: return N;
    case SDL_SCANCODE_O: return O;
    case SDL_SCANCODE_P: return P;
    case SDL_SCANCODE_Q: return Q;
    case SDL_SCANCODE_R: return R;
    case SDL_SCANCODE_S: return S;
    case SDL_SCANCODE_T: return T;
    case SDL_SCANCODE_U: return U;
    case SDL_SCANCODE_V: return V;
    case SDL_SCANCODE_W: return W;
    case SDL_SCANCODE_X: return X;
    case SDL_SCANCODE_Y: return Y;
    case SDL_SCANCODE_Z: return Z;

    case SDL_SCANCODE_1: return Digit1;
    case SDL_SCANCODE_2: return Digit2;
    case SDL_SCANCODE_3: return Digit3;
    case SDL_SCANCODE_4: return Digit4;
    case SDL_SCANCODE_5: return Digit5;
    case SDL_SCANCODE_6: return Digit6;
    case SDL_SCANCODE_7: return Digit7;
    case SDL_SCANCODE_8: return Digit8;
    case SDL_SCANCODE_9: return Digit9;
    case SDL_SCANCODE_0: return Digit0;

    case SDL_SCANCODE_RETURN: return Return;
    case SDL_SCANCODE_ESCAPE: return Escape;
    case SDL_SCANCODE_BACKSPACE: return Backspace;
    case SDL_SCANCODE_TAB: return Tab;
    case SDL_SCANCODE_SPACE: return Space;
    case SDL_SCANCODE_MINUS: return Minus;
    case SDL_SCANCODE_EQUALS: return Equals;
    case SDL_SCANCODE_LEFTBRACKET: return LeftBracket;
    case SDL_SCANCODE_RIGHTBRACKET: return RightBracket;
    case SDL_SCANCODE_BACKSLASH: return Backslash;
    // The ISO key left of Return sends the same scan code as the US backslash key.
    case SDL_SCANCODE_NONUSHASH: return Backslash;
    case SDL_SCANCODE_SEMICOLON: return Semicolon;
    case SDL_SCANCODE_APOSTROPHE: return Apostrophe;
    case SDL_SCANCODE_GRAVE: return Grave;
    case SDL_SCANCODE_COMMA: return Comma;
    case SDL_SCANCODE_PERIOD: return Period;
    case SDL_SCANCODE_SLASH: return Slash;
    case SDL_SCANCODE_NONUSBACKSLASH: return Oem102;
    case SDL_SCANCODE_CAPSLOCK: return CapsLock;

    case SDL_SCANCODE_F1: return F1;
    case SDL_SCANCODE_F2: return F2;
    case SDL_SCANCODE_F3: return F3;
    case SDL_SCANCODE_F4: return F4;
    case SDL_SCANCODE_F5: return F5;
    case SDL_SCANCODE_F6: return F6;
    case SDL_SCANCODE_F7: return F7;
    case SDL_SCANCODE_F8: return F8;
    case SDL_SCANCODE_F9: return F9;
    case SDL_SCANCODE_F10: return F10;
    case SDL_SCANCODE_F11: return F11;
    case SDL_SCANCODE_F12: return F12;
    case SDL_SCANCODE_F13: return F13;
    case SDL_SCANCODE_F14: return F14;
    case SDL_SCANCODE_F15: return F15;

    case SDL_SCANCODE_PRINTSCREEN: return PrintScreen;
    case SDL_SCANCODE_SCROLLLOCK: return ScrollLock;
    case SDL_SCANCODE_PAUSE: return Pause;
    case SDL_SCANCODE_INSERT: return Insert;
    case SDL_SCANCODE_HOME: return Home;
    case SDL_SCANCODE_PAGEUP: return PageUp;
    case SDL_SCANCODE_DELETE: return Delete;
    case SDL_SCANCODE_END: return End;
    case SDL_SCANCODE_PAGEDOWN: return PageDown;
    case SDL_SCANCODE_RIGHT: return Right;
    case SDL_SCANCODE_LEFT: return Left;
    case SDL_SCANCODE_DOWN: return Down;
    case SDL_SCANCODE_UP: return Up;

    case SDL_SCANCODE_NUMLOCKCLEAR: return NumLock;
    case SDL_SCANCODE_KP_DIVIDE: return NumpadDivide;
    case SDL_SCANCODE_KP_MULTIPLY: return NumpadMultiply;
    case SDL_SCANCODE_KP_MINUS: return NumpadSubtract;
    case SDL_SCANCODE_KP_PLUS: return NumpadAdd;
    case SDL_SCANCODE_KP_ENTER: return NumpadEnter;
    case SDL_SCANCODE_KP_1: return Numpad1;
    case SDL_SCANCODE_KP_2: return Numpad2;
    case SDL_SCANCODE_KP_3: return Numpad3;
    case SDL_SCANCODE_KP_4: return Numpad4;
    case SDL_SCANCODE_KP_5: return Numpad5;
    case SDL_SCANCODE_KP_6: return Numpad6;
    case SDL_SCANCODE_KP_7: return Numpad7;
    case SDL_SCANCODE_KP_8: return Numpad8;
    case SDL_SCANCODE_KP_9: return Numpad9;
    case SDL_SCANCODE_KP_0: return Numpad0;
    case SDL_SCANCODE_KP_PERIOD: return NumpadDecimal;
    case SDL_SCANCODE_KP_EQUALS: return NumpadEquals;
    case SDL_SCANCODE_KP_COMMA: return NumpadComma;

    case SDL_SCANCODE_LCTRL: return LeftControl;
    case SDL_SCANCODE_LSHIFT: return LeftShift;
    case SDL_SCANCODE_LALT: return LeftAlt;
    case SDL_SCANCODE_LGUI: return LeftWindows;
    case SDL_SCANCODE_RCTRL: return RightControl;
    case SDL_SCANCODE_RSHIFT: return RightShift;
    case SDL_SCANCODE_RALT: return RightAlt;
    case SDL_SCANCODE_RGUI: return RightWindows;
    case SDL_SCANCODE_APPLICATION: return Applications;

    case SDL_SCANCODE_INTERNATIONAL1: return AbntC1;
    case SDL_SCANCODE_INTERNATIONAL2: return Kana;
    case SDL_SCANCODE_INTERNATIONAL3: return Yen;
    case SDL_SCANCODE_INTERNATIONAL4: return Convert;
    case SDL_SCANCODE_INTERNATIONAL5: return NoConvert;

    case SDL_SCANCODE_POWER: return Power;
    case SDL_SCANCODE_SLEEP: return Sleep;
    case SDL_SCANCODE_MUTE: return Mute;
    case SDL_SCANCODE_VOLUMEUP: return VolumeUp;
    case SDL_SCANCODE_VOLUMEDOWN: return VolumeDown;
    case SDL_SCANCODE_AUDIONEXT: return NextTrack;
    case SDL_SCANCODE_AUDIOPREV: return PreviousTrack;
    case SDL_SCANCODE_AUDIOSTOP: return MediaStop;
    case SDL_SCANCODE_AUDIOPLAY: return PlayPause;
    case SDL_SCANCODE_MEDIASELECT: return MediaSelect;
    case SDL_SCANCODE_MAIL: return Mail;
    case SDL_SCANCODE_CALCULATOR: return Calculator;
    case SDL_SCANCODE_COMPUTER: return MyComputer;
    case SDL_SCANCODE_AC_SEARCH: return WebSearch;
    case SDL_SCANCODE_AC_HOME: return WebHome;
    case SDL_SCANCODE_AC_BACK: return WebBack;
    case SDL_SCANCODE_AC_FORWARD: return WebForward;
    case SDL_SCANCODE_AC_STOP: return WebStop;
    case SDL_SCANCODE_AC_REFRESH: return WebRefresh;
    case SDL_SCANCODE_AC_BOOKMARKS: return WebFavorites;

    default: return 0;
  }
}

}  // namespace Vorn2DEngine::platform::sdl
