/*
 * Turns each call that reaches a double into one line of text in a single shared list, so that
 * tests can compare calls across subsystems in order. Each entry is added before any further
 * effect, such as overwriting a name, raising an event or running a file. Calls caused by that
 * effect therefore come after it. Console lines are kept apart, in the console double itself.
 */
#include "Recorders.h"

#include <cstring>

#include "core/internal/RootAccess.h"

namespace vorn_test {
namespace {

std::string B(bool v) { return v ? "true" : "false"; }
std::string I(int v) { return std::to_string(v); }

void Record(const std::string& call) { Calls().push_back(call); }

// Writes 259 characters and a zero at index 259, so the caller's buffer must hold 260 writable
// characters however short the name is.
void Scribble(char* fileName) {
  std::memset(fileName, 'X', 259);
  fileName[259] = '\0';
}

}  // namespace

std::vector<std::string>& Calls() {
  // Built on first use and kept until the program ends, so tests must clear it themselves.
  static std::vector<std::string> calls;
  return calls;
}

bool RecordingGraphics::LoadTexture(int slot, char* fileName, int width, int height) {
  Record("LoadTexture(" + I(slot) + "," + fileName + "," + I(width) + "," + I(height) + ")");
  Scribble(fileName);
  return true;
}

bool RecordingSound::LoadSound(int slot, char* file) {
  Record("LoadSound(" + I(slot) + "," + file + ")");
  Scribble(file);
  return true;
}
bool RecordingSound::PlaySound(int slot, bool loop) {
  Record("PlaySound(" + I(slot) + "," + B(loop) + ")");
  // The handler runs inside this call, and what it logs lands behind the PlaySound entry.
  Vorn2DEngine::RaiseEvent(Vorn2DEngine::SoundStarted, slot, 0);
  return true;
}
bool RecordingSound::StopSound(int slot) {
  Record("StopSound(" + I(slot) + ")");
  return true;
}
bool RecordingSound::LoadMusic(int slot, char* file) {
  Record("LoadMusic(" + I(slot) + "," + file + ")");
  Scribble(file);
  return true;
}
bool RecordingSound::PlayMusic(int slot, bool loop) {
  Record("PlayMusic(" + I(slot) + "," + B(loop) + ")");
  return true;
}
bool RecordingSound::StopMusic(int slot) {
  Record("StopMusic(" + I(slot) + ")");
  return true;
}

bool RecordingVideo::LoadVideo(int slot, const char* fileName) {
  Record("LoadVideo(" + I(slot) + "," + fileName + ")");
  return true;
}
bool RecordingVideo::PlayVideo(int slot) {
  Record("PlayVideo(" + I(slot) + ")");
  return true;
}
bool RecordingVideo::StopVideo(int slot) {
  Record("StopVideo(" + I(slot) + ")");
  return true;
}

bool RecordingLog::Log(const char* text) {
  Record(std::string("Log(") + text + ")");
  return true;
}

bool RecordingLUA::DoFile(const char* fileName) {
  Record(std::string("DoFile(") + fileName + ")");
  // The base class really runs the file, so errors and nested calls behave as in the engine.
  return CLUA::DoFile(fileName);
}

bool RecordingConsole::AddLine(const char* text, unsigned int colour) {
  added.push_back({text, colour});
  return CConsole::AddLine(text, colour);
}

}  // namespace vorn_test
