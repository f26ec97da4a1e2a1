#pragma once
// The demo game: an intro video, then an isometric meadow where the hero walks where
// the player clicks, picks up a sword, a shield and a helmet and fights the goblins that
// come for him; a GUI panel with the player's name and the hero's figures; a LAN screen
// that hosts a session or searches for one and joins it; streamed music; the console on
// screen. Game reactions (sounds, log lines, quitting) are in the Lua script demo.lua.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../../../engine/core/Vorn2DEngine.h"
#include "ScriptedInput.h"

namespace demo {

struct Options {
  std::string data;    // the folder of the packs
  std::string input;   // a scripted input file, or empty
  std::string report;  // where to write the outcome at the end, or empty
  int frames = 0;      // quit after this many frames; 0 for no limit
  int fps = 60;        // frames per second kept by waiting; 0 runs flat out
  unsigned port = 2350;           // the LAN session's port
  std::string host = "localhost";  // where the LAN search looks
};

// Reads the command line; false with a message when it is not understood.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error);

enum class Screen { Intro, Play, Lan };

constexpr int kScreenWidth = 800, kScreenHeight = 600;
constexpr int kMap = 0;         // the world's map slot the meadow is loaded into
constexpr int kMapSurface = 0;  // the render surface the map is drawn on: the camera

// One unit the game drives, beside the engine's record of it.
struct Fighter {
  int slot = -1;
  int kind = 0;        // kHero or kGoblin
  int fellFrame = -1;  // the frame its fall was noted in; -1 while it stands
  int orderFrame = -1000;
  int targetX = -1, targetY = -1;
};

class Demo {
 public:
  // Loads the packs and every asset into the engine; false when something the game
  // cannot do without is missing (the reason is on standard error).
  bool Start(Vorn2DEngine::CRoot* root, const Options& options);
  void Frame();
  void Event(int type, int a, int b);
  // Writes the report and deletes the game's GUI windows; before the root's Shutdown.
  void Finish();

 private:
  bool OpenPacks();
  void LoadTextures();
  void LoadSounds();
  void LoadMusic();
  bool LoadGui();
  bool LoadScript();
  void StartIntro();
  bool BuildWorld();
  void PlaceUnit(int slot, int kind, float x, float y);
  void PlaceObject(int slot, int firstTexture, int frames, float x, float y, int attackBonus, int defenceBonus);
  void EndIntro();
  void StartMusic();

  void UpdateWorld();
  void UpdateHero();
  void UpdateGoblin(Fighter& goblin);
  void Attack(Vorn2DEngine::CUnit* unit, const Vorn2DEngine::CUnit* target);
  void NoteFalls();
  void NoteFall(Fighter& fighter);
  void Revive(Fighter& fighter);
  void PickUpObjects();
  void UpdateLabels();
  void NoteName();
  void FollowHero();

  void DrawIntro();
  void DrawPlay();
  void DrawHealthBars();
  void DrawConsole();
  void DrawCursor();

  void ClickMap();
  void ClickWindow(int slot);
  void ShowLan(bool show);
  void Host();
  void Search();
  void Join();
  void SetLanStatus(const std::string& text);
  void PollNetwork();
  void SendName(Vorn2DEngine::CNetworkSession* session);
  std::string PlayerName() const;  // the name box's text, or "player"

  bool OverWindow(int x, int y) const;
  void TileCentre(int tx, int ty, int* sx, int* sy) const;
  Vorn2DEngine::CUnit* Unit(int slot) const;
  Vorn2DEngine::CMap* Map() const;
  void Say(const std::string& text, unsigned colour);
  void CallScript(const std::string& function, const std::string& a, const std::string& b = "");
  void Pace();

  Vorn2DEngine::CRoot* root_ = nullptr;
  Options options_;
  ScriptedInput scripted_;
  Screen screen_ = Screen::Intro;
  int frame_ = 0;
  bool videoLoaded_ = false, videoOver_ = false;
  Fighter hero_;
  Fighter goblins_[3];
  int clickedX_ = -1, clickedY_ = -1;
  bool moveOrdered_ = false;
  int heroFalls_ = 0, goblinsDefeated_ = 0, pickups_ = 0, musicStarts_ = 0;
  std::string name_;
  int shownFigures_[3] = {-1, -1, -1};  // what the health, level and experience labels show
  bool hosting_ = false, joined_ = false;
  std::map<unsigned, std::string> peerNames_;  // the names the other players sent, by peer
  std::string message_;                         // the buffer received messages are taken into
  long long lastFrameNs_ = 0;
  std::vector<std::pair<int, long long>> heapSamples_;  // (frame, bytes of heap in use) every 10,000 frames
};

}  // namespace demo
