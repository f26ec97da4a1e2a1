#pragma once
// Asks a window of the X server (the DISPLAY of the environment) to close, as a window
// manager does when the user closes it: the WM_DELETE_WINDOW protocol message.

namespace vorn_test {

// False when no X server answers or no window has that title.
bool RequestWindowClose(const char* title);

}  // namespace vorn_test
