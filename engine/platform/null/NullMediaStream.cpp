// Media streams without a video decoder: a stream is made, initialised and given its
// video and audio as usual, but no file opens, as if every video file were unreadable,
// so LoadVideo fails at its open step and the game goes on without the video.
#include <new>

#include "../../common/Faults.h"
#include "../../videoclock/MediaSteps.h"
#include "../MediaStream.h"

namespace Vorn2DEngine::platform {

struct MediaPlayer {
  MediaSteps steps;
};

MediaStream::MediaStream() = default;
MediaStream::~MediaStream() = default;

MediaStream* MediaStream::Create() {
  if (ShouldFail("MediaStream.Create")) return nullptr;
  MediaStream* s = new (std::nothrow) MediaStream();
  if (!s) return nullptr;
  s->player_.reset(new (std::nothrow) MediaPlayer());
  if (!s->player_) {
    delete s;
    return nullptr;
  }
  return s;
}

void MediaStream::Release(MediaStream* stream) { delete stream; }

bool MediaStream::Initialize() { return player_->steps.Initialize(); }

bool MediaStream::AddVideo(Display* display) {
  if (!player_->steps.MayAddVideo(display != nullptr, video_ != nullptr)) return false;
  video_.reset(new (std::nothrow) VideoStream(player_.get()));
  return video_ != nullptr;
}

bool MediaStream::AddAudio(AudioDevice*) { return player_->steps.AddAudio(); }

bool MediaStream::OpenFile(const char*) { return !ShouldFail("MediaStream.OpenFile") && Open(nullptr); }
bool MediaStream::OpenMemory(const uint8_t*, size_t) { return Open(nullptr); }
bool MediaStream::Open(const char*) { return false; }  // no decoder reads any file

// Only an opened stream has these; none ever opens.
VideoStream* MediaStream::GetVideoStream() { return nullptr; }
bool MediaStream::GetState(State* state) {
  if (ShouldFail("MediaStream.GetState") || !state) return false;
  *state = State::Stopped;
  return true;
}
bool MediaStream::SetState(State) { return false; }

VideoStream::VideoStream(MediaPlayer* player) : player_(player) {}
VideoStream::~VideoStream() = default;
VideoStream* VideoStream::SurfaceInterface() { return ShouldFail("VideoStream.QueryInterface") ? nullptr : this; }
bool VideoStream::GetFormat(int*, int*) { return false; }
VideoSample* VideoStream::CreateSample(Surface*, const Rect&) { return nullptr; }

VideoSample::VideoSample(MediaPlayer* player) : player_(player) {}
VideoSample::~VideoSample() = default;
bool VideoSample::Update() { return false; }
bool VideoSample::GetSampleTimes(StreamTime*, StreamTime*, StreamTime*) { return false; }

}  // namespace Vorn2DEngine::platform
