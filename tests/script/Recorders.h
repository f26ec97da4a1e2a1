#pragma once
// Test doubles of the subsystems the Lua libraries reach: each records the calls it
// receives as text, such as "PlaySound(1,true)", in the order they come.
#include <string>
#include <vector>

#include "core/CConsole.h"
#include "core/CLogManager.h"
#include "graphics/CGraphicSystem.h"
#include "script/CLUA.h"
#include "sound/CSoundSystem.h"
#include "video/CVideoSystem.h"

namespace vorn_test {

std::vector<std::string>& Calls();

// Loaders change the file name they are given in place, as pack extraction does; the
// doubles overwrite the whole 260-character buffer after recording it.
class RecordingGraphics : public Vorn2DEngine::CGraphicSystem {
 public:
  bool LoadTexture(int slot, char* fileName, int width, int height) override;
};

// Playing a sound raises its start event, as the sound system does.
class RecordingSound : public Vorn2DEngine::CSoundSystem {
 public:
  bool LoadSound(int slot, char* file) override;
  bool PlaySound(int slot, bool loop) override;
  bool StopSound(int slot) override;
  bool LoadMusic(int slot, char* file) override;
  bool PlayMusic(int slot, bool loop) override;
  bool StopMusic(int slot) override;
};

class RecordingVideo : public Vorn2DEngine::CVideoSystem {
 public:
  bool LoadVideo(int slot, const char* fileName) override;
  bool PlayVideo(int slot) override;
  bool StopVideo(int slot) override;
};

class RecordingLog : public Vorn2DEngine::CLogManager {
 public:
  bool Log(const char* text) override;
};

// Records the name, then runs the file as the script host does.
class RecordingLUA : public Vorn2DEngine::CLUA {
 public:
  bool DoFile(const char* fileName) override;
};

// Keeps every line added, with its colour, besides the console's eight.
class RecordingConsole : public Vorn2DEngine::CConsole {
 public:
  bool AddLine(const char* text, unsigned int colour) override;
  struct Line {
    std::string text;
    unsigned int colour;
  };
  std::vector<Line> added;
};

}  // namespace vorn_test
