// KeyToChar over every key code and shift state, and the scancode table behind the codes.
#include <SDL.h>

#include <set>

#include "InputFixture.h"
#include "platform/sdl/SdlKeyTable.h"

namespace vorn_test {
namespace {

// The text keys of a US keyboard by physical row: the codes run on from `first`.
struct TextRow {
  // plain[i] and shifted[i] both belong to code first + i, so the two strings must have the same
  // length: Expected checks the range against plain alone and then indexes either one.
  unsigned first;
  std::string plain, shifted;
};
// The ranges must not overlap, as Expected takes the first row that holds the key. The third row
// ends at 0x29 and the fourth starts at 0x2B, which leaves out 0x2A, the left shift.
const TextRow kRows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1E, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2B, "\\zxcvbnm,./", "|ZXCVBNM<>?"},
    {0x47, "789-456+1230,", "789-456+1230,"},  // the numpad, decimal key included
};
struct TextKey {
  unsigned key;
  std::string text;  // the same with and without shift
};
// Tab's three spaces are the longest text here and, with the terminator, exactly fill the
// four-char buffers the tests pass.
const TextKey kSingles[] = {{0x0F, "   "}, {0x37, "*"}, {0x39, " "}, {0xB5, "/"}};

// Looks through the rows, then the single keys. Key 0x1F falls in the row starting at 0x1E, at
// index 1, and gives "s", or "S" when shifted. A key found in neither is expected to give an empty
// text, not a failure.
std::string Expected(unsigned key, bool shifted) {
  for (const TextRow& row : kRows) {
    if (key >= row.first && key < row.first + row.plain.size()) {
      return std::string(1, (shifted ? row.shifted : row.plain)[key - row.first]);
    }
  }
  for (const TextKey& k : kSingles) {
    if (k.key == key) return k.text;
  }
  return "";
}

using KeyToChar = ReadyInputTest;

TEST_F(KeyToChar, EveryKeyCodeWithoutAndWithEitherShift) {
  // Zero stands for no key. A state with any shift held must have it in the first place, because
  // shifts[0] alone decides which text is expected.
  const unsigned shiftStates[][2] = {{0, 0}, {keys::LeftShift, 0}, {keys::RightShift, 0},
                                     {keys::LeftShift, keys::RightShift}};
  for (const auto& shifts : shiftStates) {
    for (unsigned s : shifts) {
      if (s) Press(s);
    }
    for (unsigned key = 0; key < 256; ++key) {
      // The filler shows whether a key without text really empties the buffer: if nothing were
      // written, "xyz" would remain and the comparison with "" would fail.
      char text[4] = "xyz";
      ASSERT_TRUE(input.KeyToChar(key, text));
      EXPECT_EQ(text, Expected(key, shifts[0] != 0)) << "key " << key << " shift " << shifts[0];
    }
    // Fed keys stay held until released, so without this the left shift would still be down in the
    // round meant for the right shift alone.
    for (unsigned s : shifts) {
      if (s) Release(s);
    }
  }
}

TEST_F(KeyToChar, CodesBeyondTheTableGiveNothing) {
  // The middle value has the same low byte as the A key, so a lookup that cut the code to eight
  // bits would give "a" here.
  for (unsigned key : {256u, 0x1E + 256u, 0xFFFFFFFFu}) {
    char text[4] = "xyz";
    EXPECT_TRUE(input.KeyToChar(key, text));
    EXPECT_STREQ(text, "");
  }
}

TEST_F(KeyToChar, ShiftIsTheStateAtTheCallAndCapsLockChangesNothing) {
  // Caps Lock stays held through all three calls. No Update runs between them, so each result has
  // to come from the key state at that moment.
  Press(keys::CapsLock);
  char text[4];
  ASSERT_TRUE(input.KeyToChar(keys::A, text));
  EXPECT_STREQ(text, "a");
  Press(keys::RightShift);
  ASSERT_TRUE(input.KeyToChar(keys::A, text));
  EXPECT_STREQ(text, "A");
  Release(keys::RightShift);
  ASSERT_TRUE(input.KeyToChar(keys::A, text));
  EXPECT_STREQ(text, "a");
}

TEST_F(KeyToChar, FailedStateReadLeavesTheTextAlone) {
  // A failed read differs from a key without text: it returns false and keeps the buffer, where
  // the other returns true and empties it.
  platform::ArmFault("Input.ReadState", 1);
  char text[4] = "xyz";
  EXPECT_FALSE(input.KeyToChar(keys::A, text));
  EXPECT_STREQ(text, "xyz");
}

TEST(ScancodeTable, NamedKeysGiveTheirCodes) {
  // The last pair fixes zero as the code for no key, which NoTwoKeysShareACode relies on when it
  // skips zeros.
  const std::pair<SDL_Scancode, unsigned> cases[] = {
      {SDL_SCANCODE_ESCAPE, 0x01},   {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
      {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},     {SDL_SCANCODE_RETURN, 0x1C},
      {SDL_SCANCODE_LCTRL, 0x1D},    {SDL_SCANCODE_LSHIFT, 0x2A},   {SDL_SCANCODE_RSHIFT, 0x36},
      {SDL_SCANCODE_LALT, 0x38},     {SDL_SCANCODE_SPACE, 0x39},    {SDL_SCANCODE_CAPSLOCK, 0x3A},
      {SDL_SCANCODE_F1, 0x3B},       {SDL_SCANCODE_F10, 0x44},      {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58},      {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_KP_7, 0x47},
      {SDL_SCANCODE_KP_0, 0x52},     {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_RCTRL, 0x9D},    {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_KP_MULTIPLY, 0x37},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_PLUS, 0x4E},  {SDL_SCANCODE_RALT, 0xB8},
      {SDL_SCANCODE_HOME, 0xC7},     {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_PAGEUP, 0xC9},
      {SDL_SCANCODE_LEFT, 0xCB},     {SDL_SCANCODE_RIGHT, 0xCD},    {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
      {SDL_SCANCODE_DELETE, 0xD3},   {SDL_SCANCODE_LGUI, 0xDB},     {SDL_SCANCODE_RGUI, 0xDC},
      {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_PRINTSCREEN, 0xB7}, {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_UNKNOWN, 0},
  };
  for (const auto& [scancode, key] : cases) {
    EXPECT_EQ(platform::sdl::KeyCodeFromScancode(scancode), key) << SDL_GetScancodeName(scancode);
  }
}

// SDL's own US keymap (the dummy video driver's) names the character of every printable
// key; through the key code, KeyToChar must give the same character.
TEST_F(KeyToChar, AgreesWithSdlsUsKeymapForEveryPrintableKey) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  int printable = 0;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const SDL_Keycode k = SDL_GetKeyFromScancode(static_cast<SDL_Scancode>(sc));
    // Keeps printable ASCII only. Return, Tab and Escape lie below 32, Delete is 127, and SDL's
    // keypad keycodes are far above, so the numpad is not compared here.
    if (k < 32 || k > 126 || sc == SDL_SCANCODE_NONUSHASH) continue;
    char text[4];
    ASSERT_TRUE(input.KeyToChar(platform::sdl::KeyCodeFromScancode(static_cast<SDL_Scancode>(sc)), text));
    EXPECT_EQ(text, std::string(1, static_cast<char>(k))) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    ++printable;
  }
  // The count keeps the loop from passing by skipping keys: an empty or partial keymap would
  // otherwise compare little or nothing.
  EXPECT_EQ(printable, 48);  // 26 letters, 10 digits, 11 punctuation keys, space
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(ScancodeTable, NoTwoKeysShareACode) {
  std::set<unsigned> seen;
  for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
    const unsigned key = platform::sdl::KeyCodeFromScancode(static_cast<SDL_Scancode>(sc));
    // Many scancodes may map to zero, so zeros are not duplicates.
    if (key == 0 || sc == SDL_SCANCODE_NONUSHASH) continue;  // the ISO twin of backslash
    EXPECT_LT(key, 256u);
    EXPECT_TRUE(seen.insert(key).second) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
  }
  // Confirms the one exemption made in the loop, so the skipped key cannot drift to some other
  // code unnoticed.
  EXPECT_EQ(platform::sdl::KeyCodeFromScancode(SDL_SCANCODE_NONUSHASH), keys::Backslash);
}

}  // namespace
}  // namespace vorn_test
