#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A bitmap loaded into an off-screen surface of the caller's size.
class CTexture {
 public:
  /// Makes a texture without a picture.
  CTexture();
  /// Releases the surface, when present.
  virtual ~CTexture();
  /// Makes the surface again and reloads the picture from the file it was loaded from, at the
  /// stored width and height; `DrawTexture` calls it when the surface was lost. False when
  /// that fails: the texture then holds no picture.
  virtual bool Reload();

  /// The texture's slot in the graphic system's table.
  int index;
  /// The off-screen surface holding the picture, owned; null when it holds none.
  platform::Surface* surface;
  /// The width asked of `LoadTexture`, in pixels: the picture is scaled to it.
  int width;
  /// The height asked of `LoadTexture`, in pixels.
  int height;
  /// The file name as the game gave it to `LoadTexture`, cut at 259 characters.
  char fileName[260];

 private:
  friend class CGraphicSystem;
  bool Discard();  // drops the surface after a failed reload; false

  // The graphic system that loaded it, and the file its loader really opened (the
  // extracted copy, or the name as the caller gave it), which Reload reads again.
  CGraphicSystem* owner_;
  char sourcePath_[260];
};

}  // namespace Vorn2DEngine
