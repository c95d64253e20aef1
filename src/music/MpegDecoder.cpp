/*
 * Decodes MPEG audio with libmpg123, which reads through callbacks into the owned MpegSource. Open
 * restricts the output to signed 16-bit mono or stereo and takes the first frame's format. It then
 * narrows the allowed formats to that one. The length comes from a full scan when the source can
 * seek, or from an estimate based on the file size otherwise. Read calls mpg123_read repeatedly
 * until it gets at least one whole frame, the stream ends, or a limit on empty reads is reached.
 */
#include "music/MpegDecoder.h"

#include <mpg123.h>

#include <cstdio>

namespace dorix::mpeg {

namespace {

// Garbage between two frames is skipped up to this many bytes; beyond it the stream ends.
constexpr long kResyncLimit = 64 * 1024;
// mpg123 may answer "OK, nothing yet" while it skips tags and junk; it never needs this many.
constexpr int kMaxEmptyReads = 4096;

mpg123_ssize_t ReadCallback(void* reader, void* buffer, size_t bytes) {
  // reader is the MpegSource that Open passed to mpg123_open_handle.
  return static_cast<MpegSource*>(reader)->Read(buffer, bytes);
}

off_t SeekCallback(void* reader, off_t offset, int whence) {
  return static_cast<MpegSource*>(reader)->Seek(offset, whence);
}

bool Setup(mpg123_handle* h, bool seekable) {
  long flags = MPG123_QUIET | MPG123_GAPLESS;
  // Keeps mpg123 from seeking to the end for tags in a source that cannot seek.
  if (!seekable) flags |= MPG123_NO_PEEK_END;
  if (mpg123_param(h, MPG123_ADD_FLAGS, flags, 0) != MPG123_OK ||
      mpg123_param(h, MPG123_RESYNC_LIMIT, kResyncLimit, 0) != MPG123_OK ||
      mpg123_format_none(h) != MPG123_OK)
    return false;
  const long* rates = nullptr;
  size_t count = 0;
  mpg123_rates(&rates, &count);
  for (size_t i = 0; i < count; ++i)
    if (mpg123_format(h, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16) != MPG123_OK)
      return false;
  // The null argument leaves mpg123 nothing to clean up for the handle, which the decoder owns.
  return mpg123_replace_reader_handle(h, ReadCallback, SeekCallback, nullptr) == MPG123_OK;
}

}  // namespace

MpegDecoder::MpegDecoder(std::unique_ptr<MpegSource> reader, mpg123_handle_struct* handle)
    : reader_(std::move(reader)), handle_(handle) {}

MpegDecoder::~MpegDecoder() {
  mpg123_close(handle_);
  mpg123_delete(handle_);
}

std::unique_ptr<MpegDecoder> MpegDecoder::Open(std::unique_ptr<MpegSource> reader, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return nullptr;
  };
  if (!reader) return fail("no input");
  int err = MPG123_OK;
  mpg123_handle* h = mpg123_new(nullptr, &err);
  if (!h) return fail(mpg123_plain_strerror(err));
  const bool seekable = reader->Seekable();
  // The decoder owns the handle from here, so every failure below frees it through the destructor.
  std::unique_ptr<MpegDecoder> d(new MpegDecoder(std::move(reader), h));
  if (!Setup(h, seekable)) return fail(mpg123_strerror(h));
  if (mpg123_open_handle(h, d->reader_.get()) != MPG123_OK) return fail(mpg123_strerror(h));
  long rate = 0;
  int channels = 0;
  int encoding = 0;
  // Getting the format decodes up to the first audio frame; anything other than 16-bit mono or
  // stereo is treated as no MPEG audio.
  if (mpg123_getformat(h, &rate, &channels, &encoding) != MPG123_OK || rate <= 0 || channels < 1 ||
      channels > 2 || encoding != MPG123_ENC_SIGNED_16)
    return fail("no MPEG audio found");
  d->format_ = {static_cast<int>(rate), channels};
  // Whatever the later frames say, the output keeps this format.
  mpg123_format_none(h);
  mpg123_format(h, rate, channels == 1 ? MPG123_MONO : MPG123_STEREO, MPG123_ENC_SIGNED_16);
  if (seekable) {
    mpg123_scan(h);
  } else if (const int64_t size = d->reader_->Size(); size > 0) {
    // Giving the byte size lets mpg123 estimate the length from the size and the bitrate.
    mpg123_set_filesize(h, static_cast<off_t>(size));
  }
  const off_t length = mpg123_length(h);
  // mpg123 reports an unknown length as a negative value, which is stored as -1.
  d->length_ = length >= 0 ? static_cast<int64_t>(length) : -1;
  mpg123_frameinfo info{};
  if (mpg123_info(h, &info) == MPG123_OK) {
    d->bitrate_ = info.bitrate;
    d->layer_ = info.layer;
  }
  return d;
}

long MpegDecoder::Read(int16_t* out, size_t frames) {
  const size_t frameBytes = format_.FrameBytes();
  for (int attempt = 0; attempt < kMaxEmptyReads; ++attempt) {
    size_t done = 0;
    const int r = mpg123_read(handle_, out, frames * frameBytes, &done);
    // Example: in stereo a frame is 4 bytes, so 4096 bytes read returns 1024 frames.
    if (done >= frameBytes) return static_cast<long>(done / frameBytes);
    switch (r) {
      case MPG123_OK:
        // OK with less than a whole frame means mpg123 is still skipping tags or junk, so it is
        // read again.
        continue;
      case MPG123_NEW_FORMAT: {
        long rate = 0;
        int channels = 0;
        int encoding = 0;
        mpg123_getformat(handle_, &rate, &channels, &encoding);
        // A new format that differs from the first one ends the stream here.
        if (music::PcmFormat{static_cast<int>(rate), channels} != format_ || encoding != MPG123_ENC_SIGNED_16)
          return 0;
        continue;
      }
      case MPG123_DONE:
        return 0;
      default:
        return -1;
    }
  }
  // kMaxEmptyReads reads with no whole frame count as an error.
  return -1;
}

bool MpegDecoder::SeekFrame(int64_t frame) {
  // The position is in frames; mpg123_seek returns the new offset, or a negative value on failure.
  return Seekable() && mpg123_seek(handle_, static_cast<off_t>(frame), SEEK_SET) >= 0;
}

}  // namespace dorix::mpeg
