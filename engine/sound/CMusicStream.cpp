#include "CMusicStream.h"

#include <vorbis/vorbisfile.h>

#include <cstring>
#include <new>
#include <vector>

#include "../mixer/SoundBuffer.h"
#include "internal/PlayStatus.h"

namespace Vorn2DEngine {

// The decoder's output on its way into the buffer, in the stream's format: that of its
// first link, which the buffer was made for. A later link of a chained stream with
// another rate or channel count is converted: its channels mixed down to mono or taken
// as left and right (a mono link doubled), its rate changed by linear interpolation.
namespace {
constexpr long kMinLinkRate = platform::SampleFormat::kMinRate;  // the rates sound buffers take
constexpr long kMaxLinkRate = platform::SampleFormat::kMaxRate;
}  // namespace

struct CMusicStream::Converter {
  static constexpr uint64_t kOne = 1ull << 32;

  Converter(unsigned rate, int channels) : toRate(rate), toChannels(channels) {}

  const unsigned toRate;
  const int toChannels;
  std::vector<int16_t> scratch = std::vector<int16_t>(8192);  // what ov_read gives
  std::vector<int16_t> pending;  // samples of the stream's format not yet handed out
  size_t taken = 0;              // bytes of `pending` handed out
  bool finished = false;         // a link that cannot be converted ended the track
  // The link being converted (-1: none), its format and the interpolation's state.
  int link = -1;
  unsigned fromRate = 0;
  int fromChannels = 0;
  bool havePrevious = false;
  int16_t previous[2] = {0, 0};
  uint64_t phase = 0;  // 32.32 position from `previous` towards the next frame

  size_t Left() const { return pending.size() * 2 - taken; }

  size_t Take(uint8_t* out, size_t bytes) {
    const size_t n = bytes < Left() ? bytes : Left();
    std::memcpy(out, reinterpret_cast<const uint8_t*>(pending.data()) + taken, n);
    taken += n;
    if (Left() == 0) {
      pending.clear();
      taken = 0;
    }
    return n;
  }

  // Queues `count` samples of link `l`, converting them when its format differs.
  void Queue(size_t count, const vorbis_info* info, int l) {
    if (!info || (info->channels == toChannels && static_cast<unsigned>(info->rate) == toRate)) {
      pending.insert(pending.end(), scratch.begin(), scratch.begin() + static_cast<long>(count));
      link = -1;
      return;
    }
    if (l != link || info->channels != fromChannels || static_cast<unsigned>(info->rate) != fromRate) {
      link = l;
      fromRate = static_cast<unsigned>(info->rate);
      fromChannels = info->channels;
      havePrevious = false;
      phase = 0;
    }
    const uint64_t step = (static_cast<uint64_t>(fromRate) << 32) / toRate;
    for (size_t i = 0; i + static_cast<size_t>(fromChannels) <= count; i += static_cast<size_t>(fromChannels)) {
      int16_t current[2];
      ToChannels(&scratch[i], current);
      if (havePrevious) {
        for (; phase < kOne; phase += step) {
          for (int c = 0; c < toChannels; ++c) {
            const int64_t d = static_cast<int64_t>(current[c]) - previous[c];
            pending.push_back(static_cast<int16_t>(previous[c] + ((d * static_cast<int64_t>(phase)) >> 32)));
          }
        }
        phase -= kOne;
      }
      std::memcpy(previous, current, sizeof(previous));
      havePrevious = true;
    }
  }

  // One frame of the link in the stream's channels.
  void ToChannels(const int16_t* in, int16_t* out) const {
    if (toChannels == 1) {
      int sum = 0;
      for (int c = 0; c < fromChannels; ++c) sum += in[c];
      out[0] = static_cast<int16_t>(sum / fromChannels);
      return;
    }
    // Vorbis orders three channels and five or more as left, centre, right.
    out[0] = in[0];
    out[1] = fromChannels == 1 ? in[0] : in[fromChannels == 3 || fromChannels >= 5 ? 2 : 1];
  }
};

CMusicStream::CMusicStream()
    : slot(0),
      playing(0),
      decoder(),
      streamInfo(nullptr),
      buffer(nullptr),
      lastHalf(0),
      endReached(false),
      stopPending(false),
      endOffset(0),
      ended(false),
      converter_(nullptr),
      decoderOpen_(false) {}

CMusicStream::~CMusicStream() {
  if (buffer) {
    buffer->Stop();
    delete buffer;
    buffer = nullptr;
  }
  if (decoderOpen_) {
    ov_clear(&decoder);  // closes the file too
    decoderOpen_ = false;
  }
  streamInfo = nullptr;
  delete converter_;
}

bool CMusicStream::Load(platform::AudioDevice* device, std::FILE* file) {
  if (ov_open(file, &decoder, nullptr, 0) != 0) {
    std::fclose(file);
    return false;
  }
  decoderOpen_ = true;
  // Opening a chained file scans its links, and libvorbisfile (1.3.7) may leave the
  // decoder standing in the last link it read rather than the first: reading would then
  // begin there and the earlier links would never be heard. Going back to the first byte
  // starts decoding with the first link, whose format the buffer takes.
  if (ov_seekable(&decoder) && ov_raw_seek(&decoder, 0) != 0) return false;
  streamInfo = ov_info(&decoder, -1);
  if (!streamInfo || streamInfo->channels <= 0 || streamInfo->channels > 2 || streamInfo->rate <= 0) return false;
  converter_ = new (std::nothrow) Converter(static_cast<unsigned>(streamInfo->rate), streamInfo->channels);
  if (!converter_) return false;

  platform::SampleFormat format;
  format.encoding = platform::SampleFormat::kPcm;
  format.channels = static_cast<unsigned>(streamInfo->channels);
  format.rate = static_cast<unsigned>(streamInfo->rate);
  format.bitsPerSample = 16;
  format.blockAlign = format.channels * 2;
  buffer = device->CreateBuffer(format, kBufferBytes);
  if (!buffer) return false;

  platform::SoundBuffer::Region first, second;
  if (!buffer->Lock(0, kBufferBytes, &first, &second, true)) return false;  // all of it is written
  Fill(first.data, first.bytes, 0);
  if (!buffer->Unlock(first, second)) return false;
  lastHalf = 0;
  stopPending = false;
  NoteCursorHalf(0);
  return true;
}

long CMusicStream::Decode(uint8_t* out, uint32_t bytes) {
  Converter& c = *converter_;
  while (c.Left() == 0) {
    int link = 0;
    const long got = ov_read(&decoder, reinterpret_cast<char*>(c.scratch.data()), static_cast<int>(c.scratch.size() * 2),
                             0 /* little-endian */, 2 /* 16-bit */, 1 /* signed */, &link);
    if (got <= 0) return got;
    const vorbis_info* info = ov_info(&decoder, link);
    // A link at a rate the mixer could not take either ends the track there.
    if (c.finished || (info && (info->rate < kMinLinkRate || info->rate > kMaxLinkRate || info->channels <= 0))) {
      c.finished = true;
      return 0;
    }
    c.Queue(static_cast<size_t>(got) / 2, info, link);
  }
  return static_cast<long>(c.Take(out, bytes));
}

void CMusicStream::Fill(uint8_t* region, uint32_t bytes, uint32_t offset) {
  uint32_t filled = 0;
  long got = 1;
  while (filled < bytes) {
    got = Decode(region + filled, bytes - filled);
    if (got <= 0) break;  // the end of the stream, or a decoding error: the fill ends
    filled += static_cast<uint32_t>(got);
  }
  // Nothing stale is ever heard: what was not decoded is silence.
  std::memset(region + filled, 0, bytes - filled);
  if (got == 0 && !endReached) {
    endReached = true;
    endOffset = offset + filled;
  }
}

// Arms the stop at the end once the cursor plays the half that holds it.
void CMusicStream::NoteCursorHalf(int half) {
  if (endReached && !ended && half == EndHalf()) stopPending = true;
}

bool CMusicStream::Play(bool /*loop*/) {
  // MusicStarted follows from the next update that sees the buffer playing.
  playing = 0;
  if (!buffer || ended) return false;
  return buffer->Play(true);
}

bool CMusicStream::Stop() {
  // Cleared first, so that a stop by the game never counts as the end of the track.
  playing = 0;
  return buffer && buffer->Stop();
}

bool CMusicStream::Update() {
  if (!buffer) return false;
  uint32_t cursor = 0;
  if (!buffer->GetPosition(&cursor)) return false;
  const int current = cursor >= kHalfBytes ? 1 : 0;
  // Whether this update stops the buffer at the end of the track while it plays.
  bool stoppedPlaying = false;
  auto stopAtEnd = [&] {
    stoppedPlaying = sound_status::IsPlaying(buffer);
    buffer->Stop();
    ended = true;
  };

  if (current != lastHalf) {
    // The cursor has left the half that held the end: all of the track has been heard.
    if (stopPending && !ended) stopAtEnd();
    platform::SoundBuffer::Region first, second;
    if (!buffer->Lock(static_cast<uint32_t>(lastHalf) * kHalfBytes, kHalfBytes, &first, &second, true)) {
      return false;
    }
    Fill(first.data, first.bytes, static_cast<uint32_t>(lastHalf) * kHalfBytes);
    if (!buffer->Unlock(first, second)) return false;
    lastHalf = current;
    NoteCursorHalf(current);
  }
  // The cursor has reached the last decoded sample.
  if (stopPending && !ended && current == EndHalf() && cursor >= endOffset) stopAtEnd();

  if (stoppedPlaying && playing == 0) {
    // Played from PlayMusic (or a resume) to its end before any update saw it playing:
    // this update found it playing and stopped it, so it raises both events.
    sound_status::RaiseStartAndEnd(this, slot);
    return true;
  }
  return sound_status::RaiseStatusEvents(buffer, &playing, this, slot);
}

}  // namespace Vorn2DEngine
