#pragma once
// The clock of a playing video and its decisions, the same for every video decoder: the
// stream's time on the engine's tick (standing still while stopped), which decoded frame
// is due, how long the frame shown lasts, when an update may stop waiting for the
// decoder and when the stream has played to its end. Main thread only; the decoder
// backend hands it what its worker has decoded.
#include <cstdint>

#include "../platform/MediaStream.h"

namespace Vorn2DEngine::platform::videoclock {

// What the decoder has done, as an update sees it (under the backend's lock).
struct DecoderProgress {
  bool rewinding = false;         // asked to play from the start again, not yet there
  bool endOfFile = false;         // read and drained the whole file
  bool stalled = false;           // held (a fault), and it said so since the update asked
  bool wantsMore = true;          // would read on: frames are wanted or sound runs short
  bool nextFrameDecoded = false;  // a frame after the one due now is queued
  bool soundReady = true;         // the sound is decoded as far as it is written ahead
};

class VideoClock {
 public:
  MediaStream::State State() const { return state_; }
  // Played to the end of its file (and so stopped) since it last ran.
  bool Ended() const { return ended_; }
  // The stream's time: where it stood when it last started or stopped, plus the ticks
  // since it started while it runs (the tick may wrap).
  StreamTime Now() const;

  // Runs the clock on from where it stands; a clock that played to its end starts from
  // the start again (nothing shown yet). The caller drops what the decoder held first.
  void Run();
  // Stands the clock still at its current time.
  void Stop();

  // Whether the first update after running from the start still has to wait for the
  // first frame; asks once (the answer is then false until the next run).
  bool TakeFirstFrameWait();
  // Whether a decoded frame starting at `frameStart` is to be taken now; `haveDue` says
  // a frame was already taken in this update. Before any frame has been shown, the first
  // counts as come: it is the picture until the next is due, also when the file's
  // pictures start a little after its sound.
  bool IsDue(StreamTime frameStart, StreamTime now, bool haveDue) const;
  // The frame shown now, from `start` for `duration`.
  void Shown(StreamTime start, StreamTime duration);
  // The frame after the one shown is decoded and starts at `nextStart` (-1: none):
  // the shown frame lasts until then.
  void NextDecoded(StreamTime nextStart);
  // After an update has shown what was due: a stream whose decoder reached the end of
  // its file with every frame taken (`endOfFile`) and all its sound heard stops by
  // itself once its last frame has lasted; true then. Until the sound ends, the last
  // picture stays shown.
  bool Settle(StreamTime now, bool endOfFile, bool soundDone);

  StreamTime ShownStart() const { return shownStart_; }
  StreamTime ShownEnd() const { return shownEnd_; }

  // Under the test clock: whether the decoder has what this update shows (the frame due
  // and the one after it, and the sound as far as it is written), or never will.
  static bool DecoderReady(const DecoderProgress& d);
  // Whether an update may stop waiting for the decoder: on the test clock once it is
  // ready; on the real clock only the first update of a stream run from its start waits,
  // until the first frame is taken (or the file ended, or the decoder is stalled).
  static bool WaitOver(const DecoderProgress& d, bool testClock, bool awaitFirst, bool haveDue);

 private:
  MediaStream::State state_ = MediaStream::State::Stopped;
  bool ended_ = false;
  StreamTime position_ = 0;  // stream time when the clock last started or stopped
  uint32_t runTicks_ = 0;    // the engine tick when it last started
  StreamTime shownStart_ = 0, shownEnd_ = 0;
  bool shownAny_ = false;
  bool awaitFirstFrame_ = false;
};

}  // namespace Vorn2DEngine::platform::videoclock
