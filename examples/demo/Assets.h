#pragma once
// The demo's assets: the files the asset generator writes into the packs and the slots
// the game loads them into. Shared by the generator (examples/demo/assets) and the game
// (examples/demo/game), so both agree on every name and number.
#include <cstdio>
#include <string>

namespace demo {

// Packs, built with packtool from the generator's output; members are bare names.
constexpr const char* kPacks[] = {"gfx.qpk", "sfx.qpk", "media.qpk"};

// Texture slots.
enum Texture {
  kTileGrass = 0,
  kTileGrassDark = 1,
  kTileDirt = 2,
  kTileStone = 3,
  kTileWall = 4,     // upper layer: a wall block, never walkable
  kTileFlowers = 5,  // upper layer
  kTileRocks = 6,    // upper layer
  kTileFog = 7,      // drawn over revealed tiles out of the hero's sight
  kTileMarker = 8,   // upper-layer marker of the clicked cell (drawn by the game)
  kTileCount = 9,

  kGuiButton = 16,
  kGuiButtonPressed = 17,
  kGuiEdit = 18,
  kGuiPanel = 19,
  kGuiCursor = 20,
  kGuiLogo = 21,
  kGuiCount = 6,

  kObjectTree = 32,
  kObjectSword = 33,
  kObjectShield = 34,
  kObjectHelmet = 35,
  kObjectTorch = 40,  // eight frames, 40 to 47
  kTorchFrames = 8,

  kHeroBase = 64,
  kGoblinBase = 160,
};

// A unit's pictures, from its base slot: idle facing each direction, four walking and
// four attacking frames per direction, four frames of falling (any direction).
enum UnitFrames {
  kIdleFrames = 0,      // + direction
  kWalkFrames = 8,      // + direction * 4 + frame
  kAttackFrames = 40,   // + direction * 4 + frame
  kDyingFrames = 72,    // + frame
  kUnitPictures = 76,
};
constexpr int kUnitWidth = 48, kUnitHeight = 64;

enum UnitKind { kHero = 0, kGoblin = 1 };
constexpr const char* kUnitKindNames[] = {"hero", "goblin"};

inline std::string TileFile(int slot) { return "tile" + std::to_string(slot) + ".bmp"; }
inline std::string GuiFile(int slot) { return "gui" + std::to_string(slot) + ".bmp"; }
inline std::string ObjectFile(int slot) { return "object" + std::to_string(slot) + ".bmp"; }
inline std::string UnitFile(int kind, int picture) {
  return std::string(kUnitKindNames[kind]) + std::to_string(picture) + ".bmp";
}

// Pixel sizes the game loads the pictures at.
struct Size {
  int width, height;
};
constexpr Size kTileSize{64, 36};
inline Size GuiSize(int slot) {
  switch (slot) {
    case kGuiButton:
    case kGuiButtonPressed: return {128, 32};
    case kGuiEdit: return {192, 28};
    case kGuiPanel: return {232, 144};
    case kGuiCursor: return {16, 16};
    default: return {256, 64};  // the logo
  }
}
inline Size ObjectSize(int slot) {
  if (slot == kObjectTree) return {64, 96};
  if (slot >= kObjectTorch) return {24, 56};
  return {32, 32};
}
constexpr Size kUnitSize{kUnitWidth, kUnitHeight};

// Calls `picture(slot, file, size)` for every picture the game loads: its texture slot,
// its file in the packs and the size it is drawn at (the generator draws it that size).
template <typename PictureFunction>
void ForEachPicture(PictureFunction picture) {
  for (int slot = 0; slot < kTileCount; ++slot) picture(slot, TileFile(slot), kTileSize);
  for (int slot = kGuiButton; slot < kGuiButton + kGuiCount; ++slot) picture(slot, GuiFile(slot), GuiSize(slot));
  for (int slot : {int(kObjectTree), int(kObjectSword), int(kObjectShield), int(kObjectHelmet)})
    picture(slot, ObjectFile(slot), ObjectSize(slot));
  for (int f = 0; f < kTorchFrames; ++f) picture(kObjectTorch + f, ObjectFile(kObjectTorch + f), ObjectSize(kObjectTorch));
  for (int p = 0; p < kUnitPictures; ++p) {
    picture(kHeroBase + p, UnitFile(kHero, p), kUnitSize);
    picture(kGoblinBase + p, UnitFile(kGoblin, p), kUnitSize);
  }
}

// The cell steps (dx, dy) of a unit's eight directions, as the engine numbers them.
constexpr int kDirectionDx[8] = {1, 0, -1, -1, -1, 0, 1, 1};
constexpr int kDirectionDy[8] = {1, 1, 1, 0, -1, -1, -1, 0};

// Sound slots and their files.
enum Sound { kSoundStep = 0, kSoundHit = 1, kSoundClick = 2, kSoundPickup = 3, kSoundFall = 4, kSoundCount = 5 };
constexpr const char* kSoundFiles[] = {"step.wav", "hit.wav", "click.wav", "pickup.wav", "fall.wav"};
constexpr int kMusicSlot = 0;
constexpr const char* kMusicFile = "theme.ogg";
constexpr int kIntroVideoSlot = 0;
constexpr const char* kIntroVideoFile = "intro.avi";
constexpr const char* kMapFile = "meadow.map";
constexpr const char* kGuiWindowFile = "demo.gui";
constexpr const char* kScriptFile = "demo.lua";

// The map: a meadow of kMapSide x kMapSide tiles with a walled yard.
constexpr int kMapSide = 20;
constexpr int kMapUnitBound = 8, kMapObjectBound = 16;

// GUI window slots (the window file holds them; the game fills in the texts).
enum Window {
  kWindowPanel = 0,      // picture behind the hero's figures
  kWindowNameLabel = 1,  // "Name"
  kWindowNameEdit = 2,   // the player's name
  kWindowHealth = 3,     // labels the game keeps up to date
  kWindowLevel = 4,
  kWindowExperience = 5,
  kWindowLanButton = 6,  // opens the LAN screen
  kWindowQuitButton = 7,
  kWindowHostButton = 8,  // the LAN screen
  kWindowSearchButton = 9,
  kWindowJoinButton = 10,
  kWindowBackButton = 11,
  kWindowLanStatus = 12,
  kWindowCount = 13,
};

}  // namespace demo
