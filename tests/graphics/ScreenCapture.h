#pragma once
// The picture the X server shows on its screen (the DISPLAY of the environment).
#include <cstdint>
#include <vector>

namespace vorn_test {

// The screen's pixels as 0x00RRGGBB, row by row; false when no X server answers.
bool CaptureScreen(std::vector<uint32_t>* pixels, int* width, int* height);

}  // namespace vorn_test
