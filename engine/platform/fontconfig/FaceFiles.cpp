// Font face files through fontconfig.
#include "FaceFiles.h"

#include <fontconfig/fontconfig.h>

namespace Vorn2DEngine::platform::face_files {

std::string Find(const char* family, int height, int weight, int* index) {
  std::string path;
  // Repeated calls are cheap: once the configuration is loaded, FcInit does nothing more. On this
  // and the other empty returns before a match, *index is left unwritten.
  if (!FcInit()) return path;
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return path;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  // Fontconfig has its own weight scale: 400 becomes 80, 700 becomes 200.
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddDouble(pattern, FC_PIXEL_SIZE, height);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Both substitutions must precede FcFontMatch, which expects a completed pattern.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  // A missing family is matched by the configuration's default, a sans face.
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  if (match) {
    FcChar8* file = nullptr;
    // The string belongs to match, so it is copied into path before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file)
      path = reinterpret_cast<const char*>(file);
    if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return path;
}

}  // namespace Vorn2DEngine::platform::face_files
