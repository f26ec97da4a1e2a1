// The clock of a playing video and its decisions (VideoClock.h).
#include "VideoClock.h"

#include "../platform/Clock.h"

namespace Vorn2DEngine::platform::videoclock {

StreamTime VideoClock::Now() const {
  if (state_ != MediaStream::State::Running) return position_;
  // From 0xFFFFFFF0 to 0x10 the unsigned difference is 32 milliseconds.
  const uint32_t elapsed = Clock::Ticks() - runTicks_;  // wraps with the tick
  return position_ + static_cast<StreamTime>(elapsed) * kStreamTimeUnitsPerMillisecond;
}

void VideoClock::Run() {
  if (ended_) {
    ended_ = false;
    position_ = 0;
    shownAny_ = false;
    shownStart_ = shownEnd_ = 0;
  }
  awaitFirstFrame_ = !shownAny_;
  runTicks_ = Clock::Ticks();
  state_ = MediaStream::State::Running;
}

void VideoClock::Stop() {
  // Read before the state changes, because Now returns the old position once the clock is not
  // running.
  position_ = Now();
  state_ = MediaStream::State::Stopped;
}

bool VideoClock::TakeFirstFrameWait() {
  const bool wait = awaitFirstFrame_;
  awaitFirstFrame_ = false;
  return wait;
}

bool VideoClock::IsDue(StreamTime frameStart, StreamTime now, bool haveDue) const {
  // The first picture is due even if it starts later than `now`; `haveDue` keeps that exception to
  // a single frame.
  return frameStart <= now || (!shownAny_ && !haveDue);
}

void VideoClock::Shown(StreamTime start, StreamTime duration) {
  shownAny_ = true;
  shownStart_ = start;
  shownEnd_ = start + duration;
}

void VideoClock::NextDecoded(StreamTime nextStart) {
  // The picture lasts until its successor starts, whatever duration it was given.
  if (nextStart > shownStart_ && shownAny_) shownEnd_ = nextStart;
}

bool VideoClock::Settle(StreamTime now, bool endOfFile, bool soundDone) {
  if (endOfFile && soundDone && now >= shownEnd_) {
    position_ = now;
    state_ = MediaStream::State::Stopped;
    ended_ = true;
    return true;
  }
  // While sound outlasts the pictures, the last picture's end moves along with the clock.
  if (endOfFile && now > shownEnd_) shownEnd_ = now;
  return false;
}

bool VideoClock::DecoderReady(const DecoderProgress& d) {
  if (d.rewinding) return false;
  // A decoder that wants no more counts as ready, since waiting for it would bring nothing.
  if (d.endOfFile || d.stalled || !d.wantsMore) return true;
  return d.nextFrameDecoded && d.soundReady;
}

bool VideoClock::WaitOver(const DecoderProgress& d, bool testClock, bool awaitFirst, bool haveDue) {
  if (testClock) return DecoderReady(d);
  // Outside the test clock only the first picture is waited for, and the end of the file or a
  // stall ends that wait too.
  if (!awaitFirst || haveDue) return true;
  return !d.rewinding && (d.endOfFile || d.stalled);
}

}  // namespace Vorn2DEngine::platform::videoclock
