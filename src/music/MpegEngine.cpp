/*
 * Keeps the state of the library's single player: a decoder for the open file or caller stream, at
 * most one PcmPlayback, and positions counted as baseFrame_ plus the frames played. Most entries
 * clear error_ first, and Fail stores a code while returning false. Play, Restart and Seek all go
 * through StartFrom, which rewinds, seeks or reloads the decoder, opens the chosen sink, and
 * starts a playback with a frame limit and an end-of-stream byte. EndPlayback records stoppedAt_
 * before it stops and drops the playback, so the position survives a stop.
 */
#include "music/MpegEngine.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include "music/AudioOutput.h"
#include "music/PcmFileSink.h"

namespace dorix::mpeg {

MpegEngine::~MpegEngine() {
  Close();
}

// Returns false so that callers can write return Fail(code).
bool MpegEngine::Fail(ErrorCode code) {
  error_ = code;
  return false;
}

// Starts an operation that needs an open stream.
bool MpegEngine::RequireOpen() {
  error_ = kNoError;
  // The query entries use this to report a zero and kIncorrectMode when nothing is open.
  return decoder_ ? true : Fail(kIncorrectMode);
}

// Playing or paused, not yet played out.
bool MpegEngine::Active() const {
  return playback_ && !playback_->Finished();
}

int32_t MpegEngine::FramesToMs(int64_t frames) const {
  const int rate = decoder_ ? decoder_->Format().Rate : 0;
  if (rate <= 0 || frames <= 0) return 0;
  // Example: 441000 frames at 44100 Hz gives 10000 ms; larger results are clamped to INT32_MAX.
  return static_cast<int32_t>(std::min<int64_t>(frames * 1000 / rate, INT32_MAX));
}

int64_t MpegEngine::MsToFrames(int64_t ms) const {
  // Negative ms count as 0. Example: 1500 ms at 44100 Hz gives 66150 frames.
  return decoder_ ? std::max<int64_t>(ms, 0) * decoder_->Format().Rate / 1000 : 0;
}

void MpegEngine::OpenFile(const char* fileName) {
  Close();
  if (!fileName || !*fileName) {
    Fail(kInputError);
    return;
  }
  decoder_ = MpegDecoder::Open(OpenFileSource(fileName), nullptr);
  if (!decoder_) Fail(kInputError);
}

void MpegEngine::OpenStream(const StreamCallbacks& callbacks) {
  Close();
  callbacks_ = callbacks;
  uint8_t nonseekable = 0;
  // Without an open callback, stream_ stays null and the stream counts as seekable.
  if (callbacks_.open) callbacks_.open(callbacks_.context, &nonseekable, &stream_);
  // Set even without an open callback, so that CloseStream still calls close.
  streamOpen_ = true;
  nonseekable_ = nonseekable != 0;
  decoder_ = MpegDecoder::Open(CallbackSource(callbacks_, stream_, !nonseekable_), nullptr);
  if (!decoder_) {
    // A stream that holds no MPEG audio is closed again at once.
    CloseStream();
    Fail(kInputError);
  }
}

void MpegEngine::CloseStream() {
  if (streamOpen_ && callbacks_.close) callbacks_.close(callbacks_.context, stream_);
  streamOpen_ = false;
  stream_ = nullptr;
  // Cleared so that a later Reload cannot call back into a closed stream.
  callbacks_ = {};
}

void MpegEngine::Close() {
  error_ = kNoError;
  EndPlayback();
  decoder_.reset();
  CloseStream();
  decoderUsed_ = false;
  played_ = false;
  stoppedAt_ = 0;
}

void MpegEngine::SetPriority(int32_t level) {
  error_ = kNoError;
  priority_ = level;
}

void MpegEngine::SetOutputDevice(int32_t device, const char* fileName) {
  error_ = kNoError;
  if (device == kWaveMapper) {
    device_ = kWaveMapper;
  } else if (device == kPcmFile && fileName && *fileName) {
    device_ = kPcmFile;
    outFile_ = fileName;
  } else {
    Fail(kOutputError);
  }
}

int32_t MpegEngine::Play(int32_t startMs, int32_t endMs, uint8_t* endOfStream) {
  error_ = kNoError;
  // Refused while playing or paused; a playback that has played out is replaced.
  if (!decoder_ || Active()) {
    Fail(kIncorrectMode);
    return 1;
  }
  EndPlayback();
  startMs_ = std::max(startMs, 0);
  endMs_ = endMs;
  endOfStream_ = endOfStream;
  // Lets Restart replay from startMs_ later.
  played_ = true;
  return StartFrom(MsToFrames(startMs_), false) ? 0 : 1;
}

// A non-seekable stream goes back to its start only through the caller's restart.
bool MpegEngine::Reload() {
  uint8_t res = 0;
  if (streamOpen_ && callbacks_.restart) callbacks_.restart(callbacks_.context, stream_, &res);
  // Without a restart callback, res stays 0 and the stream counts as non-seekable.
  if (!res) return Fail(kNonSeekable);
  decoder_ = MpegDecoder::Open(CallbackSource(callbacks_, stream_, !nonseekable_), nullptr);
  decoderUsed_ = false;
  return decoder_ ? true : Fail(kInputError);
}

bool MpegEngine::StartFrom(int64_t frame, bool paused) {
  // A fresh decoder at frame 0 needs no seek; one that has been read from must be rewound first.
  if (frame > 0 || decoderUsed_) {
    if (decoder_->Seekable()) {
      if (!decoder_->SeekFrame(frame)) return Fail(kInputError);
    } else if (frame > 0) {
      return Fail(kNonSeekable);
    } else if (!Reload()) {
      return false;
    }
  }
  const music::PcmFormat format = decoder_->Format();
  std::unique_ptr<music::PcmSink> sink = device_ == kPcmFile ? OpenPcmFile(outFile_, format, nullptr)
                                                             : music::AudioOutput().open(format, nullptr);
  if (!sink) return Fail(kOutputError);
  if (paused) sink->Pause(true);
  // Accessed through atomic_ref because onEnd stores into the same byte from the playing thread.
  if (endOfStream_) std::atomic_ref<uint8_t>(*endOfStream_).store(0);

  music::PcmPlayback::Options options;
  if (endMs_ > 0)
    options.frameLimit = static_cast<uint64_t>(std::max<int64_t>(MsToFrames(endMs_) - frame, 0));
  options.priority = priority_;
  // A failed stream ends too, so that whoever waits for the end goes on.
  options.onEnd = [eos = endOfStream_](bool) {
    if (eos) std::atomic_ref<uint8_t>(*eos).store(1);
  };
  // Positions add this offset to the frames that the playback has played.
  baseFrame_ = frame;
  paused_ = paused;
  decoderUsed_ = true;
  playback_ = std::make_unique<music::PcmPlayback>(*decoder_, std::move(sink), std::move(options));
  return true;
}

void MpegEngine::EndPlayback() {
  if (!playback_) return;
  // Kept so that PositionMs still reports where playback stopped.
  stoppedAt_ = baseFrame_ + static_cast<int64_t>(playback_->FramesPlayed());
  playback_->Stop();
  playback_.reset();
  paused_ = false;
}

void MpegEngine::Pause(int32_t resume) {
  error_ = kNoError;
  if (!Active()) {
    Fail(kIncorrectMode);
    return;
  }
  // 0 pauses and any other value continues.
  paused_ = resume == 0;
  playback_->Pause(paused_);
}

void MpegEngine::Stop() {
  error_ = kNoError;
  if (!playback_) {
    Fail(kIncorrectMode);
    return;
  }
  EndPlayback();
}

void MpegEngine::Restart() {
  error_ = kNoError;
  if (!decoder_ || !played_) {
    Fail(kIncorrectMode);
    return;
  }
  EndPlayback();
  StartFrom(MsToFrames(startMs_), false);
}

void MpegEngine::Seek(int32_t ms) {
  error_ = kNoError;
  if (!Active()) {
    Fail(kIncorrectMode);
    return;
  }
  if (!decoder_->Seekable()) {
    Fail(kNonSeekable);
    return;
  }
  // A seek made while paused stays paused at the new place.
  const bool paused = paused_;
  EndPlayback();
  StartFrom(MsToFrames(ms), paused);
}

void MpegEngine::ResetPlayerMode() {
  error_ = kNoError;
  // Drops a played-out playback so that Mode reports stopped again.
  if (playback_ && playback_->Finished()) EndPlayback();
}

int32_t MpegEngine::Mode() {
  error_ = kNoError;
  if (!decoder_) return kClosed;
  if (!playback_) return kStopped;
  if (playback_->Finished()) return kPlayedOut;
  return paused_ ? kPaused : kPlaying;
}

int32_t MpegEngine::PositionMs() {
  if (!RequireOpen()) return 0;
  // Example: a playback started at frame 88200 that has played 44100 frames at 44100 Hz reports
  // 3000 ms.
  return FramesToMs(playback_ ? baseFrame_ + static_cast<int64_t>(playback_->FramesPlayed()) : stoppedAt_);
}

int32_t MpegEngine::LengthMs() {
  if (!RequireOpen()) return 0;
  return FramesToMs(decoder_->LengthFrames());
}

int32_t MpegEngine::Frequency() {
  if (!RequireOpen()) return 0;
  return decoder_->Format().Rate;
}

int32_t MpegEngine::Bitrate() {
  if (!RequireOpen()) return 0;
  return decoder_->BitrateKbps();
}

int32_t MpegEngine::Layer() {
  if (!RequireOpen()) return 0;
  return decoder_->Layer();
}

}  // namespace dorix::mpeg
