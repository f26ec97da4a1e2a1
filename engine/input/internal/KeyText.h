#pragma once
// The text a key gives on a US keyboard, for KeyToChar.

namespace Vorn2DEngine {

// The text of key code `key`, from the shifted column when `shifted`; "" for every key
// that gives no text (and for every code outside 0 to 255).
const char* KeyText(unsigned int key, bool shifted);

}  // namespace Vorn2DEngine
