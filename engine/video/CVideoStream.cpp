#include "CVideoStream.h"

#include <algorithm>

#include "../core/internal/DeletionWatch.h"
#include "../core/internal/RootAccess.h"
#include "../core/internal/SlotEvents.h"
#include "../graphics/CGraphicSystem.h"
#include "../graphics/internal/Surfaces.h"
#include "../platform/MediaStream.h"
#include "../render/Display.h"
#include "../sound/CSoundSystem.h"
#include "CVideoSystem.h"

namespace Vorn2DEngine {
namespace {

// A playing stream whose frames have not advanced (the sample's end time stayed the
// same) for this long of its own time counts as stopped: its decoder has stalled.
constexpr platform::StreamTime kStallTime = 2 * platform::kStreamTimeUnitsPerSecond;

}  // namespace

CVideoStream::CVideoStream()
    : playing(0),
      surface(nullptr),
      multiMediaStream(nullptr),
      videoStream(nullptr),
      directDrawStream(nullptr),
      sample(nullptr),
      endSeen_(0),
      advancedAt_(0) {}

CVideoStream::~CVideoStream() {
  internal::DeletionWatch::Deleted(this);  // an update raising an event sees it gone
  platform::MediaStream::Release(multiMediaStream);  // joins the worker before the surface goes
  delete surface;
}

bool CVideoStream::Open(const char* path) {
  CRoot* root = GetRoot();
  CGraphicSystem* graphics = root ? root->GetGraphicSystem() : nullptr;
  CSoundSystem* sound = root ? root->GetSoundSystem() : nullptr;
  platform::Display* display = graphics ? graphics->directDraw : nullptr;

  platform::MediaStream* media = platform::MediaStream::Create();
  if (!media) return false;
  // Until the file is open the stream is this step's alone: one that fails goes at once.
  if (!media->Initialize() || !media->AddVideo(display) ||
      // Its sound plays through the engine's sound device; without one, silently.
      !media->AddAudio(sound ? sound->directSound : nullptr) || !media->OpenFile(path)) {
    platform::MediaStream::Release(media);
    return false;
  }
  multiMediaStream = media;

  platform::VideoStream* video = media->GetVideoStream();
  if (!video) return false;
  videoStream = video;
  platform::VideoStream* surfaceStream = video->SurfaceInterface();
  if (!surfaceStream) return false;
  directDrawStream = surfaceStream;

  int width = 0, height = 0;
  if (!surfaceStream->GetFormat(&width, &height)) {
    LogLine("Failed to get stream format");
    return false;
  }
  surface = display->CreateSurface(width, height, graphics::kColourKey);
  if (!surface) {
    LogLine("Failed to create DirectDraw surface");
    return false;
  }
  sample = surfaceStream->CreateSample(surface, platform::Rect{0, 0, width, height});
  if (!sample) {
    LogLine("Failed to create DirectShow sample");
    return false;
  }
  return true;
}

// A stream whose loading failed before its media stream opened has nothing to run.
bool CVideoStream::Play() {
  playing = 0;
  if (!multiMediaStream || !multiMediaStream->SetState(platform::MediaStream::State::Running)) return false;
  if (!sample) return false;
  // A stall is judged from here on, not from before the stream ran again.
  platform::StreamTime start = 0;
  sample->GetSampleTimes(&start, &endSeen_, &advancedAt_);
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
  if (!sample) return false;
  if (!sample->Update()) return false;
  platform::MediaStream::State state;
  if (!multiMediaStream->GetState(&state)) return false;
  const bool running = state == platform::MediaStream::State::Running;
  if (running && playing == 0) {
    playing = 1;
    if (!RaiseForSlots(VideoStarted)) return false;
  } else if (!running && playing == 1) {
    // The stream stopped by itself: it played to the end of its file.
    playing = 0;
    if (!RaiseForSlots(VideoStopped)) return false;
  }
  platform::StreamTime start = 0, end = 0, current = 0;
  sample->GetSampleTimes(&start, &end, &current);
  // The frames stop advancing when the frame shown should have been followed by the
  // next a while ago and the sample's end time has not changed for as long: the decoder
  // has stalled. A game frame that took long is no stall: the frame then shown is a
  // later one. The stream is stopped, so that it reports that it no longer runs instead
  // of starting again at the next update.
  if (end != endSeen_) {
    endSeen_ = end;
    advancedAt_ = current;
  }
  if (playing == 1 && current - std::max(end, advancedAt_) >= kStallTime) {
    // Stopped before the event, so that a handler playing it again finds it stopped.
    playing = 0;
    multiMediaStream->SetState(platform::MediaStream::State::Stopped);
    if (!RaiseForSlots(VideoStopped)) return false;
  }
  return true;
}

// The event goes out for every slot of the video table that holds this stream; false
// when a handler deleted it (the engine shut down).
bool CVideoStream::RaiseForSlots(int type) {
  return internal::RaiseForEachSlotHolding<CVideoSystem::kVideoSlots>(this, type, 0, [] {
    CRoot* root = GetRoot();
    CVideoSystem* videos = root ? root->GetVideoSystem() : nullptr;
    return videos ? videos->videos : nullptr;
  });
}

}  // namespace Vorn2DEngine
