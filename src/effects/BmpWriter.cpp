/*
 * Writes a Bitmap as an uncompressed 24-bit BMP. A 14-byte file header and a 40-byte info header
 * are filled little-endian by Put16 and Put32, then the rows follow from bottom to top.
 */
#include "effects/BmpWriter.h"

#include <cstdint>
#include <cstdio>
#include <memory>

namespace dorix {

namespace {

void Put16(uint8_t* p, uint32_t v) {
  p[0] = v & 0xff;
  p[1] = (v >> 8) & 0xff;
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

}  // namespace

bool WriteBmp24(const Bitmap& bitmap, const std::string& fileName) {
  if (bitmap.IsEmpty()) return false;
  // The bitmap's rows are already what BMP wants: B, G, R, padded to four bytes.
  const uint32_t imageBytes = static_cast<uint32_t>(bitmap.Stride() * bitmap.Height());
  uint8_t header[54] = {'B', 'M'};
  // Example: a stride of 12 and a height of 2 give 24 image bytes and a file size of 78.
  Put32(header + 2, 54 + imageBytes);
  Put32(header + 10, 54);
  Put32(header + 14, 40);
  Put32(header + 18, static_cast<uint32_t>(bitmap.Width()));
  Put32(header + 22, static_cast<uint32_t>(bitmap.Height()));  // positive: bottom row first
  Put16(header + 26, 1);
  Put16(header + 28, 24);
  Put32(header + 34, imageBytes);
  Put32(header + 38, 2835);  // 72 dpi
  Put32(header + 42, 2835);

  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(fileName.c_str(), "wb"), std::fclose);
  if (!file) return false;
  bool ok = std::fwrite(header, 1, sizeof header, file.get()) == sizeof header;
  for (int y = bitmap.Height() - 1; ok && y >= 0; --y)
    ok = std::fwrite(bitmap.Row(y), 1, bitmap.Stride(), file.get()) == bitmap.Stride();
  // release hands the file to this fclose, so its result is checked and the deleter does not close
  // the file again.
  return std::fclose(file.release()) == 0 && ok;
}

}  // namespace dorix
