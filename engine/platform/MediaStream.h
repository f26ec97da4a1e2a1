#pragma once
// Video files as media streams: a file of any container and codec the platform's
// decoder reads, whose primary video stream renders its frames into an off-screen
// surface of the display and whose primary audio stream plays through the engine's own
// sound device.
//
// Frames and sound are decoded on a worker thread owned by the stream; they are shown
// and heard at their presentation times on the stream's clock, which runs on the
// engine's millisecond tick (the test clock in tests) while the stream runs and stands
// still while it is stopped. A frame appears in the surface when the sample's Update
// finds its time has come (on the calling thread: the surface is only ever written
// there). The sound is written into a looping buffer of the sound device ahead of its
// play cursor and kept within kAudioTolerance of the stream's clock: a play cursor that
// has drifted further (the sound card's clock against the tick, a game that stalled) is
// put back in step at the next update.
//
// Under the test clock a sample's Update first waits (briefly, in real time) until the
// worker has decoded the frame due and the one after it, or met the end of the file or
// a stall, so that what a test sees depends only on the clock it sets.
#include <cstdint>
#include <memory>

namespace Vorn2DEngine::platform {

class AudioDevice;
class Display;
class Surface;
struct Rect;

// Stream times are in units of 100 nanoseconds (10,000,000 to the second), counted from
// the start of the file.
typedef int64_t StreamTime;
constexpr StreamTime kStreamTimeUnitsPerSecond = 10000000;
constexpr StreamTime kStreamTimeUnitsPerMillisecond = 10000;
// How far the sound heard may be from the stream's clock before it is put back in step.
constexpr StreamTime kAudioTolerance = 40 * kStreamTimeUnitsPerMillisecond;

struct MediaPlayer;  // the backend's state, shared by a stream, its video stream and sample
class VideoStream;
class VideoSample;

class MediaStream {
 public:
  enum class State { Stopped = 0, Running = 1 };

  // Step "MediaStream.Create": a stream with nothing added and no file. Null on failure.
  static MediaStream* Create();
  // Stops the worker (joined before this returns), the sound and frees the stream with
  // its video stream and sample. Null does nothing.
  static void Release(MediaStream* stream);

  // Step "MediaStream.Initialize": makes the stream a reading stream. Once only.
  bool Initialize();
  // Step "MediaStream.AddVideo": the primary video stream, rendering into surfaces of
  // `display`. False without a display or before Initialize.
  bool AddVideo(Display* display);
  // Step "MediaStream.AddAudio": the primary audio stream, played through `device`.
  // Without a device (the engine's sound is not running) the pictures play silently.
  bool AddAudio(AudioDevice* device);
  // Step "MediaStream.OpenFile": opens and probes the file. False when it cannot be
  // read, holds neither video nor audio or its codec cannot be decoded. A file without
  // video opens; its video stream then has no format.
  bool OpenFile(const char* path);
  // The same for a file held in memory (the stream keeps a copy); no fault step.
  bool OpenMemory(const uint8_t* data, size_t size);

  // Step "MediaStream.GetMediaStream": the primary video stream, owned by this stream.
  VideoStream* GetVideoStream();

  // Step "MediaStream.GetState". A stream that has played to the end of its file (its
  // last frame shown for its duration and its sound heard) is stopped.
  bool GetState(State* state);
  // Step "MediaStream.SetState": runs or stops the clock, the presentation and the
  // sound. Running a stream that has reached its end plays it again from the start.
  bool SetState(State state);

  ~MediaStream();
  MediaStream(const MediaStream&) = delete;
  MediaStream& operator=(const MediaStream&) = delete;

 private:
  MediaStream();
  bool Open(const char* path);  // null: the memory copy
  std::unique_ptr<MediaPlayer> player_;
  std::unique_ptr<VideoStream> video_;
};

// The primary video stream of a media stream.
class VideoStream {
 public:
  // Step "VideoStream.QueryInterface": the stream's surface-drawing interface (this
  // same object).
  VideoStream* SurfaceInterface();
  // Step "VideoStream.GetFormat": the frame size. False when the file has no video.
  bool GetFormat(int* width, int* height);
  // Step "VideoStream.CreateSample": a sample rendering the frames into `rect` of
  // `surface` (a surface of the display the video was added with), owned by the
  // stream; the worker starts decoding. Null when the rectangle is not inside the
  // surface, a sample exists already or the worker cannot start (step
  // "MediaStream.StartWorker").
  VideoSample* CreateSample(Surface* surface, const Rect& rect);

  VideoStream(const VideoStream&) = delete;
  VideoStream& operator=(const VideoStream&) = delete;
  ~VideoStream();

 private:
  friend class MediaStream;
  explicit VideoStream(MediaPlayer* player);
  MediaPlayer* player_;
  std::unique_ptr<VideoSample> sample_;
};

// The sample that renders a video stream's frames into its surface.
class VideoSample {
 public:
  // Step "VideoSample.Update": asks for the next frame. While the stream runs, the
  // latest frame whose time has come is rendered into the surface (at most one per
  // call; frames whose time passed unseen are skipped) and the sound is written ahead;
  // the worker goes on decoding meanwhile. Also notes the end of the file.
  bool Update();
  // Step "VideoSample.GetSampleTimes": the start and end of the frame the surface
  // shows (both 0 before the first; the end is the next frame's start once that is
  // decoded; the last frame of the file lasts while its sound plays on) and the
  // stream's current time.
  bool GetSampleTimes(StreamTime* start, StreamTime* end, StreamTime* current);

  VideoSample(const VideoSample&) = delete;
  VideoSample& operator=(const VideoSample&) = delete;
  ~VideoSample();

 private:
  friend class VideoStream;
  explicit VideoSample(MediaPlayer* player);
  MediaPlayer* player_;
};

}  // namespace Vorn2DEngine::platform
