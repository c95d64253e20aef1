/*
 * Drives mpegdll.dll through a table of entry points resolved by name when the library loads,
 * keeping the player's own opened, playing and paused flags beside the library's state.
 * LoadMPEGLibrary must succeed before any other operation. After each library call the player
 * reads LastError and throws a positive code as MpegError. Play hands over the address of
 * endOfStream_, which the library's thread sets when play ends. The main-thread timer polls that
 * byte and the position to fire OnPosUpdate and OnPlayEnd.
 */
#include "music/MpegPlayer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/ExePath.h"

namespace dorix {

namespace {

constexpr const char* kLibraryName = "mpegdll.dll";
// Indexed by library error code: code 0 is raised when no library is loaded, and code 2 when a
// call comes in the wrong play state.
constexpr std::array<const char*, 6> kErrorTexts{
    "MPEG library not loaded", "Internal decoder error",       "Incorrect mode",
    "Input stream error",      "Input stream is non-seekable", "Output device failure"};
constexpr std::array<std::pair<PlayPriority, int32_t>, 7> kPriorityLevels{{
    {PlayPriority::Idle, -15},
    {PlayPriority::Lowest, -2},
    {PlayPriority::BelowNormal, -1},
    {PlayPriority::Normal, 0},
    {PlayPriority::AboveNormal, 1},
    {PlayPriority::Highest, 2},
    {PlayPriority::TimeCritical, 15},
}};

[[noreturn]] void Raise(int code) {
  throw MpegError(MPEGErrorText(code), static_cast<uint8_t>(code));
}

// The library's buffers are fixed: 512 bytes for a stream name, 260 for an output file.
template <size_t N>
std::array<char, N> Truncated(const std::string& s) {
  std::array<char, N> buffer{};
  // Copies at most N - 1 bytes into the zeroed buffer, so the last byte always stays a terminator:
  // with N of 260, a 300-character name keeps its first 259.
  std::memcpy(buffer.data(), s.data(), std::min(s.size(), N - 1));
  return buffer;
}

}  // namespace

std::string MPEGErrorText(int code) {
  if (code >= 0 && code < static_cast<int>(kErrorTexts.size())) return kErrorTexts[static_cast<size_t>(code)];
  return "MPEG library error " + std::to_string(code);
}

struct MpegPlayer::Entries {
  MpegInitProc init;
  MpegVoidProc deinit;
  MpegOpenProc Open;
  MpegPauseProc Pause;
  MpegVoidProc Restart;
  MpegVoidProc Stop;
  MpegVoidProc Close;
  MpegSetPriorityProc SetPriority;
  MpegSetOutputDeviceProc SetOutputDevice;
  MpegPlayProc Play;
  MpegIntProc GetPlayerMode;
  MpegIntProc GetCurrentPos;
  MpegIntProc GetLength;
  MpegIntProc LastError;
  MpegIntProc GetFrequency;
  MpegIntProc GetBitrate;
  MpegIntProc GetLayer;
  MpegVoidProc ResetPlayerMode;
  MpegSeekProc Seek;

  // False when any name is missing.
  bool Resolve(const platform::Module& m) {
    // Every slot is assigned, and a missing name leaves its slot null; one miss makes the whole
    // result false.
    bool all = true;
    auto get = [&](auto& slot, const char* name) {
      void* p = m.Symbol(name);
      all = all && p != nullptr;
      slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(p);
    };
    get(init, "init");
    get(deinit, "deinit");
    get(Open, "Open");
    get(Pause, "Pause");
    get(Restart, "Restart");
    get(Stop, "Stop");
    get(Close, "Close");
    get(SetPriority, "SetPriority");
    get(SetOutputDevice, "SetOutputDevice");
    get(Play, "Play");
    get(GetPlayerMode, "GetPlayerMode");
    get(GetCurrentPos, "GetCurrentPos");
    get(GetLength, "GetLength");
    get(LastError, "LastError");
    get(GetFrequency, "GetFrequency");
    get(GetBitrate, "GetBitrate");
    get(GetLayer, "GetLayer");
    get(ResetPlayerMode, "ResetPlayerMode");
    get(Seek, "Seek");
    return all;
  }
};

MpegPlayer::MpegPlayer() = default;

MpegPlayer::~MpegPlayer() {
  if (lib_ && opened_) lib_->Close();
  module_.Leak();
}

PlayPriority MpegPlayer::PlayerPriority() const {
  for (const auto& [priority, level] : kPriorityLevels)
    if (level == priorityLevel_) return priority;
  return PlayPriority::Normal;
}

void MpegPlayer::SetPlayerPriority(PlayPriority priority) {
  for (const auto& [p, level] : kPriorityLevels)
    if (p == priority) priorityLevel_ = level;
  // The level is stored even before the library loads, and Play hands it to the library again each
  // time it starts.
  if (Loaded()) {
    lib_->SetPriority(priorityLevel_);
    Check();
  }
}

void MpegPlayer::SetTimerFreq(int ms) {
  timerFreq_ = ms;
  if (ms == 0) UseTimer = false;
  if (!timer_) return;
  // A zero or negative frequency, or UseTimer off, gives interval 0, which StartTimer takes as no
  // polling.
  timerInterval_ = UseTimer && ms > 0 ? static_cast<uint32_t>(ms) : 0;
  if (timer_->Running()) timer_->Start(timerInterval_);
}

void MpegPlayer::SetStreamName(const std::string& name) {
  if (opened_) Close();
  streamName_ = name;
}

MpegOutput MpegPlayer::OutputDevice() const {
  return deviceCode_ != mpeg::kWaveMapper ? MpegOutput::pcmfile : MpegOutput::wavemapper;
}

void MpegPlayer::SetOutputDevice(MpegOutput device) {
  deviceCode_ = device == MpegOutput::pcmfile && !OutFilename.empty() ? mpeg::kPcmFile : mpeg::kWaveMapper;
}

void MpegPlayer::RequireLibrary() const {
  if (!Loaded()) Raise(0);
}

void MpegPlayer::Check() {
  lastError_ = lib_->LastError();
  if (lastError_ > 0) Raise(lastError_);
}

bool MpegPlayer::EndOfStream() {
  // The library's playing thread writes this byte, hence the atomic view on each read and write.
  return std::atomic_ref<uint8_t>(endOfStream_).load() != 0;
}

void MpegPlayer::ClearEndOfStream() {
  std::atomic_ref<uint8_t>(endOfStream_).store(0);
}

void MpegPlayer::LoadMPEGLibrary() {
  // A library loaded before stays mapped; the player forgets it whatever happens next.
  lib_.reset();
  module_.Leak();
  std::string path;
  if (PathToDLL.empty()) {
    // Without PathToDLL, the system folder is searched for the name in any letter case; failing
    // that, the bare name goes to the loader.
    path = platform::FindFileIgnoringCase(platform::SystemFolder(), kLibraryName);
    if (path.empty()) path = kLibraryName;
  } else {
    path = platform::FindFileIgnoringCase(PathToDLL, kLibraryName);
    // A folder "lib" becomes "lib/mpegdll.dll"; one already ending in a slash gets no second
    // slash.
    if (path.empty()) path = PathToDLL + (PathToDLL.back() == '/' ? "" : "/") + kLibraryName;
  }
  platform::Module module(path);
  if (!module.IsLoaded()) throw MpegError("Can't load MPEG library", 0);
  auto entries = std::make_unique<Entries>();
  if (!entries->Resolve(module)) Raise(0);
  // Only the low byte of init's result counts. When it is zero, the library's own code is read
  // before the module is leaked, and that code is raised.
  if ((entries->init() & 0xff) == 0) {
    const int code = entries->LastError();
    module.Leak();
    Raise(code);
  }
  // module_ is assigned only here, so Loaded() stays false after any failure above.
  module_ = std::move(module);
  lib_ = std::move(entries);
  // The interval is worked out here from the frequency and UseTimer already set, since
  // SetTimerFreq cannot do it while there is no timer.
  timerInterval_ = UseTimer && timerFreq_ > 0 ? static_cast<uint32_t>(timerFreq_) : 0;
  timer_ = std::make_unique<music::MainThreadTimer>([this] { TimerTick(); });
  streamLength_ = 0;
}

namespace {

// The stream callbacks reach the player through the context; exceptions stop here,
// short of the library's frames.
MpegPlayer* Player(void* context) {
  return static_cast<MpegPlayer*>(context);
}

// The stream callbacks run inside the MPEG library. Each sets the library's answer for a
// failure first, so a handler that throws leaves that answer and the library stops
// reading the stream as it does at any failed read.
void OpenStreamCallback(void* context, uint8_t* nonseekable, void** stream) {
  MpegPlayer* p = Player(context);
  *stream = nullptr;
  if (!p->OnOpenStream) return;
  try {
    // The library's seekability goes in and the handler's choice comes back, written only once the
    // handler returns.
    bool ns = *nonseekable != 0;
    void* c = nullptr;
    p->OnOpenStream(p, ns, c);
    *nonseekable = ns ? 1 : 0;
    *stream = c;
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

void CloseStreamCallback(void* context, void* stream) {
  MpegPlayer* p = Player(context);
  if (!p->OnCloseStream) return;
  try {
    p->OnCloseStream(p, stream);
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

void RestartStreamCallback(void* context, void* stream, uint8_t* res) {
  MpegPlayer* p = Player(context);
  *res = 0;
  if (!p->OnRestartStream) return;
  try {
    bool r = false;
    p->OnRestartStream(p, stream, r);
    *res = r ? 1 : 0;
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

void ReadStreamCallback(void* context, void* stream, void* buffer, uint32_t bytesToRead, uint32_t* bytesRead,
                        uint8_t* res) {
  MpegPlayer* p = Player(context);
  *res = 0;
  if (!p->OnReadStream) return;
  try {
    uint32_t n = 0;
    bool r = false;
    // The count and result reach the library only after the handler returns; a throw leaves the
    // result at 0, a failed read.
    p->OnReadStream(p, stream, buffer, bytesToRead, n, r);
    *bytesRead = n;
    *res = r ? 1 : 0;
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

void SeekStreamCallback(void* context, void* stream, int64_t numBytes, uint32_t moveMethod, int64_t* res) {
  MpegPlayer* p = Player(context);
  *res = -1;
  if (!p->OnSeekStream) return;
  try {
    int64_t r = -1;
    p->OnSeekStream(p, stream, numBytes, moveMethod, r);
    *res = r;
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

void StreamSizeCallback(void* context, void* stream, int64_t* res) {
  MpegPlayer* p = Player(context);
  *res = -1;
  if (!p->OnGetStreamSize) return;
  try {
    int64_t r = -1;
    p->OnGetStreamSize(p, stream, r);
    *res = r;
  } catch (...) {
    // Not into the library's C frames: it reads the failure set above.
  }
}

}  // namespace

void MpegPlayer::Open() {
  RequireLibrary();
  if (opened_) Close();
  // Cleared before the library call, so that a throwing Check leaves the player closed.
  opened_ = false;
  if (FromStream) {
    // Stream mode passes the player as the callbacks' context, so the player must stay alive while
    // the library may call them.
    lib_->Open(nullptr, 1, OpenStreamCallback, CloseStreamCallback, RestartStreamCallback, ReadStreamCallback,
               SeekStreamCallback, StreamSizeCallback, this);
  } else {
    if (streamName_.empty()) throw MpegError("Can't play non-specified stream", 254);
    const auto name = Truncated<512>(streamName_);
    lib_->Open(name.data(), 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  }
  Check();
  opened_ = true;
  // One means opened but not yet played. Play raises it to 2, and from then on Play goes through
  // Restart.
  playedXTimes_ = 1;
  streamLength_ = GetLength();
  if (AutoPlay) Play();
}

void MpegPlayer::Play() {
  RequireLibrary();
  if (paused_) {
    Pause(false);
    return;
  }
  if (playing_) return;
  if (!opened_) Open();
  if (playedXTimes_ > 1) {
    Restart();
    return;
  }
  // Priority and output device are handed over at each first play, so changes made while closed
  // take effect here.
  lib_->SetPriority(priorityLevel_);
  Check();
  const auto out = Truncated<260>(OutFilename);
  lib_->SetOutputDevice(deviceCode_, out.data());
  Check();
  // The library keeps the address of endOfStream_ and sets it from its thread. A nonzero return
  // raises even when LastError reports no code.
  const int32_t r = lib_->Play(StartPos, EndPos, &endOfStream_);
  lastError_ = lib_->LastError();
  if (lastError_ > 0 || r != 0) Raise(lastError_);
  playing_ = true;
  ++playedXTimes_;
  StartTimer();
}

void MpegPlayer::Pause(bool value) {
  RequireLibrary();
  // When play is over or never began, the paused flag is dropped. A request to pause raises code
  // 2, and a request to resume does nothing.
  if (!playing_ || EndOfStream()) {
    paused_ = false;
    if (value) Raise(2);
    return;
  }
  // The library takes the opposite sense: 0 pauses and 1 resumes.
  lib_->Pause(value ? 0 : 1);
  Check();
  paused_ = value;
}

void MpegPlayer::Stop() {
  if (!playing_ || EndOfStream()) Raise(2);
  RequireLibrary();
  lib_->Stop();
  Check();
  playing_ = false;
  paused_ = false;
}

void MpegPlayer::Restart() {
  RequireLibrary();
  if (!opened_) Raise(2);
  // Cleared before restarting, so that an end left from the last play does not end the new one at
  // the first tick.
  ClearEndOfStream();
  lib_->Restart();
  Check();
  playing_ = true;
  ++playedXTimes_;
  StartTimer();
}

void MpegPlayer::Close() {
  RequireLibrary();
  // The flags are reset before the library call, so the player counts as closed even when Check
  // throws.
  opened_ = false;
  paused_ = false;
  playing_ = false;
  playedXTimes_ = 0;
  lib_->Close();
  Check();
}

int MpegPlayer::Ask(MpegIntProc Entries::*entry) {
  RequireLibrary();
  const int v = (lib_.get()->*entry)();
  Check();
  return v;
}

int MpegPlayer::GetPlayerMode() {
  return Ask(&Entries::GetPlayerMode);
}
int MpegPlayer::GetCurrentPos() {
  return Ask(&Entries::GetCurrentPos);
}
int MpegPlayer::GetLength() {
  return Ask(&Entries::GetLength);
}

void MpegPlayer::StartTimer() {
  if (!UseTimer || !timer_ || timerInterval_ == 0) return;
  timer_->Start(timerInterval_);
  TimerTick();
}

void MpegPlayer::TimerTick() {
  if (!opened_ || !playing_) {
    if (timer_) timer_->Stop();
    return;
  }
  int pos = GetCurrentPos();
  if (pos > streamLength_) pos = 0;
  if (OnPosUpdate) OnPosUpdate(this, pos, streamLength_);
  if (EndOfStream()) {
    if (timer_) timer_->Stop();
    playing_ = false;
    // The end flag is cleared only when OnPlayEnd is set. Without a handler the flag stays set,
    // and Pause and Stop keep raising code 2 until Restart clears it.
    if (OnPlayEnd) {
      ClearEndOfStream();
      OnPlayEnd(this);
    }
  }
}

}  // namespace dorix
