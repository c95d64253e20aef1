/*
 * Adapts the caller's stream callbacks to the MpegSource interface. Each call passes the stored
 * context and stream handle and turns the callback's out-parameters into return values, with -1
 * meaning failure.
 */
#include "music/StreamReader.h"

#include <climits>

namespace dorix::mpeg {

namespace {

class CallbackStreamSource final : public MpegSource {
 public:
  CallbackStreamSource(const StreamCallbacks& callbacks, void* stream, bool seekable)
      : cb_(callbacks), stream_(stream), seekable_(seekable && callbacks.seek) {}

  long Read(void* buffer, size_t bytes) override {
    if (!cb_.read) return -1;
    // The callback takes a 32-bit count, so larger requests are capped at UINT32_MAX bytes; a
    // callback that reports more than it was asked for counts as a failure.
    const uint32_t want = bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes);
    uint32_t got = 0;
    uint8_t ok = 0;
    cb_.read(cb_.context, stream_, buffer, want, &got, &ok);
    if (!ok || got > want) return -1;
    return static_cast<long>(got);
  }

  int64_t Seek(int64_t offset, int whence) override {
    if (!seekable_) return -1;
    // res starts at -1, so a callback that never sets it reports failure.
    int64_t res = -1;
    cb_.seek(cb_.context, stream_, offset, static_cast<uint32_t>(whence), &res);
    return res;
  }

  bool Seekable() const override { return seekable_; }

  int64_t Size() override {
    int64_t res = -1;
    if (cb_.size) cb_.size(cb_.context, stream_, &res);
    return res;
  }

 private:
  const StreamCallbacks cb_;
  void* const stream_;
  const bool seekable_;
};

}  // namespace

std::unique_ptr<MpegSource> CallbackSource(const StreamCallbacks& callbacks, void* stream, bool seekable) {
  return std::make_unique<CallbackStreamSource>(callbacks, stream, seekable);
}

}  // namespace dorix::mpeg
