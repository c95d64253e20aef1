// The video module: FFmpeg behind the export's encoder and resampler (VideoModule.h).
#include "export/VideoKinds.h"
#include "export/VideoModule.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/FileName.h"

namespace dorix {

namespace {

// Turns a negative FFmpeg return code into its message text.
std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

// Only negative codes are errors, so a call that returns a count or zero passes through untouched.
void Check(int code, const std::string& what) {
  if (code < 0) throw std::runtime_error(what + ": " + AvError(code));
}

// Parses "key=value|key=value" into a dictionary that the caller must free.
AVDictionary* Options(const char* pairs) {
  AVDictionary* options = nullptr;
  Check(av_dict_parse_string(&options, pairs, "=", "|", 0), "encoder options");
  return options;
}

// Holds every FFmpeg object an export uses. Its destructor frees whatever has been made so far, so
// when the FfmpegEncoder constructor throws partway, this member's destructor still cleans up.
struct EncoderState {
  VideoSettings settings;
  const VideoKind* kind = nullptr;
  AVFormatContext* format = nullptr;
  // True only while the output file's I/O context is open, so that it is closed exactly once.
  bool opened = false;
  AVCodecContext* video = nullptr;
  AVStream* videoStream = nullptr;
  AVFrame* picture = nullptr;
  SwsContext* sws = nullptr;
  // Counts the video frames queued, one pts each, and is also the value VideoFrames returns.
  int64_t videoPts = 0;
  AVCodecContext* audio = nullptr;
  AVStream* audioStream = nullptr;
  SwrContext* swr = nullptr;
  std::vector<float> pending;  // interleaved stereo not yet a whole codec frame
  // audioPts counts the samples already cut into codec frames; audioIn counts those received.
  int64_t audioPts = 0;
  int64_t audioIn = 0;
  AVPacket* packet = nullptr;
  ExportStats stats;

  // Encoding and writing run on a thread of their own, so that the next frames are
  // drawn and converted meanwhile. Frames travel in order, each a reference of its
  // own; a null frame ends its stream. Only the thread touches the codecs and the
  // muxer until it has been joined.
  struct Job {
    AVFrame* frame;
    bool audio;
  };
  // Bounds the frames waiting for the worker: Push blocks when four are already queued.
  static constexpr size_t kQueueLimit = 4;
  std::thread worker;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> queue;
  // Set by StopWorker or by a failure on the worker; either makes Push refuse further frames.
  bool closing = false;
  // The first exception the worker hit, rethrown by Push or Finish on the caller's thread.
  std::exception_ptr failure;
  // Written only by the worker and read only after it has been joined.
  double workerSeconds = 0;

  ~EncoderState() {
    // The worker is stopped first so that no codec is in use while it is freed; the frames still
    // queued, left after a failure or an unfinished export, are freed next.
    StopWorker();
    for (Job& job : queue) av_frame_free(&job.frame);
    if (format) {
      if (opened) avio_closep(&format->pb);
      avformat_free_context(format);
    }
    avcodec_free_context(&video);
    avcodec_free_context(&audio);
    av_frame_free(&picture);
    sws_freeContext(sws);
    swr_free(&swr);
    av_packet_free(&packet);
  }

  void OpenVideo() {
    const AVCodec* codec = avcodec_find_encoder_by_name(kind->videoCodec);
    if (!codec) throw std::runtime_error(std::string("this FFmpeg has no ") + kind->videoCodec + " encoder");
    video = avcodec_alloc_context3(codec);
    video->width = settings.width;
    video->height = settings.height;
    video->pix_fmt = AV_PIX_FMT_YUV420P;
    video->time_base = AVRational{1, settings.fps};
    video->framerate = AVRational{settings.fps, 1};
    // A keyframe every five seconds: at 30 fps, every 150 frames.
    video->gop_size = settings.fps * 5;
    video->color_range = AVCOL_RANGE_MPEG;
    video->colorspace = AVCOL_SPC_BT709;
    video->color_primaries = AVCOL_PRI_BT709;
    video->color_trc = AVCOL_TRC_BT709;
    // Containers that want codec headers up front get them through the global-header flag.
    if (format->oformat->flags & AVFMT_GLOBALHEADER) video->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* options = Options(kind->videoOptions);
    const int err = avcodec_open2(video, codec, &options);
    // avcodec_open2 leaves unused entries in the dictionary, so it is freed whether or not opening
    // worked.
    av_dict_free(&options);
    Check(err, std::string("cannot start the ") + kind->videoCodec + " encoder");
    // The stream is made after the codec is open, so the parameters copied into it include what
    // opening produced.
    videoStream = avformat_new_stream(format, nullptr);
    videoStream->time_base = video->time_base;
    videoStream->avg_frame_rate = video->framerate;
    Check(avcodec_parameters_from_context(videoStream->codecpar, video), "video stream");

    // The picture the colour conversion writes into; WriteVideo renews its buffer for each new
    // image.
    picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = settings.width;
    picture->height = settings.height;
    Check(av_frame_get_buffer(picture, 0), "video frame");
    // BGR0 in, YUV420P out, at the same size; point sampling is enough because nothing is scaled.
    sws = sws_getContext(settings.width, settings.height, AV_PIX_FMT_BGR0, settings.width, settings.height,
                         AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    if (!sws) throw std::runtime_error("cannot convert the frames' colours");
    // BT.709 in limited range, as the stream says.
    const int* coefficients = sws_getCoefficients(SWS_CS_ITU709);
    // Full-range input (1) to limited-range output (0), brightness 0, and contrast and saturation
    // 1 << 16, which is 1.0 in 16.16 fixed point.
    sws_setColorspaceDetails(sws, coefficients, 1, coefficients, 0, 0, 1 << 16, 1 << 16);
  }

  void OpenAudio() {
    const AVCodec* codec = avcodec_find_encoder_by_name(kind->audioCodec);
    if (!codec) throw std::runtime_error(std::string("this FFmpeg has no ") + kind->audioCodec + " encoder");
    audio = avcodec_alloc_context3(codec);
    audio->sample_rate = settings.audioRate;
    av_channel_layout_default(&audio->ch_layout, 2);
    // Uses the encoder's first listed sample format, or planar float when it lists none.
    audio->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_FLTP;
    audio->bit_rate = 160000;
    audio->time_base = AVRational{1, settings.audioRate};
    audio->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) audio->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(audio, codec, nullptr),
          std::string("cannot start the ") + kind->audioCodec + " encoder");
    audioStream = avformat_new_stream(format, nullptr);
    audioStream->time_base = audio->time_base;
    Check(avcodec_parameters_from_context(audioStream->codecpar, audio), "audio stream");

    // The sample rate and layout are the same on both sides, so this converts only interleaved
    // float into the codec's sample format.
    Check(swr_alloc_set_opts2(&swr, &audio->ch_layout, audio->sample_fmt, audio->sample_rate,
                              &audio->ch_layout, AV_SAMPLE_FMT_FLT, settings.audioRate, 0, nullptr),
          "audio conversion");
    Check(swr_init(swr), "audio conversion");
  }

  // Pulls every packet that is ready. EAGAIN means the codec wants more input and EOF comes after
  // a flush; both end the loop normally.
  void Drain(AVCodecContext* codec, AVStream* stream) {
    for (;;) {
      const int err = avcodec_receive_packet(codec, packet);
      if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return;
      Check(err, "encoding");
      // Timestamps move from the codec's time base to the stream's, which the muxer may have
      // changed when writing the header.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet), "cannot write " + settings.format);
    }
  }

  // A null frame puts the codec into flushing, and Drain then takes packets until EOF.
  void Send(AVCodecContext* codec, AVStream* stream, AVFrame* frame) {
    Check(avcodec_send_frame(codec, frame), "encoding");
    Drain(codec, stream);
  }

  // Cuts the first `samples` stereo frames from pending into one codec frame; pending must hold at
  // least samples * 2 floats, as both callers ensure.
  void EncodeSound(int samples) {
    AVFrame* frame = av_frame_alloc();
    frame->format = audio->sample_fmt;
    frame->sample_rate = audio->sample_rate;
    frame->nb_samples = samples;
    if (av_channel_layout_copy(&frame->ch_layout, &audio->ch_layout) < 0 ||
        av_frame_get_buffer(frame, 0) < 0) {
      av_frame_free(&frame);
      throw std::runtime_error("out of memory for sound");
    }
    const uint8_t* in = reinterpret_cast<const uint8_t*>(pending.data());
    const int converted = swr_convert(swr, frame->data, samples, &in, samples);
    if (converted < 0) {
      av_frame_free(&frame);
      Check(converted, "audio conversion");
    }
    // The audio time base is 1/rate, so pts counts samples: the second 1024-sample frame gets pts
    // 1024.
    frame->pts = audioPts;
    audioPts += samples;
    Push({frame, true});
    // Two floats per stereo frame leave pending.
    pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(samples) * 2);
  }

  void StartWorker() {
    // Started only after the header is written, so from here on only the worker touches the codecs
    // and the muxer.
    worker = std::thread([this] { Work(); });
  }

  void Work() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex);
        // While closing it keeps going until the queue is empty, so the end-of-stream frames
        // pushed before StopWorker are still encoded.
        changed.wait(lock, [this] { return !queue.empty() || closing; });
        // After a failure the rest is dropped (the owner frees it).
        if (queue.empty() || failure) return;
        job = queue.front();
        queue.pop_front();
      }
      // Wakes a Push that is waiting for room in the queue.
      changed.notify_all();
      const auto t0 = StatsClock::now();
      try {
        if (job.audio) {
          Send(audio, audioStream, job.frame);
        } else {
          Send(video, videoStream, job.frame);
        }
      } catch (...) {
        std::lock_guard lock(mutex);
        if (!failure) failure = std::current_exception();
        // Setting closing makes the next Push refuse, and the loop returns at its next turn.
        closing = true;
      }
      // av_frame_free accepts the null end-of-stream frames as well.
      av_frame_free(&job.frame);
      workerSeconds += SecondsSince(t0);
    }
  }

  // Takes the frame; waits while the queue is full. Rethrows what the thread met.
  void Push(Job job) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return queue.size() < kQueueLimit || failure || closing; });
    // On refusal the frame is freed here, so the caller never owns it after Push, whichever way
    // Push ends.
    if (failure || closing) {
      av_frame_free(&job.frame);
      if (failure) std::rethrow_exception(failure);
      throw std::runtime_error("the encoder has stopped");
    }
    queue.push_back(job);
    lock.unlock();
    changed.notify_all();
  }

  void StopWorker() {
    {
      std::lock_guard lock(mutex);
      closing = true;
    }
    changed.notify_all();
    if (worker.joinable()) worker.join();
  }
};

// The constructor opens the codecs and the file and writes the header. WriteVideo and WriteAudio
// may then be called in any mix; Finish flushes both streams and writes the trailer, and any write
// after it throws.
class FfmpegEncoder final : public VideoEncoder {
 public:
  explicit FfmpegEncoder(const VideoSettings& settings);
  void WriteVideo(const uint8_t* bgrx, size_t stride, bool same) override;
  void WriteAudio(const float* stereo, size_t frames) override;
  void Finish() override;
  int64_t VideoFrames() const override { return state_.videoPts; }
  // Counts the sample frames handed in, not the silence Finish may add at the end.
  int64_t AudioFrames() const override { return state_.audioIn; }
  const ExportStats& Stats() const override { return state_.stats; }

 private:
  EncoderState state_;
};

FfmpegEncoder::FfmpegEncoder(const VideoSettings& settings) {
  EncoderState& m = state_;
  // The libraries' own chatter is not for the show's users; errors still come through.
  if (av_log_get_level() == AV_LOG_INFO) av_log_set_level(AV_LOG_ERROR);
  m.settings = settings;
  m.kind = VideoKindOf(settings.format);
  if (!m.kind)
    throw std::runtime_error("cannot tell the kind of video from the name " + settings.format + " (use " +
                             VideoExtensions() + ")");
  // YUV420P halves the chroma each way, so odd sizes are refused.
  if (settings.width < 16 || settings.height < 16 || settings.width % 2 || settings.height % 2)
    throw std::runtime_error("the frame size must be even and at least 16x16");
  // The muxer comes from the kind found for the name, not from FFmpeg guessing by extension.
  Check(avformat_alloc_output_context2(&m.format, nullptr, m.kind->muxer, settings.path.c_str()),
        "video container");
  // Keeps the muxer from writing version strings or times, so the same input gives the same bytes.
  m.format->flags |= AVFMT_FLAG_BITEXACT;
  m.packet = av_packet_alloc();
  m.OpenVideo();
  if (settings.audioRate > 0) m.OpenAudio();
  // The streams must exist before the file is opened and the header written.
  const int err = avio_open(&m.format->pb, settings.path.c_str(), AVIO_FLAG_WRITE);
  if (err < 0) throw std::runtime_error("cannot write " + settings.format + ": " + AvError(err));
  m.opened = true;
  AVDictionary* options = Options(m.kind->muxerOptions);
  const int headerErr = avformat_write_header(m.format, &options);
  av_dict_free(&options);
  Check(headerErr, "cannot write " + settings.format);
  m.StartWorker();
}

void FfmpegEncoder::WriteVideo(const uint8_t* bgrx, size_t stride, bool same) {
  EncoderState& m = state_;
  // A repeated image reuses the last conversion; the very first frame is always converted.
  if (!same || m.videoPts == 0) {
    const auto t0 = StatsClock::now();
    // A picture of its own: the encoder's thread may still be reading the last one.
    av_frame_unref(m.picture);
    m.picture->format = AV_PIX_FMT_YUV420P;
    m.picture->width = m.settings.width;
    m.picture->height = m.settings.height;
    Check(av_frame_get_buffer(m.picture, 0), "video frame");
    const uint8_t* src[1] = {bgrx};
    const int srcStride[1] = {static_cast<int>(stride)};
    sws_scale(m.sws, src, srcStride, 0, m.settings.height, m.picture->data, m.picture->linesize);
    m.stats.convertSeconds += SecondsSince(t0);
  }
  // Each queued frame is a new reference to the same pixels, not a copy.
  AVFrame* frame = av_frame_clone(m.picture);
  if (!frame) throw std::runtime_error("out of memory for video");
  frame->pts = m.videoPts++;
  m.Push({frame, false});
}

void FfmpegEncoder::WriteAudio(const float* stereo, size_t frames) {
  EncoderState& m = state_;
  // Without an audio stream, sound is dropped and audioIn stays 0.
  if (!m.audio) return;
  m.pending.insert(m.pending.end(), stereo, stereo + frames * 2);
  m.audioIn += static_cast<int64_t>(frames);
  // A frame size of 0 means the codec takes any size; chunks of 1024 are used then. With 1024 and
  // 1500 frames pending, one frame is encoded and 476 wait.
  const int size = m.audio->frame_size > 0 ? m.audio->frame_size : 1024;
  while (m.pending.size() >= static_cast<size_t>(size) * 2) m.EncodeSound(size);
}

void FfmpegEncoder::Finish() {
  EncoderState& m = state_;
  if (m.audio) {
    // The last frame may be short where the codec allows, so the sound ends where it should.
    const bool variable =
        m.audio->codec->capabilities & (AV_CODEC_CAP_VARIABLE_FRAME_SIZE | AV_CODEC_CAP_SMALL_LAST_FRAME);
    if (!m.pending.empty()) {
      const int left = static_cast<int>(m.pending.size() / 2);
      // A fixed-size codec gets the tail padded with silence: 476 left makes 548 silent frames.
      if (!variable) m.pending.resize(static_cast<size_t>(m.audio->frame_size) * 2, 0.0f);
      m.EncodeSound(variable ? left : m.audio->frame_size);
    }
    // Null frames flush each codec, audio first and then video, in queue order.
    m.Push({nullptr, true});
  }
  m.Push({nullptr, false});
  // Returns once the worker has emptied the queue, or has stopped after a failure.
  m.StopWorker();
  m.stats.encodeSeconds += m.workerSeconds;
  // After a failure no trailer is written; the destructor still closes the file.
  if (m.failure) std::rethrow_exception(m.failure);
  const auto t0 = StatsClock::now();
  Check(av_write_trailer(m.format), "cannot finish " + m.settings.format);
  Check(avio_closep(&m.format->pb), "cannot finish " + m.settings.format);
  // Cleared so the destructor does not close the file a second time.
  m.opened = false;
  m.stats.encodeSeconds += SecondsSince(t0);
}

// Converts interleaved 16-bit sound of any channel count at inRate into interleaved float stereo
// at outRate, using each count's default layout.
class FfmpegResampler final : public SoundResampler {
 public:
  FfmpegResampler(int inRate, int inChannels, int outRate) {
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, 2);
    const int err = swr_alloc_set_opts2(&swr_, &outLayout, AV_SAMPLE_FMT_FLT, outRate, &inLayout,
                                        AV_SAMPLE_FMT_S16, inRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (err < 0 || swr_init(swr_) < 0) {
      swr_free(&swr_);
      throw std::runtime_error("cannot convert its sound");
    }
  }
  ~FfmpegResampler() override { swr_free(&swr_); }
  FfmpegResampler(const FfmpegResampler&) = delete;
  FfmpegResampler& operator=(const FfmpegResampler&) = delete;

  // A null input flushes what the resampler still holds. outFrames is capped at 1 << 20 so that it
  // fits an int, and errors count as 0 frames.
  size_t Convert(const int16_t* in, size_t inFrames, float* out, size_t outFrames) override {
    uint8_t* o = reinterpret_cast<uint8_t*>(out);
    const uint8_t* i = reinterpret_cast<const uint8_t*>(in);
    const int got = swr_convert(swr_, &o, static_cast<int>(std::min<size_t>(outFrames, 1 << 20)),
                                in ? &i : nullptr, static_cast<int>(inFrames));
    return got > 0 ? static_cast<size_t>(got) : 0;
  }

 private:
  SwrContext* swr_ = nullptr;
};

std::unique_ptr<VideoEncoder> OpenEncoder(const VideoSettings& settings) {
  return std::make_unique<FfmpegEncoder>(settings);
}

std::unique_ptr<SoundResampler> OpenResampler(int inRate, int inChannels, int outRate) {
  return std::make_unique<FfmpegResampler>(inRate, inChannels, outRate);
}

}  // namespace

}  // namespace dorix

// The module's one exported entry; the static table keeps the pointer valid for the life of the
// process.
extern "C" __attribute__((visibility("default"))) const dorix::VideoModuleEntry* DorixVideoModule() {
  static const dorix::VideoModuleEntry entry{dorix::OpenEncoder, dorix::OpenResampler};
  return &entry;
}
