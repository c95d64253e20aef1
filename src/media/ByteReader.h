#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace dorix {

// Little-endian fields of an untrusted buffer. A read past the end yields zero
// instead of touching memory, so a parser that forgets a check still stays inside.
class ByteReader {
 public:
  ByteReader() = default;
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }

  uint8_t U8(size_t at) const { return Has(at, 1) ? data_[at] : 0; }
  uint16_t U16(size_t at) const {
    return Has(at, 2) ? static_cast<uint16_t>(data_[at] | data_[at + 1] << 8) : 0;
  }
  int16_t I16(size_t at) const { return static_cast<int16_t>(U16(at)); }
  uint32_t U32(size_t at) const {
    return Has(at, 4) ? static_cast<uint32_t>(U16(at)) | static_cast<uint32_t>(U16(at + 2)) << 16 : 0;
  }
  int32_t I32(size_t at) const { return static_cast<int32_t>(U32(at)); }
  float F32(size_t at) const {
    const uint32_t bits = U32(at);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
  }

  // The bytes [offset, offset + count), or an empty reader when they are not all there.
  ByteReader Sub(size_t offset, size_t count) const {
    return Has(offset, count) ? ByteReader(data_ + offset, count) : ByteReader();
  }

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace dorix
