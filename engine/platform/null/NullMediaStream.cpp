// Media streams without a video decoder: a stream is made, initialised and given its
// video and audio as usual, but no file opens, as if every video file were unreadable,
// so LoadVideo fails at its open step and the game goes on without the video.
#include <new>

#include "../../common/Faults.h"
#include "../MediaStream.h"

namespace Vorn2DEngine::platform {

struct MediaPlayer {
  bool initialized = false;
  bool audioAdded = false;
  bool opened = false;  // never set: no decoder reads any file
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

bool MediaStream::Initialize() {
  if (ShouldFail("MediaStream.Initialize") || player_->initialized) return false;
  player_->initialized = true;
  return true;
}

bool MediaStream::AddVideo(Display* display) {
  if (ShouldFail("MediaStream.AddVideo") || !player_->initialized || !display || video_) return false;
  video_.reset(new (std::nothrow) VideoStream(player_.get()));
  return video_ != nullptr;
}

bool MediaStream::AddAudio(AudioDevice*) {
  if (ShouldFail("MediaStream.AddAudio") || !player_->initialized || player_->audioAdded) return false;
  player_->audioAdded = true;
  return true;
}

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
bool VideoStream::GetFormat(int*, int*) { return player_->opened; }
VideoSample* VideoStream::CreateSample(Surface*, const Rect&) { return nullptr; }

VideoSample::VideoSample(MediaPlayer* player) : player_(player) {}
VideoSample::~VideoSample() = default;
bool VideoSample::Update() { return player_->opened; }
bool VideoSample::GetSampleTimes(StreamTime*, StreamTime*, StreamTime*) { return player_->opened; }

}  // namespace Vorn2DEngine::platform
