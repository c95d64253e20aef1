#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "music/MpegSource.h"
#include "music/PcmFormat.h"

struct mpg123_handle_struct;

namespace dorix::mpeg {

// MPEG audio (layers I to III) decoded by libmpg123 into 16-bit PCM, in the format of
// the stream's first frame for the whole stream. Damaged stretches are skipped up to a
// limit; a stream whose format changes midway ends there.
class MpegDecoder final : public music::PcmSource {
 public:
  // Reads up to the first audio frame and, when the source can seek, scans the frame
  // headers for the exact length. Null and the reason in *error when the bytes hold
  // no MPEG audio.
  static std::unique_ptr<MpegDecoder> Open(std::unique_ptr<MpegSource> reader, std::string* error);
  ~MpegDecoder() override;
  MpegDecoder(const MpegDecoder&) = delete;
  MpegDecoder& operator=(const MpegDecoder&) = delete;

  music::PcmFormat Format() const override { return format_; }
  long Read(int16_t* out, size_t frames) override;

  // In frames (samples per channel); an estimate when the source cannot seek, -1 when
  // not even that is known.
  int64_t LengthFrames() const { return length_; }
  bool Seekable() const { return reader_->Seekable(); }
  bool SeekFrame(int64_t frame);
  int BitrateKbps() const { return bitrate_; }
  int Layer() const { return layer_; }

 private:
  MpegDecoder(std::unique_ptr<MpegSource> reader, mpg123_handle_struct* handle);

  std::unique_ptr<MpegSource> reader_;
  mpg123_handle_struct* handle_;
  music::PcmFormat format_;
  int64_t length_ = -1;
  int bitrate_ = 0;
  int layer_ = 0;
};

}  // namespace dorix::mpeg
