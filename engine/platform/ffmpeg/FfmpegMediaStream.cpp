// Media streams on FFmpeg (MediaStream.h): the set-up steps, the stream's clock on the
// engine's tick, the presentation of decoded frames into the sample's surface and the
// sound written into a looping buffer of the engine's sound device, on the thread that
// calls them. Decoding is the worker's (FfmpegDecoder.cpp).
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "../../common/Faults.h"
#include "../../mixer/AudioDevice.h"
#include "../../mixer/SoundBuffer.h"
#include "../../render/Canvas.h"
#include "../Clock.h"
#include "MediaPlayer.h"

namespace Vorn2DEngine::platform {
namespace {

// The sound buffer holds one second; the stream's sound is written this far ahead of
// the play cursor, and silence as far again beyond it, so that a game frame of up to a
// quarter second never hears a gap and a longer one hears silence, never old sound.
constexpr int64_t kRingSeconds = 1;
constexpr int64_t kLeadDivisor = 4;
// How long a test-clock update waits for the worker at most (real time).
constexpr auto kTestWait = std::chrono::seconds(5);
// How long the first update of a stream run from its start waits for its first frame.
constexpr auto kFirstFrameWait = std::chrono::seconds(1);

int64_t FrameAt(StreamTime t, int rate) { return av_rescale(t, rate, kStreamTimeUnitsPerSecond); }

// The frames the sound buffer holds at the device's rate.
int64_t RingFrames(int rate) { return int64_t{rate} * kRingSeconds; }

// Writes `frames` ring frames from the stream's frame `first` on: samples (stereo) or,
// without them, silence.
void WriteRing(MediaPlayer& p, int64_t first, int64_t frames, const int16_t* samples) {
  if (frames <= 0) return;
  const int64_t ring = RingFrames(p.rate);
  const int64_t at = ((p.ring.cursorPos + (first - p.ring.cursorFrame)) % ring + ring) % ring;
  SoundBuffer::Region a, b;
  if (!p.buffer->Lock(static_cast<uint32_t>(at * 4), static_cast<uint32_t>(frames * 4), &a, &b, true)) return;
  const uint8_t* from = reinterpret_cast<const uint8_t*>(samples);
  for (SoundBuffer::Region* r : {&a, &b}) {
    if (!r->data) continue;
    if (from) {
      std::memcpy(r->data, from, r->bytes);
      from += r->bytes;
    } else {
      std::memset(r->data, 0, r->bytes);
    }
  }
  p.buffer->Unlock(a, b);
}

// Follows the play cursor and puts it back in step with the clock when it drifted
// beyond the tolerance (or was never mapped).
void FollowCursor(MediaPlayer& p, int64_t nowFrame) {
  uint32_t bytes = 0;
  if (!p.buffer->GetPosition(&bytes)) return;
  const int64_t pos = bytes / 4;
  RingMapping& r = p.ring;
  if (r.mapped) {
    const int64_t ring = RingFrames(p.rate);
    r.cursorFrame += ((pos - r.cursorPos) % ring + ring) % ring;
    r.cursorPos = pos;
  }
  const int64_t tolerance = FrameAt(kAudioTolerance, p.rate);
  if (!r.mapped || std::llabs(r.cursorFrame - nowFrame) > tolerance) {
    r.mapped = true;
    r.cursorFrame = nowFrame;
    r.cursorPos = pos;
    r.realEnd = r.silenceEnd = nowFrame;
  }
}

// Writes the stream's sound ahead of the play cursor as far as it is decoded, silence
// where the file has none (yet), and silence beyond.
void PumpSound(MediaPlayer& p) {
  if (!p.buffer) return;
  FollowCursor(p, FrameAt(p.Now(), p.rate));
  RingMapping& r = p.ring;
  const int64_t lead = RingFrames(p.rate) / kLeadDivisor;
  const int64_t from = std::max(r.realEnd, r.cursorFrame), to = r.cursorFrame + lead;
  int64_t realTo = from;
  if (from < to) {
    p.scratch.assign(static_cast<size_t>(to - from) * 2, 0);
    std::lock_guard<std::mutex> lock(p.mutex);
    SoundQueue& q = p.sound;
    q.DropBefore(r.cursorFrame);
    if (q.started) {
      // Before the file's first sound is silence; then its sound as far as decoded.
      const int64_t copyFrom = std::max(from, q.firstFrame), copyTo = std::min(to, q.EndFrame());
      if (copyTo > copyFrom) {
        std::memcpy(&p.scratch[static_cast<size_t>(copyFrom - from) * 2], &q.samples[q.head + static_cast<size_t>(copyFrom - q.firstFrame) * 2],
                    static_cast<size_t>(copyTo - copyFrom) * 4);
      }
      realTo = std::max(realTo, std::min(to, q.EndFrame()));
    }
    if (q.ended) realTo = to;  // nothing more will come: silence is the sound
  }
  WriteRing(p, from, realTo - from, p.scratch.data());
  r.realEnd = realTo;
  const int64_t silenceFrom = std::max(r.silenceEnd, r.realEnd), silenceTo = r.cursorFrame + 2 * lead;
  WriteRing(p, silenceFrom, silenceTo - silenceFrom, nullptr);
  r.silenceEnd = std::max(r.silenceEnd, silenceTo);
}

// Keeps an emptied frame for the worker's next picture (under the lock).
void Recycle(MediaPlayer& p, FramePtr picture) {
  av_frame_unref(picture.get());
  p.spare.push_back(std::move(picture));
}

// Under the test clock: whether the frame due now and the one after it are decoded (or
// the file ended, or the worker is stalled or waits for room), and the sound as far as
// it is written.
bool DecoderReady(const MediaPlayer& p, StreamTime now) {
  if (p.rewinding) return false;
  if (p.endOfFile || (p.stalled && p.checkDone == p.checkRequest) || !media::WantsMore(p)) return true;
  const bool framesReady = !p.frames.empty() && p.frames.back().start > now;
  const int64_t soundTo = p.buffer ? FrameAt(now, p.rate) + RingFrames(p.rate) / kLeadDivisor : 0;
  const bool soundReady = !p.buffer || p.sound.ended || (p.sound.started && p.sound.EndFrame() >= soundTo);
  return framesReady && soundReady;
}

// Whether an update can stop waiting for the worker (under the lock): on the test clock
// once the decoder is ready; on the real clock it waits only in the first update of a
// stream run from its start, until the first frame is taken (or the file ended, or the
// worker is stalled).
bool WaitOver(const MediaPlayer& p, StreamTime now, bool testClock, bool awaitFirst, bool haveDue) {
  if (testClock) return DecoderReady(p, now);
  if (!awaitFirst || haveDue) return true;
  return !p.rewinding && (p.endOfFile || (p.stalled && p.checkDone == p.checkRequest));
}

// Takes the frames whose time has come off the queue (under the lock), keeping the
// latest, and forgets sound that can no longer be heard. Before any frame has been
// shown, the first one counts as come: it is the picture until the next is due, also
// when the file's pictures start a little after its sound.
void TakeDue(MediaPlayer& p, StreamTime now, DecodedFrame* due, bool* haveDue) {
  while (!p.frames.empty() && (p.frames.front().start <= now || (!p.shownAny && !*haveDue))) {
    if (*haveDue) Recycle(p, std::move(due->picture));  // passed unseen
    *due = std::move(p.frames.front());
    p.frames.pop_front();
    *haveDue = true;
  }
  if (p.buffer) p.sound.DropBefore(FrameAt(now - kAudioTolerance, p.rate) - 1);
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
  const StreamTime now = p.Now();
  DecodedFrame due;
  bool haveDue = false, endOfFile = false, soundDone = true;
  StreamTime nextStart = -1;
  {
    std::unique_lock<std::mutex> lock(p.mutex);
    const bool testClock = Clock::IsTestClock();
    // The first update after the stream ran from its start waits for the first frame.
    const bool awaitFirst = p.awaitFirstFrame;
    p.awaitFirstFrame = false;
    const auto deadline = std::chrono::steady_clock::now() + (testClock ? kTestWait : kFirstFrameWait);
    if (testClock || awaitFirst) ++p.checkRequest;
    for (;;) {
      TakeDue(p, now, &due, &haveDue);
      if (WaitOver(p, now, testClock, awaitFirst, haveDue)) break;
      if (p.changed.wait_until(lock, deadline) == std::cv_status::timeout) {
        TakeDue(p, now, &due, &haveDue);
        break;
      }
    }
    if (!p.frames.empty()) nextStart = p.frames.front().start;
    endOfFile = p.endOfFile && !p.rewinding && p.frames.empty();
    // With sound, the stream has ended once all of it was given and heard.
    if (p.buffer) soundDone = p.sound.ended && (!p.sound.started || FrameAt(now, p.rate) >= p.sound.EndFrame());
  }
  if (haveDue) {
    Render(p, due.picture.get());
    p.shownAny = true;
    p.shownStart = due.start;
    p.shownEnd = due.start + due.duration;
    std::lock_guard<std::mutex> lock(p.mutex);
    Recycle(p, std::move(due.picture));
  }
  if (nextStart > p.shownStart && p.shownAny) p.shownEnd = nextStart;
  PumpSound(p);
  if (endOfFile && soundDone && now >= p.shownEnd) {
    // Played to the end: the stream stops by itself and says so.
    p.position = now;
    p.state = MediaStream::State::Stopped;
    p.ended = true;
    if (p.buffer) p.buffer->Stop();
  } else if (endOfFile && now > p.shownEnd) {
    // The sound goes on after the last picture, which stays shown until the stream ends.
    p.shownEnd = now;
  }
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
  delete buffer;
}

StreamTime MediaPlayer::Now() const {
  if (state != MediaStream::State::Running) return position;
  const uint32_t elapsed = Clock::Ticks() - runTicks;  // wraps with the tick
  return position + static_cast<StreamTime>(elapsed) * kStreamTimeUnitsPerMillisecond;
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

bool MediaStream::Initialize() {
  if (ShouldFail("MediaStream.Initialize") || player_->initialized) return false;
  player_->initialized = true;
  return true;
}

bool MediaStream::AddVideo(Display* display) {
  if (ShouldFail("MediaStream.AddVideo") || !player_->initialized || !display || video_) return false;
  video_.reset(new (std::nothrow) VideoStream(player_.get()));
  if (!video_) return false;
  player_->display = display;
  return true;
}

bool MediaStream::AddAudio(AudioDevice* device) {
  if (ShouldFail("MediaStream.AddAudio") || !player_->initialized || player_->audioAdded) return false;
  player_->audioAdded = true;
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
  if (!p.initialized || !p.audioAdded || p.opened) return false;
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
  *state = player_->state;
  return true;
}

bool MediaStream::SetState(State state) {
  MediaPlayer& p = *player_;
  if (ShouldFail("MediaStream.SetState") || !p.opened) return false;
  if (state == p.state) return true;
  if (state == State::Stopped) {
    p.position = p.Now();
    p.state = State::Stopped;
    if (p.buffer) p.buffer->Stop();
    return true;
  }
  if (p.ended) {
    // Played to its end: from the start again.
    std::lock_guard<std::mutex> lock(p.mutex);
    for (DecodedFrame& f : p.frames) Recycle(p, std::move(f.picture));
    p.frames.clear();
    p.sound.Clear();
    p.endOfFile = false;
    p.rewinding = p.worker.joinable();
    p.changed.notify_all();
    p.ended = false;
    p.position = 0;
    p.shownAny = false;
    p.shownStart = p.shownEnd = 0;
  }
  p.awaitFirstFrame = !p.shownAny;
  p.runTicks = Clock::Ticks();
  p.state = State::Running;
  p.ring.mapped = false;
  if (p.buffer) {
    PumpSound(p);  // nothing old is heard when it starts
    p.buffer->Play(true);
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
  if (p.device && p.audioIndex >= 0) {
    SampleFormat format;
    format.channels = 2;
    format.rate = static_cast<unsigned>(p.device->Rate());
    format.bitsPerSample = 16;
    format.blockAlign = 4;
    p.buffer = p.device->CreateBuffer(format, static_cast<uint32_t>(RingFrames(p.device->Rate()) * 4));
    // A device whose rate cannot be mixed plays the pictures silently.
    if (p.buffer) p.rate = p.device->Rate();
  }
  if (!media::StartWorker(p)) {
    // Nothing would ever be decoded: no sample, and the stream stays as it was.
    delete p.buffer;
    p.buffer = nullptr;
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
  if (player_->state == MediaStream::State::Running) Present(*player_);
  return true;
}

bool VideoSample::GetSampleTimes(StreamTime* start, StreamTime* end, StreamTime* current) {
  if (ShouldFail("VideoSample.GetSampleTimes")) return false;
  if (start) *start = player_->shownStart;
  if (end) *end = player_->shownEnd;
  if (current) *current = player_->Now();
  return true;
}

}  // namespace Vorn2DEngine::platform
