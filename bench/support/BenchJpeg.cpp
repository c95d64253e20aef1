/*
 * Encodes RGB rows into an in-memory JPEG with libjpeg, pulling each row from fillRow so only one
 * row buffer is held.
 */
#include "BenchJpeg.h"

#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

namespace dorix::bench {

std::vector<uint8_t> EncodeJpeg(int width, int height, int quality,
                                const std::function<void(int y, uint8_t* rgb)>& fillRow) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows out; its bytes are copied into the vector and freed afterwards.
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  // Set after in_color_space, because libjpeg's defaults are chosen from it.
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 3);
  // next_scanline advances once per written row, so fillRow sees rows 0 to height - 1 in order.
  while (c.next_scanline < c.image_height) {
    fillRow(static_cast<int>(c.next_scanline), row.data());
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

}  // namespace dorix::bench
