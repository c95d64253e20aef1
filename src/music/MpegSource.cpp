/*
 * Supplies two MpegSource kinds behind factory functions. One reads a file descriptor that it owns
 * and closes on destruction; the other walks a byte range the caller owns, keeping its own offset.
 */
#include "music/MpegSource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace dorix::mpeg {

namespace {

class FileSource final : public MpegSource {
 public:
  explicit FileSource(int fd) : fd_(fd) {}
  ~FileSource() override { close(fd_); }

  long Read(void* buffer, size_t bytes) override {
    for (;;) {
      // Retries only when a signal interrupts the read; any other failure returns -1 with errno
      // left set.
      const ssize_t n = read(fd_, buffer, bytes);
      if (n >= 0 || errno != EINTR) return static_cast<long>(n);
    }
  }
  int64_t Seek(int64_t offset, int whence) override { return lseek(fd_, offset, whence); }
  bool Seekable() const override { return true; }
  int64_t Size() override {
    struct stat st {};
    return fstat(fd_, &st) == 0 ? st.st_size : -1;
  }

 private:
  int fd_;
};

class MemoryBytesSource final : public MpegSource {
 public:
  MemoryBytesSource(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  long Read(void* buffer, size_t bytes) override {
    // Clamped to what is left: with size 10 and offset 8, a request for 5 copies 2 and leaves the
    // offset at 10, after which reads return 0.
    const size_t n = std::min(bytes, size_ - pos_);
    if (n > 0) std::memcpy(buffer, data_ + pos_, n);
    pos_ += n;
    return static_cast<long>(n);
  }
  int64_t Seek(int64_t offset, int whence) override {
    // Any whence other than SEEK_SET or SEEK_CUR counts from the end.
    const int64_t base = whence == SEEK_SET   ? 0
                         : whence == SEEK_CUR ? static_cast<int64_t>(pos_)
                                              : static_cast<int64_t>(size_);
    const int64_t to = base + offset;
    // Targets from 0 to size inclusive are accepted: with size 100, SEEK_END with -10 gives 90,
    // while +1 returns -1 and leaves the offset alone.
    if (to < 0 || to > static_cast<int64_t>(size_)) return -1;
    pos_ = static_cast<size_t>(to);
    return to;
  }
  bool Seekable() const override { return true; }
  int64_t Size() override { return static_cast<int64_t>(size_); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

std::unique_ptr<MpegSource> OpenFileSource(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Directories and other non-regular files are refused, and their descriptor is closed first.
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return nullptr;
  }
  return std::make_unique<FileSource>(fd);
}

std::unique_ptr<MpegSource> MemorySource(const uint8_t* data, size_t size) {
  return std::make_unique<MemoryBytesSource>(data, size);
}

}  // namespace dorix::mpeg
