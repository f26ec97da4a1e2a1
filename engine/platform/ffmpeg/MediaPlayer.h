#pragma once
// The FFmpeg backend's state of one media stream: the demuxer and decoders driven by the
// worker thread, the queues of decoded frames and resampled sound it hands to the main
// thread, and the main thread's conversion. The clock, its decisions and the sound
// ring are the engine's (videoclock/).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "../../render/Display.h"
#include "../../videoclock/MediaSteps.h"
#include "../../videoclock/SoundRing.h"
#include "../../videoclock/VideoClock.h"
#include "../MediaStream.h"

namespace Vorn2DEngine::platform {

struct FreeFrame {
  void operator()(AVFrame* f) const { av_frame_free(&f); }
};
typedef std::unique_ptr<AVFrame, FreeFrame> FramePtr;

// A picture in 0x00RRGGBB pixels that the converter writes into before it is copied into
// the surface. The converter writes whole blocks of pixels: it may write a block's worth
// beyond the end of a row or of the whole picture, and leaves the last pixels of a row
// unconverted when the row has no room for a whole block; the rows here have that room
// and a spare row follows the last.
class ConversionBuffer {
 public:
  ~ConversionBuffer() { av_free(data_); }
  // Room for width x height pixels; false when there is no memory.
  bool Reserve(int width, int height);
  uint8_t* Row(int y) const { return data_ + static_cast<size_t>(y) * stride_; }
  int Stride() const { return stride_; }

 private:
  uint8_t* data_ = nullptr;
  int stride_ = 0;
  size_t bytes_ = 0;
};

// One decoded picture, converted to the display's format only when it is shown.
struct DecodedFrame {
  StreamTime start = 0;
  StreamTime duration = 0;
  FramePtr picture;
};

struct MediaPlayer {
  enum { kQueuedFrames = 8, kMaxQueuedFrames = 32 };

  // Set-up, on the main thread before the worker starts.
  MediaSteps steps;
  AudioDevice* device = nullptr;
  bool opened = false;

  // Demuxing and decoding: the worker's alone once it runs.
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  int fd = -1;                  // the file's descriptor, the only thing FFmpeg reads
  std::vector<uint8_t> memory;  // a file opened from memory
  int64_t memoryPos = 0;
  int videoIndex = -1, audioIndex = -1;
  AVCodecContext* videoCodec = nullptr;
  AVCodecContext* audioCodec = nullptr;
  SwrContext* resampler = nullptr;
  AVChannelLayout resamplerLayout{};
  int resamplerRate = 0, resamplerFormat = -1;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int64_t fileStart = 0;  // in AV_TIME_BASE units
  int width = 0, height = 0;
  std::vector<int16_t> resampled;

  // The target, fixed when the sample is created.
  Surface* surface = nullptr;
  Rect rect{0, 0, 0, 0};
  PixelFormat pixelFormat = PixelFormat::XRGB8888;
  int rate = 0;  // the sound device's output rate; 0 without sound

  // Shared between the worker and the main thread, under `mutex`.
  std::mutex mutex;
  std::condition_variable changed;
  std::thread worker;
  bool quit = false;
  std::atomic<bool> interrupted{false};  // set before the worker is joined: reads end
  bool endOfFile = false;    // the worker has read and drained the whole file
  bool stalled = false;      // the worker is held by the "MediaStream.Decode" fault
  // A test-clock update asks the worker to look at the fault again before it believes
  // a stall: the worker answers by copying the request number.
  uint64_t checkRequest = 0, checkDone = 0;
  bool rewinding = false;    // the main thread asked to play from the start again
  std::deque<DecodedFrame> frames;
  std::vector<FramePtr> spare;  // emptied frames for reuse
  videoclock::SoundQueue sound;

  // The clock, the presentation and the sound, main thread only.
  videoclock::VideoClock clock;
  SwsContext* scaler = nullptr;
  ConversionBuffer converted;  // the frame shown, before it is copied into the surface
  videoclock::SoundRing ring;

  ~MediaPlayer();
};

namespace media {

// Opens the demuxer on player.format (a file name, or player.memory when `path` is
// null), finds the primary streams and opens their decoders. False when nothing can be
// played.
bool Open(MediaPlayer& player, const char* path);
// True while the worker should read on (under the lock): frames are wanted, or sound
// is running short.
bool WantsMore(const MediaPlayer& player);
// Step "MediaStream.StartWorker": starts the worker thread. False when no thread can be
// made.
bool StartWorker(MediaPlayer& player);
// Asks the worker to stop and joins it.
void StopWorker(MediaPlayer& player);
// Frees everything the decoder made.
void Close(MediaPlayer& player);

}  // namespace media
}  // namespace Vorn2DEngine::platform
