#include "CVideoSystem.h"

#include "CVideoStream.h"
#include "../core/internal/SlotTable.h"

namespace Vorn2DEngine {

CVideoSystem::CVideoSystem() {
  for (CVideoStream*& v : videos) v = nullptr;
}

// A loaded video occupies its slot until the process ends.
CVideoSystem::~CVideoSystem() {}

bool CVideoSystem::Deinit() { return true; }
bool CVideoSystem::Init() { return true; }

bool CVideoSystem::GetVideoCount(int* count) {
  *count = internal::CountOccupied(videos);
  return true;
}

bool CVideoSystem::LoadVideo(int, const char*) { return false; }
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
  for (CVideoStream* v : videos) {
    if (v) v->Update();
  }
  return true;
}

}  // namespace Vorn2DEngine
