/*
 * Shows and animates one map object. Update turns elapsed frame time into ticks that advance a
 * fractional frame number, and Draw uses the whole part of that number to pick the texture.
 */
#include "CMapObject.h"

#include "../common/Strings.h"
#include "internal/WorldAccess.h"

namespace Vorn2DEngine {

CMapObject::CMapObject()
    : index(0), map(0), frame(0.0f), animated(0), padding1(), gameField1(0), gameField2(0), gameField3(-1),
      x(0.0f), y(0.0f), width(0), height(0), offsetX(0), offsetY(0), gameField4(0), gameField5(0), sizeX(0),
      sizeY(0), name(), gameField6(0), visible(0), padding2(), animationTimer(0.0f), gameField7(0),
      gameField8(0), attackBonus(0), defenceBonus(0) {
  // Zero would be an ordinary texture slot, so empty frames need -1.
  for (int& t : frameTextures) t = -1;
}

CMapObject::~CMapObject() {}

bool CMapObject::Draw(int surface) {
  int left, top;
  internal::PictureCorner(x, y, offsetX, offsetY, width, height, 32, &left, &top);
  const int f = internal::Trunc(frame);
  // The frame number is a public field, so its range is checked before it indexes the eight
  // textures.
  if (f >= 0 && f < kFrames) internal::DrawPicture(frameTextures[f], left, top, width, height, surface);
  return true;
}

// Ten frames a second while animated: 0.1 of a frame per 0.01 seconds, from just above 7
// back to the start.
bool CMapObject::Update() {
  internal::RunTicks(animationTimer, internal::FrameTime(), [this] {
    if (animated) {
      // Testing before the step keeps the frame at about 7.1 or less, so its whole part stays a
      // valid index; from 7.1 the next tick gives 0.1.
      if (frame > 7.0f) frame = 0.0f;
      frame += 0.1f;
    }
    return true;
  });
  return true;
}

void CMapObject::HandleEvent(int, int, int) {}

}  // namespace Vorn2DEngine
