// The demo's intro: a few seconds of MPEG-4 video in an AVI file, written with
// libavformat and libavcodec from frames drawn here (rings spreading from the centre and
// a bar of light sweeping across, on a dusk sky).
#include <cmath>
#include <string>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
}

#include "../Assets.h"
#include "Audio.h"

namespace demo_assets {
namespace {

// Both sides must stay even, because 4:2:0 chroma keeps one sample per 2 x 2 block.
constexpr int kWidth = 320, kHeight = 240, kFps = 25;

// Gives unclamped channels that may pass 255 where the light bar crosses a ring; DrawFrame clamps
// them. The distance is at most 200, in the corner, so the fade 1 - d / 220 stays positive.
void Rgb(int x, int y, int frame, int frames, int* r, int* g, int* b) {
  const float t = static_cast<float>(frame) / frames;
  const float dx = x - kWidth / 2.0f, dy = y - kHeight / 2.0f;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Subtracting the time term moves the crests outward; they are about 52 pixels apart.
  const float ring = 0.5f + 0.5f * std::cos(d * 0.12f - t * 25.0f);
  // The bar's centre travels from x -60 to nearly 380, so it enters and leaves outside the
  // picture.
  const float sweep = std::exp(-std::pow((x - t * (kWidth + 120) + 60) / 30.0f, 2.0f));
  *r = static_cast<int>(30 + 160 * ring * (1 - d / 220) + 200 * sweep);
  *g = static_cast<int>(20 + 90 * ring * (1 - d / 220) + 180 * sweep);
  *b = static_cast<int>(60 + 60 * (1 - static_cast<float>(y) / kHeight) + 120 * sweep);
}

uint8_t Clamp(int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

// Fills a YUV 4:2:0 frame (BT.601, limited range) with frame `frame` of `frames`.
void DrawFrame(AVFrame* f, int frame, int frames) {
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      int r, g, b;
      Rgb(x, y, frame, frames, &r, &g, &b);
      // Clamping before the conversion keeps luma in its limited range: black gives 16 and white
      // gives 235.
      r = Clamp(r), g = Clamp(g), b = Clamp(b);
      // Rows are addressed through linesize, as the buffer may pad them beyond the width.
      f->data[0][y * f->linesize[0] + x] = Clamp((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
      // The block's top-left pixel stands for all four; nothing is averaged. Greys cancel out to
      // 128 in both planes.
      if (x % 2 == 0 && y % 2 == 0) {
        f->data[1][(y / 2) * f->linesize[1] + x / 2] = Clamp((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
        f->data[2][(y / 2) * f->linesize[2] + x / 2] = Clamp((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
      }
    }
  }
}

// Sends one frame (or the end, with null) and writes every packet the encoder gives.
bool Encode(AVCodecContext* codec, AVFormatContext* format, AVStream* stream, AVFrame* frame, AVPacket* packet) {
  if (avcodec_send_frame(codec, frame) < 0) return false;
  for (;;) {
    const int got = avcodec_receive_packet(codec, packet);
    // Both are normal ends: the encoder wants another frame, or it has been flushed completely.
    if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
    if (got < 0) return false;
    // Packets carry the codec's time units, while writing the header may have given the stream
    // different ones.
    av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
    packet->stream_index = stream->index;
    // This call takes over the packet's data and leaves it blank, so the same packet serves the
    // next round.
    if (av_interleaved_write_frame(format, packet) < 0) return false;
  }
}

// Owns what Open allocates, so each early return cleans up, even after a partial setup. The output
// file is closed before the format context that holds its handle is freed; the stream belongs to
// that context.
struct Encoder {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  ~Encoder() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
  }
};

// The order matters: the codec is opened before its parameters are copied to the stream, and the
// header needs both those parameters and the open file.
bool Open(Encoder& e, const std::string& path, AVStream** stream) {
  if (avformat_alloc_output_context2(&e.format, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* mpeg4 = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (!mpeg4 || !(*stream = avformat_new_stream(e.format, nullptr))) return false;
  if (!(e.codec = avcodec_alloc_context3(mpeg4))) return false;
  e.codec->width = kWidth;
  e.codec->height = kHeight;
  e.codec->time_base = AVRational{1, kFps};
  e.codec->framerate = AVRational{kFps, 1};
  e.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  e.codec->gop_size = 12;
  e.codec->bit_rate = 800000;
  // Has to be set before the codec is opened, which is when the global headers are produced.
  if (e.format->oformat->flags & AVFMT_GLOBALHEADER) e.codec->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  if (avcodec_open2(e.codec, mpeg4, nullptr) < 0) return false;
  if (avcodec_parameters_from_context((*stream)->codecpar, e.codec) < 0) return false;
  (*stream)->time_base = e.codec->time_base;
  if (avio_open(&e.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(e.format, nullptr) < 0) return false;
  e.frame = av_frame_alloc();
  e.packet = av_packet_alloc();
  if (!e.frame || !e.packet) return false;
  // The buffer's size is worked out from these three fields, so they come before the allocation.
  e.frame->format = AV_PIX_FMT_YUV420P;
  e.frame->width = kWidth;
  e.frame->height = kHeight;
  return av_frame_get_buffer(e.frame, 0) >= 0;
}

}  // namespace

bool WriteIntroVideo(const std::string& dir, double seconds) {
  Encoder e;
  AVStream* stream = nullptr;
  if (!Open(e, dir + "/" + demo::kIntroVideoFile, &stream)) return false;
  // A fraction of a frame is dropped: 3.5 seconds give 87 frames.
  const int frames = static_cast<int>(seconds * kFps);
  for (int i = 0; i < frames; ++i) {
    // The encoder may still hold a reference to the previous picture; this gives the frame a
    // buffer of its own before it is redrawn.
    if (av_frame_make_writable(e.frame) < 0) return false;
    DrawFrame(e.frame, i, frames);
    // Counted in the codec's time base, so one step is 1/25 second.
    e.frame->pts = i;
    if (!Encode(e.codec, e.format, stream, e.frame, e.packet)) return false;
  }
  // The null frame flushes packets the encoder still holds; they must be written before the
  // trailer finishes the file.
  return Encode(e.codec, e.format, stream, nullptr, e.packet) && av_write_trailer(e.format) >= 0;
}

}  // namespace demo_assets
