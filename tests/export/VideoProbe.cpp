/*
 * Reads back a video file through FFmpeg to check an export. It reports the container, the codecs,
 * the picture size, the stream durations, the video packet count and whether the moov box comes
 * before mdat. It can also decode one chosen frame to an RGB QImage, and measure how far two
 * images differ. Input opens and closes the demuxer context for both readers.
 */
#include "VideoProbe.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <QFile>
#include <cstdlib>

namespace {

// Owns the demuxer context. It is left null when opening or stream probing fails, so every caller
// checks it before use.
struct Input {
  AVFormatContext* format = nullptr;
  explicit Input(const QString& path) {
    if (avformat_open_input(&format, path.toUtf8().constData(), nullptr, nullptr) < 0) format = nullptr;
    if (format && avformat_find_stream_info(format, nullptr) < 0) {
      // avformat_close_input nulls the pointer, so the destructor does not close it a second time.
      avformat_close_input(&format);
    }
  }
  ~Input() {
    if (format) avformat_close_input(&format);
  }
};

// The duration is in time_base units. For example, 90000 ticks at 1/90000 is 1 s. An unknown
// duration gives -1.
double Seconds(const AVStream* s) {
  if (s->duration == AV_NOPTS_VALUE) return -1;
  return static_cast<double>(s->duration) * av_q2d(s->time_base);
}

}  // namespace

VideoInfo ProbeVideo(const QString& path) {
  VideoInfo info;
  Input in(path);
  if (!in.format) return info;
  info.container = QString::fromUtf8(in.format->iformat->name);
  // If a file held several video streams, the last one seen would be the one described.
  int videoIndex = -1;
  for (unsigned i = 0; i < in.format->nb_streams; ++i) {
    const AVStream* s = in.format->streams[i];
    const QString codec = QString::fromUtf8(avcodec_get_name(s->codecpar->codec_id));
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
      videoIndex = static_cast<int>(i);
      info.videoCodec = codec;
      info.width = s->codecpar->width;
      info.height = s->codecpar->height;
      info.videoSeconds = Seconds(s);
    } else if (s->codecpar->codec_type == AVMEDIA_TYPE_AUDIO) {
      info.audioCodec = codec;
      info.audioSeconds = Seconds(s);
    }
  }
  AVPacket* packet = av_packet_alloc();
  int64_t lastEnd = 0, audioEnd = 0;
  // av_find_best_stream returns a negative error when there is no audio, so no packet then matches
  // audioIndex.
  int audioIndex = av_find_best_stream(in.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  while (av_read_frame(in.format, packet) >= 0) {
    if (packet->stream_index == videoIndex) {
      ++info.videoFrames;
      // Keeps the end of the latest packet, in that stream's time base, for containers without a
      // stored duration.
      lastEnd = std::max<int64_t>(lastEnd, packet->pts + packet->duration);
    } else if (packet->stream_index == audioIndex) {
      audioEnd = std::max<int64_t>(audioEnd, packet->pts + packet->duration);
    }
    av_packet_unref(packet);
  }
  av_packet_free(&packet);
  // Matroska and WebM keep no exact stream durations: the last packet's end tells it.
  if (info.container.contains("matroska")) {
    info.videoSeconds = static_cast<double>(lastEnd) * av_q2d(in.format->streams[videoIndex]->time_base);
    if (audioIndex >= 0)
      info.audioSeconds = static_cast<double>(audioEnd) * av_q2d(in.format->streams[audioIndex]->time_base);
  }
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray head = file.read(4096);
    // Only the first 4096 bytes are searched. moov counts as first when mdat does not appear in
    // them at all.
    const int moov = head.indexOf("moov"), mdat = head.indexOf("mdat");
    info.faststart = moov >= 0 && (mdat < 0 || moov < mdat);
  }
  // Success needs only a video stream; the audio fields keep their defaults when there is none.
  info.ok = videoIndex >= 0;
  return info;
}

// Returns the frame at that zero-based position in the decoder's output order, or a null image if
// the file ends sooner.
QImage DecodeVideoFrame(const QString& path, int index) {
  Input in(path);
  if (!in.format) return {};
  const int stream = av_find_best_stream(in.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (stream < 0) return {};
  const AVCodecParameters* par = in.format->streams[stream]->codecpar;
  const AVCodec* codec = avcodec_find_decoder(par->codec_id);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(ctx, par);
  ctx->thread_count = 1;
  if (avcodec_open2(ctx, codec, nullptr) < 0) {
    avcodec_free_context(&ctx);
    return {};
  }
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  QImage result;
  int seen = 0;
  // Drains every frame the decoder has ready, counting each one. It converts only the wanted one,
  // then stops because result is no longer null.
  auto take = [&]() {
    while (result.isNull() && avcodec_receive_frame(ctx, frame) >= 0) {
      if (seen++ == index) {
        // RGB888 has the same byte layout as AV_PIX_FMT_RGB24. Its padded bytesPerLine is passed
        // as the destination stride.
        result = QImage(frame->width, frame->height, QImage::Format_RGB888);
        SwsContext* sws = sws_getContext(
            frame->width, frame->height, static_cast<AVPixelFormat>(frame->format), frame->width,
            frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
        const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
        // Reads BT.709 limited-range input into full-range output. Brightness is 0, and contrast
        // and saturation are 1 << 16, which is 1.0 in 16.16 fixed point.
        sws_setColorspaceDetails(sws, coefficients, 0, coefficients, 1, 0, 1 << 16, 1 << 16);
        uint8_t* dst[1] = {result.bits()};
        const int dstStride[1] = {static_cast<int>(result.bytesPerLine())};
        sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, dstStride);
        sws_freeContext(sws);
      }
      av_frame_unref(frame);
    }
  };
  while (result.isNull() && av_read_frame(in.format, packet) >= 0) {
    if (packet->stream_index == stream) {
      avcodec_send_packet(ctx, packet);
      take();
    }
    av_packet_unref(packet);
  }
  // A null packet flushes the decoder, which yields frames it held back for reordering at the end
  // of the file.
  if (result.isNull()) {
    avcodec_send_packet(ctx, nullptr);
    take();
  }
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  return result;
}

// The mean per-byte difference over all three channels, from 0 to 255. A 1×1 pair differing by 30
// in red only gives 30 / 3 = 10.
double MeanAbsoluteError(const QImage& a, const QImage& b) {
  const QImage x = a.convertToFormat(QImage::Format_RGB888), y = b.convertToFormat(QImage::Format_RGB888);
  // A size mismatch or a null image returns 1e9, which is larger than any real error.
  if (x.size() != y.size() || x.isNull()) return 1e9;
  double sum = 0;
  for (int row = 0; row < x.height(); ++row) {
    const uchar* p = x.constScanLine(row);
    const uchar* q = y.constScanLine(row);
    for (int i = 0; i < x.width() * 3; ++i) sum += std::abs(p[i] - q[i]);
  }
  return sum / (static_cast<double>(x.width()) * x.height() * 3);
}
