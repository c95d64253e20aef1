#pragma once

// MpegPlayer: MP3 playback through the MPEG audio library mpegdll.dll, loaded at run
// time. The library decodes and plays on its own thread; the player keeps the play
// state, turns the library's error codes into MpegError, and polls position and end
// of play with a main-thread timer. Positions and lengths are milliseconds.

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "music/MainThread.h"
#include "music/MpegDllApi.h"
#include "platform/Module.h"

namespace dorix {

class MpegError : public std::runtime_error {
 public:
  MpegError(const std::string& message, uint8_t code) : std::runtime_error(message), ErrorCode(code) {}
  uint8_t ErrorCode;
};

// The text of a library error code 0..5.
std::string MPEGErrorText(int code);

enum class PlayPriority { Idle, Lowest, BelowNormal, Normal, AboveNormal, Highest, TimeCritical };
enum class MpegOutput { wavemapper, pcmfile };

class MpegPlayer;
// Stream mode: the player's user supplies the bytes. These run on the library's
// playing thread as well as on the main thread.
using OpenStreamEvent = std::function<void(MpegPlayer* Sender, bool& Nonseekable, void*& Context)>;
using CloseStreamEvent = std::function<void(MpegPlayer* Sender, void* Context)>;
using RestartStreamEvent = std::function<void(MpegPlayer* Sender, void* Context, bool& Res)>;
using ReadStreamEvent = std::function<void(MpegPlayer* Sender, void* Context, void* Buffer,
                                           uint32_t BytesToRead, uint32_t& BytesRead, bool& Res)>;
using SeekStreamEvent = std::function<void(MpegPlayer* Sender, void* Context, int64_t NumBytes,
                                           uint32_t MoveMethod, int64_t& Res)>;
using GetStreamSizeEvent = std::function<void(MpegPlayer* Sender, void* Context, int64_t& Res)>;
using PosUpdateEvent = std::function<void(MpegPlayer* Sender, int Pos, int Len)>;
using NotifyEvent = std::function<void(MpegPlayer* Sender)>;

class MpegPlayer {
 public:
  MpegPlayer();
  // Frees the timer. The library stays loaded for the life of the process, but a stream
  // still open is closed, so that the library never writes into a player that is gone.
  virtual ~MpegPlayer();
  MpegPlayer(const MpegPlayer&) = delete;
  MpegPlayer& operator=(const MpegPlayer&) = delete;

  bool Seekable = false;
  bool FromStream = false;
  bool UseTimer = false;
  bool AutoPlay = false;
  std::string OutFilename;
  // Folder of mpegdll.dll; empty: the program's own folder, then the system's search.
  std::string PathToDLL;
  int StartPos = 0;
  int EndPos = 0;

  OpenStreamEvent OnOpenStream;
  CloseStreamEvent OnCloseStream;
  RestartStreamEvent OnRestartStream;
  GetStreamSizeEvent OnGetStreamSize;
  SeekStreamEvent OnSeekStream;
  ReadStreamEvent OnReadStream;
  PosUpdateEvent OnPosUpdate;
  NotifyEvent OnPlayEnd;

  PlayPriority PlayerPriority() const;
  void SetPlayerPriority(PlayPriority priority);
  int TimerFreq() const { return timerFreq_; }
  void SetTimerFreq(int ms);  // 0 also clears UseTimer
  const std::string& StreamName() const { return streamName_; }
  void SetStreamName(const std::string& name);  // closes an open stream
  MpegOutput OutputDevice() const;
  void SetOutputDevice(MpegOutput device);  // pcmfile only once OutFilename is set
  int PlayedXTimes() const { return playedXTimes_; }

  bool Loaded() const { return module_.IsLoaded(); }
  bool Opened() const { return opened_; }
  bool Playing() const { return playing_; }
  bool Paused() const { return paused_; }

  // Every operation throws MpegError on failure.
  void LoadMPEGLibrary();
  void Open();
  void Play();
  void Pause(bool value);
  void Stop();
  void Restart();
  void Close();
  int GetPlayerMode();
  int GetCurrentPos();
  int GetLength();
  virtual void TimerTick();

 private:
  struct Entries;
  void RequireLibrary() const;
  void Check();
  int Ask(MpegIntProc Entries::*entry);
  void StartTimer();
  bool EndOfStream();
  void ClearEndOfStream();

  platform::Module module_;
  std::unique_ptr<Entries> lib_;
  std::unique_ptr<music::MainThreadTimer> timer_;
  uint32_t timerInterval_ = 0;
  bool opened_ = false;
  bool playing_ = false;
  bool paused_ = false;
  // Written by the library's playing thread.
  uint8_t endOfStream_ = 0;
  int streamLength_ = 0;
  int lastError_ = 0;
  int32_t priorityLevel_ = 0;
  int32_t deviceCode_ = mpeg::kWaveMapper;
  int timerFreq_ = 0;
  std::string streamName_;
  int playedXTimes_ = 0;
};

}  // namespace dorix
