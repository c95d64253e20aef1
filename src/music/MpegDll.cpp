// mpegdll.dll: the MPEG audio library the player loads at run time by name. Its 19
// entry points drive one player for the whole process.
#include "music/MpegDllApi.h"
#include "music/MpegEngine.h"

#define MPEGDLL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// The engine outlives every caller, so that a player destroyed during the process's
// exit can still close its stream; its sound stops with the library's static objects.
dorix::mpeg::MpegEngine& Engine() {
  static dorix::mpeg::MpegEngine* const engine = new dorix::mpeg::MpegEngine;
  static const struct StopAtExit {
    ~StopAtExit() { engine->Close(); }
  } stopAtExit;
  return *engine;
}

}  // namespace

MPEGDLL_EXPORT int32_t init(void) {
  Engine();
  return 1;
}

MPEGDLL_EXPORT void deinit(void) {
  Engine().Close();
}

MPEGDLL_EXPORT void Open(const char* fileName, int32_t stream, MpegOpenStream open, MpegCloseStream close,
                         MpegRestartStream restart, MpegReadStream read, MpegSeekStream seek,
                         MpegStreamSize size, void* context) {
  if (stream == 0)
    Engine().OpenFile(fileName);
  else
    Engine().OpenStream({open, close, restart, read, seek, size, context});
}

MPEGDLL_EXPORT void Pause(int32_t resume) {
  Engine().Pause(resume);
}
MPEGDLL_EXPORT void Restart(void) {
  Engine().Restart();
}
MPEGDLL_EXPORT void Stop(void) {
  Engine().Stop();
}
MPEGDLL_EXPORT void Close(void) {
  Engine().Close();
}
MPEGDLL_EXPORT void SetPriority(int32_t level) {
  Engine().SetPriority(level);
}
MPEGDLL_EXPORT void SetOutputDevice(int32_t device, const char* fileName) {
  Engine().SetOutputDevice(device, fileName);
}
MPEGDLL_EXPORT int32_t Play(int32_t startPos, int32_t endPos, uint8_t* endOfStream) {
  return Engine().Play(startPos, endPos, endOfStream);
}
MPEGDLL_EXPORT int32_t GetPlayerMode(void) {
  return Engine().Mode();
}
MPEGDLL_EXPORT int32_t GetCurrentPos(void) {
  return Engine().PositionMs();
}
MPEGDLL_EXPORT int32_t GetLength(void) {
  return Engine().LengthMs();
}
MPEGDLL_EXPORT int32_t LastError(void) {
  return Engine().LastError();
}
MPEGDLL_EXPORT int32_t GetFrequency(void) {
  return Engine().Frequency();
}
MPEGDLL_EXPORT int32_t GetBitrate(void) {
  return Engine().Bitrate();
}
MPEGDLL_EXPORT int32_t GetLayer(void) {
  return Engine().Layer();
}
MPEGDLL_EXPORT void ResetPlayerMode(void) {
  Engine().ResetPlayerMode();
}
MPEGDLL_EXPORT void Seek(int32_t pos) {
  Engine().Seek(pos);
}
