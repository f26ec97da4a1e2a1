#pragma once
#include <string>

namespace demo_assets {

// Writes every bitmap of the demo into `dir`; false when a file cannot be written.
bool WritePictures(const std::string& dir);

}  // namespace demo_assets
