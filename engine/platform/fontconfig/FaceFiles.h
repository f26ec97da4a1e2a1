#pragma once
// Finding a font face's file through fontconfig, for the platform backends that open
// faces themselves (sdl, null). Not a backend of its own: each of them compiles it in.
#include <string>

namespace Vorn2DEngine::platform::face_files {

// The free sans face that is always installed with the engine's dependencies.
constexpr const char* kLastResortFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The file (and the face's index in it) that fontconfig matches for the family at a
// cell height in pixels and a weight (100..900); a missing family is matched by the
// configuration's default, a sans face. Empty when fontconfig finds nothing.
std::string Find(const char* family, int height, int weight, int* index);

}  // namespace Vorn2DEngine::platform::face_files
