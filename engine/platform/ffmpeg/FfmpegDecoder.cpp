// The decoding side of a media stream on FFmpeg: libavformat reads the file (from disk
// or from memory), libavcodec decodes the primary video and audio streams, libswscale
// (when it is shown, on the main thread) converts each frame to the display's pixel
// format at the surface's size and libswresample turns the sound into 16-bit stereo at
// the sound device's rate. All of it but the conversion runs on the stream's worker
// thread, which stays a few frames ahead of the clock and hands its results over under
// the stream's mutex. A damaged packet is skipped, a read error ends the file: whatever
// decodes plays.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <system_error>

#include "../../common/Faults.h"
#include "../../common/RegularFile.h"
#include "MediaPlayer.h"

extern "C" {
#include <libavutil/avstring.h>
}

namespace Vorn2DEngine::platform {

namespace media {
namespace {

constexpr int kIoBufferBytes = 32768;
// The worker reads on while it holds less sound than this, even with frames queued.
constexpr int64_t kSoundAheadSeconds = 1;
// Sound beyond this is forgotten (a file holding its sound far ahead of its pictures).
constexpr int64_t kMaxSoundSeconds = 8;
// A sound frame that would last longer than this at the device's rate is skipped
// unheard: no real file has one, and a damaged one claiming a rate of a few hertz
// would otherwise make a few bytes into gigabytes of resampled sound.
constexpr int64_t kMaxFrameSoundSeconds = 2 * kMaxSoundSeconds;

// Demuxers that read more than the one file they are given, or would have names read
// as other files: playlists and lists of files (whose entries may be any path, the file
// itself, or a FIFO), image sequences (numbered file names), companion files (the .sub
// of a VobSub index, the chunks of Magic Lantern video) and network session
// descriptions.
constexpr const char* kRefusedDemuxers[] = {
    "hls", "dash", "concat", "imf", "image2", "image2pipe", "webm_dash_manifest", "vobsub",
    "mlv", "sdp", "rtsp", "rtp", "sap", "avisynth", "vapoursynth",
};

bool Refused(const char* name) {
  for (const char* r : kRefusedDemuxers) {
    if (av_match_list(name, r, ',')) return true;
  }
  return false;
}

// Every demuxer of the library but the refused ones, as FFmpeg's format whitelist.
const std::string& DemuxerWhitelist() {
  static const std::string list = [] {
    std::string names;
    void* state = nullptr;
    while (const AVInputFormat* f = av_demuxer_iterate(&state)) {
      if (Refused(f->name)) continue;
      if (!names.empty()) names += ',';
      names += f->name;
    }
    return names;
  }();
  return list;
}

// No demuxer opens anything beside the one input.
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) { return AVERROR(EPERM); }

// Set when the stream is released: a read still running ends at once.
int Interrupted(void* opaque) { return static_cast<MediaPlayer*>(opaque)->interrupted.load() ? 1 : 0; }

int ReadDescriptor(void* opaque, uint8_t* buf, int size) {
  MediaPlayer& p = *static_cast<MediaPlayer*>(opaque);
  if (p.interrupted.load()) return AVERROR_EXIT;
  ssize_t n;
  do {
    n = ::read(p.fd, buf, static_cast<size_t>(size));
  } while (n < 0 && errno == EINTR);
  if (n < 0) return AVERROR(errno);
  return n == 0 ? AVERROR_EOF : static_cast<int>(n);
}

int64_t SeekDescriptor(void* opaque, int64_t offset, int whence) {
  MediaPlayer& p = *static_cast<MediaPlayer*>(opaque);
  if (whence & AVSEEK_SIZE) {
    struct stat st;
    return ::fstat(p.fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : AVERROR(errno);
  }
  const off_t to = ::lseek(p.fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
  return to < 0 ? AVERROR(errno) : static_cast<int64_t>(to);
}

int ReadMemory(void* opaque, uint8_t* buf, int size) {
  MediaPlayer& p = *static_cast<MediaPlayer*>(opaque);
  if (p.interrupted.load()) return AVERROR_EXIT;
  const int64_t left = static_cast<int64_t>(p.memory.size()) - p.memoryPos;
  if (left <= 0) return AVERROR_EOF;
  const int n = static_cast<int>(std::min<int64_t>(left, size));
  std::memcpy(buf, p.memory.data() + p.memoryPos, static_cast<size_t>(n));
  p.memoryPos += n;
  return n;
}

int64_t SeekMemory(void* opaque, int64_t offset, int whence) {
  MediaPlayer& p = *static_cast<MediaPlayer*>(opaque);
  const int64_t size = static_cast<int64_t>(p.memory.size());
  if (whence & AVSEEK_SIZE) return size;
  int64_t base = 0;
  switch (whence & ~AVSEEK_FORCE) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = p.memoryPos; break;
    case SEEK_END: base = size; break;
    default: return -1;
  }
  if (offset > size || offset < -size) return -1;
  const int64_t to = base + offset;
  if (to < 0 || to > size) return -1;
  p.memoryPos = to;
  return to;
}

AVCodecContext* OpenDecoder(AVStream* stream) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!codec) return nullptr;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  if (!c) return nullptr;
  c->thread_count = 1;  // the worker is the stream's thread
  if (avcodec_parameters_to_context(c, stream->codecpar) < 0 || avcodec_open2(c, codec, nullptr) < 0) {
    avcodec_free_context(&c);
  }
  return c;
}

// A video is one file, read through the engine's own descriptor of it (or the memory
// copy): FFmpeg's protocols never see the name, so a name such as "concat:a|b" or
// "http://..." is a file's name, and no demuxer opens another file, a FIFO or a network
// address that the file names. The name is given only for probing by its extension.
bool OpenInput(MediaPlayer& p, const char* path) {
  if (path) {
    // Only a regular file: the decoder would wait on a FIFO until a writer comes.
    p.fd = OpenRegularDescriptor(path);
    if (p.fd < 0) return false;
  }
  uint8_t* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferBytes));
  if (!buffer) return false;
  p.io = path ? avio_alloc_context(buffer, kIoBufferBytes, 0, &p, ReadDescriptor, nullptr, SeekDescriptor)
              : avio_alloc_context(buffer, kIoBufferBytes, 0, &p, ReadMemory, nullptr, SeekMemory);
  if (!p.io) {
    av_free(buffer);
    return false;
  }
  p.format = avformat_alloc_context();
  if (!p.format) return false;
  p.format->pb = p.io;
  p.format->flags |= AVFMT_FLAG_CUSTOM_IO;
  p.format->io_open = RefuseOpen;
  p.format->interrupt_callback.callback = Interrupted;
  p.format->interrupt_callback.opaque = &p;
  AVDictionary* options = nullptr;
  if (av_dict_set(&options, "format_whitelist", DemuxerWhitelist().c_str(), 0) < 0 ||
      av_dict_set(&options, "protocol_whitelist", "none", 0) < 0) {  // no protocol at all
    av_dict_free(&options);
    return false;
  }
  // On failure this frees the format context (not the I/O context).
  const bool opened = avformat_open_input(&p.format, path ? path : "", nullptr, &options) == 0;
  av_dict_free(&options);
  return opened;
}

StreamTime ToStreamTime(int64_t pts, AVRational base, int64_t fileStart) {
  const int64_t start = av_rescale_q(fileStart, AVRational{1, AV_TIME_BASE}, base);
  return av_rescale_q(pts - start, base, AVRational{1, static_cast<int>(kStreamTimeUnitsPerSecond)});
}

void QueueFrame(MediaPlayer& p, AVFrame* f) {
  if (f->width <= 0 || f->height <= 0) return;
  DecodedFrame out;
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    if (!p.spare.empty()) {
      out.picture = std::move(p.spare.back());
      p.spare.pop_back();
    }
  }
  if (!out.picture) out.picture.reset(av_frame_alloc());
  if (!out.picture) return;
  av_frame_move_ref(out.picture.get(), f);
  AVStream* st = p.format->streams[p.videoIndex];
  const int64_t pts = out.picture->best_effort_timestamp;
  const AVRational fps = av_guess_frame_rate(p.format, st, out.picture.get());
  out.duration = fps.num > 0 && fps.den > 0 ? av_rescale(kStreamTimeUnitsPerSecond, fps.den, fps.num)
                                            : 40 * kStreamTimeUnitsPerMillisecond;
  std::lock_guard<std::mutex> lock(p.mutex);
  if (pts != AV_NOPTS_VALUE) {
    out.start = ToStreamTime(pts, st->time_base, p.fileStart);
  } else {
    out.start = p.frames.empty() ? 0 : p.frames.back().start + p.frames.back().duration;
  }
  if (p.rewinding) return;  // decoded before the rewind: not shown
  p.frames.push_back(std::move(out));
  p.changed.notify_all();
}

bool ConfigureResampler(MediaPlayer& p, AVFrame* f) {
  if (p.resampler && p.resamplerRate == f->sample_rate && p.resamplerFormat == f->format &&
      av_channel_layout_compare(&p.resamplerLayout, &f->ch_layout) == 0) {
    return true;
  }
  swr_free(&p.resampler);
  av_channel_layout_uninit(&p.resamplerLayout);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&p.resampler, &stereo, AV_SAMPLE_FMT_S16, p.rate, &f->ch_layout,
                          static_cast<AVSampleFormat>(f->format), f->sample_rate, 0, nullptr) < 0 ||
      swr_init(p.resampler) < 0) {
    swr_free(&p.resampler);
    return false;
  }
  av_channel_layout_copy(&p.resamplerLayout, &f->ch_layout);
  p.resamplerRate = f->sample_rate;
  p.resamplerFormat = f->format;
  return true;
}

// Resamples a decoded sound frame (null: what the resampler still holds) into the queue.
void QueueSound(MediaPlayer& p, AVFrame* f) {
  if (p.rate <= 0) return;
  if (f && (f->sample_rate <= 0 || f->ch_layout.nb_channels <= 0 || !ConfigureResampler(p, f))) return;
  if (!p.resampler) return;
  const int inFrames = f ? f->nb_samples : 0;
  const int room = swr_get_out_samples(p.resampler, inFrames);
  if (room <= 0) return;
  if (room > kMaxFrameSoundSeconds * p.rate) {
    swr_free(&p.resampler);  // what it holds is dropped with the frame
    return;
  }
  p.resampled.resize(static_cast<size_t>(room) * 2);
  uint8_t* out[1] = {reinterpret_cast<uint8_t*>(p.resampled.data())};
  const int got = swr_convert(p.resampler, out, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                              inFrames);
  if (got <= 0) return;
  AVStream* st = p.format->streams[p.audioIndex];
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.rewinding) return;
  if (!p.sound.started) {
    const int64_t pts = f ? f->best_effort_timestamp : AV_NOPTS_VALUE;
    const StreamTime t = pts == AV_NOPTS_VALUE ? 0 : ToStreamTime(pts, st->time_base, p.fileStart);
    p.sound.started = true;
    p.sound.firstFrame = videoclock::FrameAt(t, p.rate);
  }
  p.sound.Append(p.resampled.data(), got);
  const int64_t excess = p.sound.Frames() - kMaxSoundSeconds * p.rate;
  if (excess > 0) p.sound.DropBefore(p.sound.firstFrame + excess);
  p.changed.notify_all();
}

// Sends a packet (null: the end of the stream) and queues every frame that comes out.
void Decode(MediaPlayer& p, AVCodecContext* codec, const AVPacket* packet, bool video) {
  if (!codec) return;
  if (avcodec_send_packet(codec, packet) < 0) return;  // damaged data: skipped
  while (avcodec_receive_frame(codec, p.frame) == 0) {
    if (video) {
      QueueFrame(p, p.frame);
    } else {
      QueueSound(p, p.frame);
    }
    av_frame_unref(p.frame);
  }
}

// Reads and decodes one packet; at the end of the file (or a read error) drains the
// decoders and notes the end.
void DecodeNext(MediaPlayer& p) {
  if (av_read_frame(p.format, p.packet) >= 0) {
    if (p.packet->stream_index == p.videoIndex) {
      Decode(p, p.videoCodec, p.packet, true);
    } else if (p.packet->stream_index == p.audioIndex) {
      Decode(p, p.audioCodec, p.packet, false);
    }
    av_packet_unref(p.packet);
    return;
  }
  Decode(p, p.videoCodec, nullptr, true);
  Decode(p, p.audioCodec, nullptr, false);
  QueueSound(p, nullptr);
  std::lock_guard<std::mutex> lock(p.mutex);
  if (p.rewinding) return;
  p.endOfFile = true;
  p.sound.ended = true;
  p.changed.notify_all();
}

// Goes back to the start of the file for playing it again.
void Rewind(MediaPlayer& p) {
  const int64_t start = p.format->start_time == AV_NOPTS_VALUE ? 0 : p.format->start_time;
  const bool sought = av_seek_frame(p.format, -1, start, AVSEEK_FLAG_BACKWARD) >= 0;
  if (p.videoCodec) avcodec_flush_buffers(p.videoCodec);
  if (p.audioCodec) avcodec_flush_buffers(p.audioCodec);
  swr_free(&p.resampler);
  std::lock_guard<std::mutex> lock(p.mutex);
  p.rewinding = false;
  p.endOfFile = !sought;  // a file that cannot be sought stays at its end
  p.sound.Clear();
  p.sound.ended = !sought;
  p.changed.notify_all();
}

void Work(MediaPlayer* player) {
  MediaPlayer& p = *player;
  for (;;) {
    std::unique_lock<std::mutex> lock(p.mutex);
    if (p.quit) return;
    if (p.rewinding) {
      lock.unlock();
      Rewind(p);
      continue;
    }
    // A decoder held up (fault injection): nothing more comes until it is disarmed.
    p.stalled = ShouldFail("MediaStream.Decode");
    if (p.checkDone != p.checkRequest) {
      p.checkDone = p.checkRequest;
      p.changed.notify_all();
    }
    if (p.stalled) {
      p.changed.wait_for(lock, std::chrono::milliseconds(5));
      continue;
    }
    if (p.endOfFile || !WantsMore(p)) {
      p.changed.wait(lock);
      continue;
    }
    lock.unlock();
    DecodeNext(p);
  }
}

}  // namespace

bool WantsMore(const MediaPlayer& p) {
  if (p.frames.size() < MediaPlayer::kQueuedFrames) return true;
  const bool soundShort = p.rate > 0 && p.audioIndex >= 0 && p.sound.Frames() < kSoundAheadSeconds * p.rate;
  return soundShort && p.frames.size() < MediaPlayer::kMaxQueuedFrames;
}

bool Open(MediaPlayer& p, const char* path) {
  if (!OpenInput(p, path)) return false;
  if (avformat_find_stream_info(p.format, nullptr) < 0) return false;
  p.fileStart = p.format->start_time == AV_NOPTS_VALUE ? 0 : p.format->start_time;
  p.videoIndex = av_find_best_stream(p.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  p.audioIndex = av_find_best_stream(p.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  if (p.videoIndex >= 0) {
    AVStream* st = p.format->streams[p.videoIndex];
    p.videoCodec = OpenDecoder(st);
    if (!p.videoCodec || st->codecpar->width <= 0 || st->codecpar->height <= 0) {
      avcodec_free_context(&p.videoCodec);
      p.videoIndex = -1;
    } else {
      p.width = st->codecpar->width;
      p.height = st->codecpar->height;
    }
  }
  if (p.audioIndex >= 0) {
    p.audioCodec = OpenDecoder(p.format->streams[p.audioIndex]);
    if (!p.audioCodec) p.audioIndex = -1;
  }
  if (p.videoIndex < 0 && p.audioIndex < 0) return false;
  p.packet = av_packet_alloc();
  p.frame = av_frame_alloc();
  return p.packet && p.frame;
}

bool StartWorker(MediaPlayer& p) {
  if (ShouldFail("MediaStream.StartWorker")) return false;
  try {
    p.worker = std::thread(Work, &p);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void StopWorker(MediaPlayer& p) {
  if (!p.worker.joinable()) return;
  p.interrupted = true;  // a read or a demuxer's wait ends at once
  {
    std::lock_guard<std::mutex> lock(p.mutex);
    p.quit = true;
    p.changed.notify_all();
  }
  p.worker.join();
}

void Close(MediaPlayer& p) {
  StopWorker(p);
  swr_free(&p.resampler);
  av_channel_layout_uninit(&p.resamplerLayout);
  avcodec_free_context(&p.videoCodec);
  avcodec_free_context(&p.audioCodec);
  av_packet_free(&p.packet);
  av_frame_free(&p.frame);
  avformat_close_input(&p.format);
  if (p.io) {
    av_freep(&p.io->buffer);
    avio_context_free(&p.io);
  }
  if (p.fd >= 0) ::close(p.fd);
  p.fd = -1;
}

}  // namespace media
}  // namespace Vorn2DEngine::platform
