#pragma once

// The C interface of mpegdll.dll, shared by the library and the player that loads it.
// Positions and lengths are milliseconds of sound. Every entry but init leaves a code
// for LastError: 0 none, 1 internal decoder error, 2 incorrect mode, 3 input stream
// error, 4 input stream is non-seekable, 5 output device failure. All entries are
// called from one thread; the stream callbacks may be called from the library's
// playing thread.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Stream mode: the bytes come from the caller. context is what Open was given;
// stream is what the open callback stored.
typedef void (*MpegOpenStream)(void* context, uint8_t* nonseekable, void** stream);
typedef void (*MpegCloseStream)(void* context, void* stream);
typedef void (*MpegRestartStream)(void* context, void* stream, uint8_t* res);
typedef void (*MpegReadStream)(void* context, void* stream, void* buffer, uint32_t bytesToRead,
                               uint32_t* bytesRead, uint8_t* res);
// moveMethod 0 from the start, 1 from the current place, 2 from the end; res the new
// place or -1.
typedef void (*MpegSeekStream)(void* context, void* stream, int64_t numBytes, uint32_t moveMethod,
                               int64_t* res);
typedef void (*MpegStreamSize)(void* context, void* stream, int64_t* res);

typedef int32_t (*MpegInitProc)(void);  // non-zero low byte: ready
typedef void (*MpegVoidProc)(void);     // deinit, Restart, Stop, Close, ResetPlayerMode
typedef int32_t (*MpegIntProc)(void);   // GetPlayerMode, GetCurrentPos, GetLength, LastError, GetFrequency,
                                        // GetBitrate, GetLayer
typedef void (*MpegOpenProc)(const char* fileName, int32_t stream, MpegOpenStream open, MpegCloseStream close,
                             MpegRestartStream restart, MpegReadStream read, MpegSeekStream seek,
                             MpegStreamSize size, void* context);
typedef void (*MpegPauseProc)(int32_t resume);  // 0 pauses, 1 continues
typedef void (*MpegSetPriorityProc)(int32_t level);
typedef void (*MpegSetOutputDeviceProc)(int32_t device, const char* fileName);
// 0 and 0 play the whole stream; the byte at endOfStream turns non-zero when it has played out.
typedef int32_t (*MpegPlayProc)(int32_t startPos, int32_t endPos, uint8_t* endOfStream);
typedef void (*MpegSeekProc)(int32_t pos);

#ifdef __cplusplus
}

namespace dorix::mpeg {

enum PlayerMode : int32_t { kClosed = 0, kStopped = 1, kPaused = 2, kPlaying = 3, kPlayedOut = 4 };
enum OutputDevice : int32_t { kWaveMapper = 0, kPcmFile = 2 };
enum ErrorCode : int32_t {
  kNoError = 0,
  kInternalError = 1,
  kIncorrectMode = 2,
  kInputError = 3,
  kNonSeekable = 4,
  kOutputError = 5,
};

}  // namespace dorix::mpeg
#endif
