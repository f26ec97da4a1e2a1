// The video system: 512 slots of video streams, each a media stream of the platform
// (engine/platform/MediaStream.h, on FFmpeg) opened on a video file, whose frames are
// decoded on the stream's own worker thread and shown in an off-screen surface of the
// graphic system's display (in the display's format, with the engine's colour key),
// while its sound plays through the sound system's device and mixer in step with them.
// The frame loop's UpdateVideos asks every stream for its next frame and raises
// VideoStarted and VideoStopped; the graphic system's DrawVideo draws the frame.
// Limits: a loaded video keeps its slot until the engine shuts down, which releases
// every stream and joins its thread; a video plays from the start again once it has
// played to its end.
#include "CVideoSystem.h"

#include <new>

#include "../common/SlotTable.h"
#include "../core/internal/DeletionWatch.h"
#include "../packs/internal/ResourcePath.h"
#include "CVideoStream.h"

namespace Vorn2DEngine {

CVideoSystem::CVideoSystem() {
  for (CVideoStream*& v : videos) v = nullptr;
}

// Whatever Deinit did not release. An update pass still running (the engine shut down
// from a handler of a video's event) stops.
CVideoSystem::~CVideoSystem() {
  internal::DeletionWatch::Deleted(this);
  internal::ReleaseAll(videos);
}

// The streams and their worker threads end with the engine.
bool CVideoSystem::Deinit() {
  internal::ReleaseAll(videos);
  return true;
}

bool CVideoSystem::Init() { return true; }

bool CVideoSystem::GetVideoCount(int* count) {
  *count = internal::CountOccupied(videos);
  return true;
}

bool CVideoSystem::LoadVideo(int slot, const char* fileName) {
  if (!internal::Vacant(videos, slot)) return false;
  CVideoStream* stream = new (std::nothrow) CVideoStream();
  if (!stream) return false;
  // From here on the slot stays occupied, whatever happens below.
  videos[slot] = stream;
  // The engine's own copy of the name, with "\" read as "/".
  char path[260];
  internal::DiskPath(fileName, path);
  return stream->Open(path);
}

bool CVideoSystem::VideoReserved(unsigned int) { return true; }

bool CVideoSystem::PlayVideo(int slot) {
  if (!IsVideoValid(slot)) return false;
  videos[slot]->Play();
  return true;
}

bool CVideoSystem::StopVideo(int slot) {
  if (!IsVideoValid(slot)) return false;
  videos[slot]->Stop();
  return true;
}

bool CVideoSystem::VideoReserved2(unsigned int, unsigned int) { return true; }

bool CVideoSystem::IsVideoValid(int slot) {
  return internal::Occupied(videos, slot);
}

bool CVideoSystem::UpdateVideos() {
  void* self = this;
  internal::DeletionWatch watch(&self, 1);
  for (int slot = 0; slot < kVideoSlots && self; ++slot) {
    if (videos[slot]) videos[slot]->Update();
  }
  return true;
}

}  // namespace Vorn2DEngine
