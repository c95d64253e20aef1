#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "music/MpegDecoder.h"
#include "music/MpegDllApi.h"
#include "music/PcmPlayback.h"
#include "music/StreamReader.h"

namespace dorix::mpeg {

// One MPEG player: what mpegdll.dll's entry points drive. Each operation leaves its
// result code in LastError. Called from one thread; the sound plays on a thread of
// its own, which sets the caller's end-of-stream byte when the stream has played out
// (or could not go on).
class MpegEngine {
 public:
  ~MpegEngine();

  void OpenFile(const char* fileName);
  void OpenStream(const StreamCallbacks& callbacks);
  void Close();
  void SetPriority(int32_t level);
  void SetOutputDevice(int32_t device, const char* fileName);
  int32_t Play(int32_t startMs, int32_t endMs, uint8_t* endOfStream);
  void Pause(int32_t resume);
  void Stop();
  void Restart();
  void Seek(int32_t ms);
  void ResetPlayerMode();

  int32_t Mode();
  int32_t PositionMs();
  int32_t LengthMs();
  int32_t Frequency();
  int32_t Bitrate();
  int32_t Layer();
  int32_t LastError() const { return error_; }

 private:
  bool Fail(ErrorCode code);
  bool RequireOpen();
  bool Active() const;
  bool Reload();
  bool StartFrom(int64_t frame, bool paused);
  void EndPlayback();
  void CloseStream();
  int32_t FramesToMs(int64_t frames) const;
  int64_t MsToFrames(int64_t ms) const;

  ErrorCode error_ = kNoError;
  bool streamOpen_ = false;
  StreamCallbacks callbacks_;
  void* stream_ = nullptr;
  bool nonseekable_ = false;
  std::unique_ptr<MpegDecoder> decoder_;
  bool decoderUsed_ = false;

  int32_t priority_ = 0;
  int32_t device_ = kWaveMapper;
  std::string outFile_;

  bool played_ = false;
  int32_t startMs_ = 0;
  int32_t endMs_ = 0;
  uint8_t* endOfStream_ = nullptr;
  int64_t baseFrame_ = 0;
  int64_t stoppedAt_ = 0;
  bool paused_ = false;
  // Declared last: its thread is stopped before the decoder it reads goes away.
  std::unique_ptr<music::PcmPlayback> playback_;
};

}  // namespace dorix::mpeg
