#include "CVideoStream.h"

#include <algorithm>

#include "../core/internal/RootAccess.h"
#include "../graphics/CGraphicSystem.h"
#include "../platform/Display.h"
#include "../platform/MediaStream.h"
#include "../sound/CSoundSystem.h"
#include "CVideoSystem.h"

namespace Vorn2DEngine {
namespace {

constexpr uint32_t kColourKey = 0x00FF00FF;

// A playing stream whose frame should have been followed by another this long ago
// counts as stopped: its decoder has stalled.
constexpr platform::StreamTime kStallTime = 2 * platform::kStreamTimeUnitsPerSecond;

}  // namespace

CVideoStream::CVideoStream()
    : playing(0),
      surface(nullptr),
      multiMediaStream(nullptr),
      videoStream(nullptr),
      directDrawStream(nullptr),
      sample(nullptr),
      media_(nullptr),
      surfaceStream_(nullptr),
      sample_(nullptr),
      playedFrom_(0) {}

CVideoStream::~CVideoStream() {
  platform::MediaStream::Release(media_);  // joins the worker before the surface goes
  delete surface;
}

bool CVideoStream::Open(const char* path) {
  CRoot* root = GetRoot();
  CGraphicSystem* graphics = root ? root->GetGraphicSystem() : nullptr;
  CSoundSystem* sound = root ? root->GetSoundSystem() : nullptr;
  platform::Display* display = graphics ? graphics->directDraw : nullptr;

  media_ = platform::MediaStream::Create();
  if (!media_) return false;
  if (!media_->Initialize()) return false;
  if (!media_->AddVideo(display)) return false;
  // Its sound plays through the engine's sound device; without one, silently.
  if (!media_->AddAudio(sound ? sound->directSound : nullptr)) return false;
  if (!media_->OpenFile(path)) return false;
  multiMediaStream = media_;

  platform::VideoStream* video = media_->GetVideoStream();
  if (!video) return false;
  videoStream = video;
  surfaceStream_ = video->SurfaceInterface();
  if (!surfaceStream_) return false;
  directDrawStream = surfaceStream_;

  int width = 0, height = 0;
  if (!surfaceStream_->GetFormat(&width, &height)) {
    LogLine("Failed to get stream format");
    return false;
  }
  surface = display->CreateSurface(width, height, kColourKey);
  if (!surface) {
    LogLine("Failed to create DirectDraw surface");
    return false;
  }
  sample_ = surfaceStream_->CreateSample(surface, platform::Rect{0, 0, width, height});
  if (!sample_) {
    LogLine("Failed to create DirectShow sample");
    return false;
  }
  sample = sample_;
  return true;
}

// A stream whose loading failed before its media stream opened has nothing to run.
bool CVideoStream::Play() {
  playing = 0;
  if (!multiMediaStream || !multiMediaStream->SetState(platform::MediaStream::State::Running)) return false;
  if (!sample_) return false;
  // A stall is judged from here on, not from before the stream ran again.
  platform::StreamTime start = 0, end = 0;
  sample_->GetSampleTimes(&start, &end, &playedFrom_);
  if (!Update()) return false;
  playing = 1;
  return true;
}

// Cleared first, so that a stop by the game never counts as the frames stopping.
bool CVideoStream::Stop() {
  playing = 0;
  return multiMediaStream && multiMediaStream->SetState(platform::MediaStream::State::Stopped);
}

bool CVideoStream::Update() {
  if (!sample_) return false;
  if (!sample_->Update()) return false;
  platform::MediaStream::State state;
  if (!multiMediaStream->GetState(&state)) return false;
  const bool running = state == platform::MediaStream::State::Running;
  if (running && playing == 0) {
    playing = 1;
    RaiseForSlots(VideoStarted);
  } else if (!running && playing == 1) {
    // The stream stopped by itself: it played to the end of its file.
    playing = 0;
    RaiseForSlots(VideoStopped);
  }
  platform::StreamTime start = 0, end = 0, current = 0;
  sample_->GetSampleTimes(&start, &end, &current);
  // The frames stop advancing when the frame shown should long have been followed by
  // the next (or, before any, since the stream was played): the decoder has stalled. The stream is stopped, so that it reports that
  // it no longer runs instead of starting again at the next update.
  if (playing == 1 && current - std::max(end, playedFrom_) >= kStallTime) {
    playing = 0;
    RaiseForSlots(VideoStopped);
    multiMediaStream->SetState(platform::MediaStream::State::Stopped);
  }
  return true;
}

// The event goes out for every slot of the video table that holds this stream.
void CVideoStream::RaiseForSlots(int type) {
  CRoot* root = GetRoot();
  CVideoSystem* videos = root ? root->GetVideoSystem() : nullptr;
  if (!videos) return;
  for (int slot = 0; slot < CVideoSystem::kVideoSlots; ++slot) {
    if (videos->videos[slot] == this) RaiseEvent(type, slot, 0);
  }
}

}  // namespace Vorn2DEngine
