// unxz, as installers carry it: the xz stream on standard input, decompressed to
// standard output. Linked statically, so that it runs on any x86-64 Linux before the
// runtime it unpacks is there; gzip is all the receiving machine is sure to have, and
// xz packs the runtime a fifth smaller.
#include <lzma.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

namespace {

bool WriteAll(const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(STDOUT_FILENO, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

int main() {
  lzma_stream stream = LZMA_STREAM_INIT;
  if (lzma_stream_decoder(&stream, UINT64_MAX, LZMA_CONCATENATED) != LZMA_OK) {
    std::fputs("unxz: cannot start the decoder\n", stderr);
    return 1;
  }
  static uint8_t in[1 << 16];
  static uint8_t out[1 << 16];
  lzma_action action = LZMA_RUN;
  stream.next_out = out;
  stream.avail_out = sizeof out;
  for (;;) {
    if (stream.avail_in == 0 && action == LZMA_RUN) {
      const ssize_t n = read(STDIN_FILENO, in, sizeof in);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        std::fputs("unxz: cannot read its input\n", stderr);
        return 1;
      }
      stream.next_in = in;
      stream.avail_in = static_cast<size_t>(n);
      if (n == 0) action = LZMA_FINISH;
    }
    const lzma_ret ret = lzma_code(&stream, action);
    if (stream.avail_out == 0 || ret == LZMA_STREAM_END) {
      if (!WriteAll(out, sizeof out - stream.avail_out)) {
        std::fputs("unxz: cannot write its output\n", stderr);
        return 1;
      }
      stream.next_out = out;
      stream.avail_out = sizeof out;
    }
    if (ret == LZMA_STREAM_END) break;
    if (ret != LZMA_OK) {
      std::fputs("unxz: the archive is damaged\n", stderr);
      return 1;
    }
  }
  lzma_end(&stream);
  return 0;
}
