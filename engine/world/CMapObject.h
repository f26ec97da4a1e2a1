#pragma once
#include "../core/Types.h"

namespace Vorn2DEngine {

// A static thing on a map: a footprint of sizeX x sizeY tiles ending at the tile of
// (x, y), drawn from one of eight frame textures, optionally animated. The fields after
// the virtual table are, in order, the object record of the map file from its byte 4 on.
class CMapObject {
 public:
  /// Eight frame textures.
  enum { kFrames = 8 };

  /// Makes an object at (0, 0) of map 0, slot 0, of size 0 x 0: every frame texture -1, not
  /// animated, `gameField3` -1, every other field 0. `CWorldManager::CreateMapObject`
  /// makes the objects of a map.
  CMapObject();
  /// Deletes the object.
  virtual ~CMapObject();
  /// Draws `frameTextures[frame]` (the whole part of `frame`; nothing outside 0 to 7 or for
  /// -1) onto the target `surface` at `width` x `height`, centred on its position's
  /// diamond with its bottom edge at the diamond's bottom corner (32 pixels below the top
  /// of the tile's box), moved by `offsetX`, `offsetY`. Always true. The map's `Draw`
  /// calls it for the objects it shows.
  virtual bool Draw(int surface);
  /// In ticks of 0.01 seconds of the root's `frameTime` (`animationTimer` keeps the rest):
  /// while `animated`, `frame` goes up by 0.1 a tick, ten frames a second, and starts
  /// again from 0 once past 7. True.
  virtual bool Update();
  /// Does nothing.
  virtual void HandleEvent(int type, int a, int b);

  /// The object's slot in its map.
  int index;
  /// The map slot it was made in (for a loaded object, the one it was saved from).
  int map;
  /// The texture slots of its eight frames; -1 draws nothing.
  int frameTextures[kFrames];
  /// The frame shown, 0 to just above 7; its whole part picks the texture.
  float frame;
  /// Not 0: `Update` cycles the frames.
  unsigned char animated;
  /// Padding; loaded and saved.
  unsigned char padding1[3];
  // The game fields are stored, saved and loaded; the engine never reads them.
  /// A game field; the engine never reads it.
  int gameField1;
  /// A game field; the engine never reads it.
  int gameField2;
  /// A game field; the engine never reads it. -1 at first.
  int gameField3;
  /// The position in tile units: the tile its footprint ends at. At a negative position the
  /// object is not drawn.
  float x;
  /// The position in tile units: the tile its footprint ends at. At a negative position the
  /// object is not drawn.
  float y;
  /// The width it is drawn at, in pixels.
  int width;
  /// The height it is drawn at, in pixels.
  int height;
  /// Pixels its picture is moved right by.
  int offsetX;
  /// Pixels its picture is moved down by.
  int offsetY;
  /// A game field; the engine never reads it.
  int gameField4;
  /// A game field; the engine never reads it.
  int gameField5;
  /// The footprint's columns, ending at the position's column: it places the object in the
  /// drawing order, and with fog the footprint's first tile must be revealed for it to be
  /// drawn. It does not block walking (the tiles' walkable bytes do).
  int sizeX;
  /// The footprint's rows, ending at the position's row, as `sizeX`.
  int sizeY;
  /// The object's name, at most 259 characters; the engine only loads and saves it.
  char name[260];
  /// A game field; the engine never reads it.
  unsigned char gameField6;
  /// 1 while within the sight of the map's viewer (set each frame while there is one);
  /// drawing does not look at it.
  unsigned char visible;
  /// Padding; loaded and saved.
  unsigned char padding2[2];
  /// Frame time not yet run as ticks; a loaded record must hold less than a minute.
  float animationTimer;
  /// A game field; the engine never reads it.
  int gameField7;
  /// A game field; the engine never reads it.
  int gameField8;
  /// Percent added to the damage of a unit holding this object as its weapon
  /// (`CUnit::equipment[1]`).
  int attackBonus;   // percent added to the damage of a unit holding this as its weapon
  /// Percent taken from the damage a unit protected by this object receives
  /// (`CUnit::equipment` 0, 2 and 3).
  int defenceBonus;  // percent taken from the damage a unit protected by this receives
};

}  // namespace Vorn2DEngine
