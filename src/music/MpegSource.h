#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace dorix::mpeg {

// Where the bytes of an MPEG stream come from: a file, the caller's stream callbacks,
// or memory.
class MpegSource {
 public:
  virtual ~MpegSource() = default;
  // Like POSIX read: the count read, 0 at the end, -1 on failure.
  virtual long Read(void* buffer, size_t bytes) = 0;
  // Like lseek: the new offset, or -1 when the source cannot seek there.
  virtual int64_t Seek(int64_t offset, int whence) = 0;
  virtual bool Seekable() const = 0;
  // Total size in bytes, -1 when unknown.
  virtual int64_t Size() = 0;
};

// Null when the file cannot be opened for reading.
std::unique_ptr<MpegSource> OpenFileSource(const std::string& path);
// Reads bytes that the caller keeps alive.
std::unique_ptr<MpegSource> MemorySource(const uint8_t* data, size_t size);

}  // namespace dorix::mpeg
