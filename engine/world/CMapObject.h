#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A static thing on a map: a footprint of sizeX x sizeY tiles ending at the tile of
// (x, y), drawn from one of eight frame textures, optionally animated. The fields after
// the virtual table are, in order, the object record of the map file from its byte 4 on.
class CMapObject {
 public:
  enum { kFrames = 8 };

  CMapObject();
  virtual ~CMapObject();
  virtual bool Draw(int surface);
  virtual bool Update();
  virtual void HandleEvent(int type, int a, int b);

  int index;
  int map;
  int frameTextures[kFrames];
  float frame;
  unsigned char animated;
  unsigned char padding1[3];
  // The game fields are stored, saved and loaded; the engine never reads them.
  int gameField1;
  int gameField2;
  int gameField3;
  float x;
  float y;
  int width;
  int height;
  int offsetX;
  int offsetY;
  int gameField4;
  int gameField5;
  int sizeX;
  int sizeY;
  char name[260];
  unsigned char gameField6;
  unsigned char visible;
  unsigned char padding2[2];
  float animationTimer;
  int gameField7;
  int gameField8;
  int attackBonus;   // percent added to the damage of a unit holding this as its weapon
  int defenceBonus;  // percent taken from the damage a unit protected by this receives
};

}  // namespace Vorn2DEngine
