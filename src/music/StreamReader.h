#pragma once

#include <memory>

#include "music/MpegDllApi.h"
#include "music/MpegSource.h"

namespace dorix::mpeg {

// The caller's stream callbacks and the context they get.
struct StreamCallbacks {
  MpegOpenStream open = nullptr;
  MpegCloseStream close = nullptr;
  MpegRestartStream restart = nullptr;
  MpegReadStream read = nullptr;
  MpegSeekStream seek = nullptr;
  MpegStreamSize size = nullptr;
  void* context = nullptr;
};

// Reads the caller's stream through its callbacks. Without a read callback every read
// fails; without a seek or size callback the stream is non-seekable or of unknown size.
std::unique_ptr<MpegSource> CallbackSource(const StreamCallbacks& callbacks, void* stream, bool seekable);

}  // namespace dorix::mpeg
