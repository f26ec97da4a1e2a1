// Media streams on FFmpeg (MediaStream.h): the set-up steps, the hand-over of decoded
// frames and sound from the worker and their conversion into the sample's surface, on
// the thread that calls them. Decoding is the worker's (FfmpegDecoder.cpp); the clock,
// which frame is due, when the stream ends and the sound ring are the engine's
// (videoclock/).
#include <chrono>
#include <new>
#include <utility>

#include "../../common/Faults.h"
#include "../../mixer/AudioDevice.h"
#include "../../render/Canvas.h"
#include "../Clock.h"
#include "MediaPlayer.h"

namespace Vorn2DEngine::platform {
namespace {

// How long a test-clock update waits for the worker at most (real time).
constexpr auto kTestWait = std::chrono::seconds(5);
// How long the first update of a stream run from its start waits for its first frame.
constexpr auto kFirstFrameWait = std::chrono::seconds(1);

// Keeps an emptied frame for the worker's next picture (under the lock).
void Recycle(MediaPlayer& p, FramePtr picture) {
  av_frame_unref(picture.get());
  p.spare.push_back(std::move(picture));
}

// What the worker has done, for the clock's decisions (under the lock).
videoclock::DecoderProgress Progress(const MediaPlayer& p, StreamTime now) {
  videoclock::DecoderProgress d;
  d.rewinding = p.rewinding;
  d.endOfFile = p.endOfFile;
  d.stalled = p.stalled && p.checkDone == p.checkRequest;
  d.wantsMore = media::WantsMore(p);
  d.nextFrameDecoded = !p.frames.empty() && p.frames.back().start > now;
  d.soundReady = !p.ring.Active() || p.ring.Ready(p.sound, now);
  return d;
}

// Takes the frames whose time has come off the queue (under the lock), keeping the
// latest, and forgets sound that can no longer be heard.
void TakeDue(MediaPlayer& p, StreamTime now, DecodedFrame* due, bool* haveDue) {
  while (!p.frames.empty() && p.clock.IsDue(p.frames.front().start, now, *haveDue)) {
    if (*haveDue) Recycle(p, std::move(due->picture));  // passed unseen
    *due = std::move(p.frames.front());
    p.frames.pop_front();
    *haveDue = true;
  }
  p.ring.ForgetHeard(p.sound, now);
  p.changed.notify_all();
}

// 0x00RRGGBB pixels to RGB565, each channel cut to its high bits, as every other
// picture of the engine is converted.
void PackRgb565(const uint32_t* from, uint16_t* to, int count) {
  for (int i = 0; i < count; ++i) {
    const uint32_t c = from[i];
    to[i] = static_cast<uint16_t>(((c >> 8) & 0xF800) | ((c >> 5) & 0x07E0) | ((c >> 3) & 0x001F));
  }
}

// The converter's pixels as XRGB8888 pixels: the unused byte, which the converter may
// fill, is 0 as in every pixel of the display (the colour key compares all four bytes).
void CopyXrgb(const uint32_t* from, uint32_t* to, int count) {
  for (int i = 0; i < count; ++i) to[i] = from[i] & 0x00FFFFFFu;
}

// Converts the frame at the rectangle's size into the player's conversion buffer, then
// copies it into the sample's rectangle of the surface, in the surface's format.
void Render(MediaPlayer& p, const AVFrame* f) {
  const int w = p.rect.right - p.rect.left, h = p.rect.bottom - p.rect.top;
  p.scaler = sws_getCachedContext(p.scaler, f->width, f->height, static_cast<AVPixelFormat>(f->format), w, h,
                                  AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!p.scaler || !p.converted.Reserve(w, h)) return;
  uint8_t* dst[4] = {p.converted.Row(0), nullptr, nullptr, nullptr};
  int stride[4] = {p.converted.Stride(), 0, 0, 0};
  if (sws_scale(p.scaler, f->data, f->linesize, 0, f->height, dst, stride) <= 0) return;
  // A surface that lost its memory gets fresh memory for the new frame.
  if (p.surface->IsLost()) p.surface->Restore();
  Canvas* canvas = p.surface->GetDC();
  if (!canvas) return;
  const bool wide = p.pixelFormat == PixelFormat::XRGB8888;
  for (int y = 0; y < h; ++y) {
    const uint32_t* from = reinterpret_cast<const uint32_t*>(p.converted.Row(y));
    uint8_t* row = canvas->Row(p.rect.top + y);
    if (wide) {
      CopyXrgb(from, reinterpret_cast<uint32_t*>(row) + p.rect.left, w);
    } else {
      PackRgb565(from, reinterpret_cast<uint16_t*>(row) + p.rect.left, w);
    }
  }
  p.surface->ReleaseDC(canvas);
}

// Shows the latest frame whose time has come and notes the end of the file.
void Present(MediaPlayer& p) {
  const StreamTime now = p.clock.Now();
  DecodedFrame due;
  bool haveDue = false, endOfFile = false, soundDone = true;
  StreamTime nextStart = -1;
  {
    std::unique_lock<std::mutex> lock(p.mutex);
    const bool testClock = Clock::IsTestClock();
    const bool awaitFirst = p.clock.TakeFirstFrameWait();
    const auto deadline = std::chrono::steady_clock::now() + (testClock ? kTestWait : kFirstFrameWait);
    if (testClock || awaitFirst) ++p.checkRequest;
    for (;;) {
      TakeDue(p, now, &due, &haveDue);
      if (videoclock::VideoClock::WaitOver(Progress(p, now), testClock, awaitFirst, haveDue)) break;
      if (p.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
        TakeDue(p, now, &due, &haveDue);
        break;
      }
    }
    if (!p.frames.empty()) nextStart = p.frames.front().start;
    endOfFile = p.endOfFile && !p.rewinding && p.frames.empty();
    // With sound, the stream has ended once all of it was given and heard.
    if (p.ring.Active()) soundDone = p.ring.Heard(p.sound, now);
  }
  if (haveDue) {
    Render(p, due.picture.get());
    p.clock.Shown(due.start, due.duration);
    std::lock_guard<std::mutex> lock(p.mutex);
    Recycle(p, std::move(due.picture));
  }
  p.clock.NextDecoded(nextStart);
  p.ring.Pump(p.clock.Now(), p.sound, p.mutex);
  // Played to the end: the stream stops by itself and says so.
  if (p.clock.Settle(now, endOfFile, soundDone)) p.ring.Stop();
}

}  // namespace

bool ConversionBuffer::Reserve(int width, int height) {
  // A block of the converter is at most 64 bytes (16 pixels).
  constexpr int kBlockBytes = 64;
  const int64_t stride = (int64_t{width} * 4 + kBlockBytes - 1) / kBlockBytes * kBlockBytes + kBlockBytes;
  const int64_t bytes = stride * (int64_t{height} + 1);
  if (stride > INT32_MAX) return false;
  if (static_cast<size_t>(bytes) > bytes_) {
    av_free(data_);
    data_ = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(bytes)));
    bytes_ = data_ ? static_cast<size_t>(bytes) : 0;
    if (!data_) return false;
  }
  stride_ = static_cast<int>(stride);
  return true;
}

MediaPlayer::~MediaPlayer() {
  media::Close(*this);
  sws_freeContext(scaler);
}

MediaStream::MediaStream() = default;
MediaStream::~MediaStream() = default;

MediaStream* MediaStream::Create() {
  if (ShouldFail("MediaStream.Create")) return nullptr;
  // A damaged file is the engine's to report (through its results), not FFmpeg's to
  // print on standard error.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
  MediaStream* s = new (std::nothrow) MediaStream();
  if (!s) return nullptr;
  s->player_.reset(new (std::nothrow) MediaPlayer());
  if (!s->player_) {
    delete s;
    return nullptr;
  }
  return s;
}

void MediaStream::Release(MediaStream* stream) {
  if (!stream) return;
  media::StopWorker(*stream->player_);
  stream->video_.reset();
  delete stream;
}

bool MediaStream::Initialize() { return player_->steps.Initialize(); }

bool MediaStream::AddVideo(Display* display) {
  if (!player_->steps.MayAddVideo(display != nullptr, video_ != nullptr)) return false;
  video_.reset(new (std::nothrow) VideoStream(player_.get()));
  return video_ != nullptr;
}

bool MediaStream::AddAudio(AudioDevice* device) {
  if (!player_->steps.AddAudio()) return false;
  player_->device = device && device->IsOpen() ? device : nullptr;
  return true;
}

bool MediaStream::OpenFile(const char* path) {
  if (ShouldFail("MediaStream.OpenFile") || !path) return false;
  return Open(path);
}

bool MediaStream::OpenMemory(const uint8_t* data, size_t size) {
  if (!data) return false;
  player_->memory.assign(data, data + size);
  return Open(nullptr);
}

bool MediaStream::Open(const char* path) {
  MediaPlayer& p = *player_;
  if (!p.steps.Ready() || p.opened) return false;
  if (!media::Open(p, path)) {
    media::Close(p);
    return false;
  }
  p.opened = true;
  return true;
}

VideoStream* MediaStream::GetVideoStream() {
  if (ShouldFail("MediaStream.GetMediaStream") || !player_->opened) return nullptr;
  return video_.get();
}

bool MediaStream::GetState(State* state) {
  if (ShouldFail("MediaStream.GetState") || !state) return false;
  *state = player_->clock.State();
  return true;
}

bool MediaStream::SetState(State state) {
  MediaPlayer& p = *player_;
  if (ShouldFail("MediaStream.SetState") || !p.opened) return false;
  if (state == p.clock.State()) return true;
  if (state == State::Stopped) {
    p.clock.Stop();
    p.ring.Stop();
    return true;
  }
  if (p.clock.Ended()) {
    // Played to its end: from the start again.
    std::lock_guard<std::mutex> lock(p.mutex);
    for (DecodedFrame& f : p.frames) Recycle(p, std::move(f.picture));
    p.frames.clear();
    p.sound.Clear();
    p.endOfFile = false;
    p.rewinding = p.worker.joinable();
    p.changed.notify_all();
  }
  p.clock.Run();
  p.ring.Unmap();
  if (p.ring.Active()) {
    p.ring.Pump(p.clock.Now(), p.sound, p.mutex);  // nothing old is heard when it starts
    p.ring.Play();
  }
  return true;
}

VideoStream::VideoStream(MediaPlayer* player) : player_(player) {}
VideoStream::~VideoStream() = default;

VideoStream* VideoStream::SurfaceInterface() {
  if (ShouldFail("VideoStream.QueryInterface")) return nullptr;
  return this;
}

bool VideoStream::GetFormat(int* width, int* height) {
  if (ShouldFail("VideoStream.GetFormat") || !width || !height || player_->videoIndex < 0) return false;
  *width = player_->width;
  *height = player_->height;
  return true;
}

VideoSample* VideoStream::CreateSample(Surface* surface, const Rect& rect) {
  MediaPlayer& p = *player_;
  if (ShouldFail("VideoStream.CreateSample") || sample_ || !surface || p.videoIndex < 0) return nullptr;
  if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
      rect.right > surface->Width() || rect.bottom > surface->Height()) {
    return nullptr;
  }
  sample_.reset(new (std::nothrow) VideoSample(player_));
  if (!sample_) return nullptr;
  p.surface = surface;
  p.rect = rect;
  p.pixelFormat = surface->Format();
  // A device whose rate cannot be mixed plays the pictures silently.
  if (p.device && p.audioIndex >= 0 && p.ring.Create(p.device)) p.rate = p.ring.Rate();
  if (!media::StartWorker(p)) {
    // Nothing would ever be decoded: no sample, and the stream stays as it was.
    p.ring.Release();
    p.rate = 0;
    p.surface = nullptr;
    sample_.reset();
    return nullptr;
  }
  return sample_.get();
}

VideoSample::VideoSample(MediaPlayer* player) : player_(player) {}
VideoSample::~VideoSample() = default;

bool VideoSample::Update() {
  if (ShouldFail("VideoSample.Update")) return false;
  if (player_->clock.State() == MediaStream::State::Running) Present(*player_);
  return true;
}

bool VideoSample::GetSampleTimes(StreamTime* start, StreamTime* end, StreamTime* current) {
  if (ShouldFail("VideoSample.GetSampleTimes")) return false;
  if (start) *start = player_->clock.ShownStart();
  if (end) *end = player_->clock.ShownEnd();
  if (current) *current = player_->clock.Now();
  return true;
}

}  // namespace Vorn2DEngine::platform
