/*
 * Builds test picture files in memory. Procedural bitmaps feed a JPEG encoder that writes through
 * libjpeg's memory destination and a GIF encoder that writes through a giflib callback into a
 * QByteArray. BMP files come from Qt's writer, while icons and packed DIBs are laid out byte by
 * byte with the little-endian Put16/Put32 helpers. WmfWriter and EmfWriter collect records through
 * chained Add/AddBytes calls, and Finish then puts a header in front and an end-of-file record
 * behind. Finish leaves records_ and count_ untouched.
 */
#include "Fixtures.h"

#include <QBuffer>
#include <cmath>
#include <cstdio>
#include <cstdlib>
// jpeglib.h needs FILE and size_t declared before it.
#include <gif_lib.h>
#include <jpeglib.h>

namespace dorix::test {

Bitmap Blocks(int width, int height, int block) {
  static const uint32_t kColors[] = {0x0000ff, 0x00ff00, 0xff0000, 0xffffff,
                                     0x000000, 0x00ffff, 0xff00ff, 0x808080};
  Bitmap b(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) b.SetPixel(x, y, kColors[(x / block + 3 * (y / block)) % 8]);
  return b;
}

Bitmap PhotoLike(int width, int height, uint32_t seed) {
  Bitmap b(width, height);
  uint32_t state = seed;
  for (int y = 0; y < height; ++y) {
    uint8_t* row = b.Row(y);
    for (int x = 0; x < width; ++x) {
      state = state * 1664525u + 1013904223u;
      // The top four bits of the generator give noise from -8 to 7. The same seed always yields
      // the same picture.
      const int noise = static_cast<int>(state >> 28) - 8;
      const double fx = double(x) / width, fy = double(y) / height;
      const auto clamp = [](double v) { return static_cast<uint8_t>(std::fmax(0, std::fmin(255, v))); };
      row[x * 3] = clamp(128 + 100 * std::sin(6 * fx + 2 * fy) + noise);
      row[x * 3 + 1] = clamp(128 + 90 * std::cos(5 * fy - 3 * fx) + noise);
      row[x * 3 + 2] = clamp(255 * fx * (1 - fy) + 40 * std::sin(40 * fx * fy) + noise);
    }
  }
  return b;
}

// How a picture must be stored so that showing it by the EXIF orientation gives upright.
QImage StoredFor(const QImage& upright, int orientation) {
  const QTransform cw = QTransform().rotate(90), ccw = QTransform().rotate(-90);
  switch (orientation) {
    case 2:
      return upright.mirrored(true, false);
    case 3:
      return upright.mirrored(true, true);
    case 4:
      return upright.mirrored(false, true);
    case 5:
      return upright.mirrored(true, false).transformed(ccw);
    case 6:
      // Orientation 6 tells the viewer to turn the stored picture clockwise, so the stored copy is
      // the upright picture turned counter-clockwise. 8 is the reverse, and 5 and 7 mirror left to
      // right before turning.
      return upright.transformed(ccw);
    case 7:
      return upright.mirrored(true, false).transformed(cw);
    case 8:
      return upright.transformed(cw);
    // Orientation 1, and any value outside 2..8, returns the picture unchanged.
    default:
      return upright;
  }
}

QByteArray MakeExif(int orientation, bool bigEndian, bool jpegHeader) {
  QByteArray t;
  const auto put = [&](uint32_t v, int bytes) {
    // Writes bytes least significant first, or most significant first when bigEndian. For example,
    // put(42, 2) gives 2A 00 or 00 2A.
    for (int i = 0; i < bytes; ++i) t.append(char((v >> (bigEndian ? 8 * (bytes - 1 - i) : 8 * i)) & 0xff));
  };
  t += bigEndian ? "MM" : "II";
  put(42, 2);
  put(8, 4);  // the first directory follows the header
  put(1, 2);  // one entry: orientation, one SHORT, left-justified in the value field
  put(0x0112, 2);
  put(3, 2);
  put(1, 4);
  put(orientation, 2);
  put(0, 2);
  put(0, 4);  // no next directory
  // The TIFF part is 26 bytes: an 8-byte header, a 2-byte count, one 12-byte entry and a 4-byte
  // next offset. The JPEG prefix makes it 32.
  return jpegHeader ? QByteArray("Exif\0\0", 6) + t : t;
}

QByteArray MakeJpeg(const Bitmap& picture, const JpegOptions& o) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  jpeg_mem_dest(&c, &out, &outSize);
  c.image_width = picture.Width();
  c.image_height = picture.Height();
  // The input layout must be set before jpeg_set_defaults, because the defaults are chosen from
  // in_color_space.
  c.input_components = o.grayscale ? 1 : o.cmyk ? 4 : 3;
  c.in_color_space = o.grayscale ? JCS_GRAYSCALE : o.cmyk ? JCS_CMYK : JCS_EXT_BGR;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, o.quality, TRUE);
  // Switching the output to CMYK also makes libjpeg write an Adobe marker.
  if (o.cmyk) jpeg_set_colorspace(&c, JCS_CMYK);
  std::vector<jpeg_scan_info> script;
  if (o.scansPerBand > 0 && o.grayscale) {
    // With scansPerBand 2, al is 1, and each of the 63 AC bands gets a first pass at Al 1 and one
    // refinement from Ah 1 to Al 0, which gives 1 + 63 * 2 = 127 scans. The script is only used
    // for grayscale. Otherwise the progressive flag decides.
    const int al = o.scansPerBand - 1;
    script.push_back({1, {0}, 0, 0, 0, 0});
    for (int k = 1; k < 64; ++k) {
      script.push_back({1, {0}, k, k, 0, al});
      for (int a = al; a > 0; --a) script.push_back({1, {0}, k, k, a, a - 1});
    }
    // script lives until the function returns, so the pointer stays valid through
    // jpeg_finish_compress.
    c.scan_info = script.data();
    c.num_scans = static_cast<int>(script.size());
  } else if (o.progressive) {
    jpeg_simple_progression(&c);
  }
  jpeg_start_compress(&c, TRUE);
  // Markers have to be written after jpeg_start_compress and before the first scanline.
  if (o.orientation > 0) {
    const QByteArray exif = MakeExif(o.orientation, o.bigEndianExif);
    jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif.constData()), exif.size());
  }
  if (!o.icc.isEmpty())
    jpeg_write_icc_profile(&c, reinterpret_cast<const JOCTET*>(o.icc.constData()),
                           static_cast<unsigned int>(o.icc.size()));
  // Sized for four bytes a pixel, the widest case (CMYK). Grayscale and colour rows use only the
  // front of it.
  std::vector<uint8_t> row(static_cast<size_t>(picture.Width()) * 4);
  while (c.next_scanline < c.image_height) {
    const uint8_t* src = picture.Row(static_cast<int>(c.next_scanline));
    for (int x = 0; x < picture.Width(); ++x) {
      const uint8_t b = src[x * 3], g = src[x * 3 + 1], r = src[x * 3 + 2];
      if (o.grayscale) {
        // Integer luma weights: pure red 255 becomes 255 * 299 / 1000 = 76.
        row[x] = static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
      } else if (o.cmyk) {
        // Inverted ink amounts with no black: stored value = 255 - ink = the RGB value.
        row[x * 4] = r;
        row[x * 4 + 1] = g;
        row[x * 4 + 2] = b;
        row[x * 4 + 3] = 255;
      } else {
        // The three source bytes are passed on in the order given, which JCS_EXT_BGR reads as
        // blue, green, red.
        row[x * 3] = b;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = r;
      }
    }
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  QByteArray result(reinterpret_cast<const char*>(out), static_cast<qsizetype>(outSize));
  // jpeg_mem_dest allocated this buffer with malloc, and it is ours to free once it has been
  // copied.
  std::free(out);
  return result;
}

namespace {

int WriteToArray(GifFileType* gif, const GifByteType* data, int size) {
  // UserData is the QByteArray given to EGifOpen. Returning the full size tells giflib that every
  // byte was taken.
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(data), size);
  return size;
}

ColorMapObject* Map(const std::vector<QColor>& colors) {
  // An empty list means the file has no colour table. GifFreeMapObject accepts the resulting null.
  if (colors.empty()) return nullptr;
  std::vector<GifColorType> c;
  for (const QColor& q : colors)
    c.push_back({static_cast<GifByteType>(q.red()), static_cast<GifByteType>(q.green()),
                 static_cast<GifByteType>(q.blue())});
  // giflib copies the colours and needs a power-of-two count. The caller frees the object.
  return GifMakeMapObject(static_cast<int>(c.size()), c.data());
}

}  // namespace

QByteArray MakeGif(const GifRecipe& recipe) {
  QByteArray bytes;
  int error = 0;
  GifFileType* gif = EGifOpen(&bytes, &WriteToArray, &error);
  // Selects GIF89a, which the graphics control extensions need.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = Map(recipe.palette);
  EGifPutScreenDesc(gif, recipe.width, recipe.height, 8, recipe.background, global);
  // EGifPutScreenDesc keeps its own copy, so this map can be freed at once.
  GifFreeMapObject(global);
  for (const GifFrame& f : recipe.frames) {
    if (f.transparent >= 0) {
      // A graphics control block: the flag byte 1 marks a transparent index, the delay is zero,
      // and the last byte is the index.
      const GifByteType block[4] = {1, 0, 0, static_cast<GifByteType>(f.transparent)};
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, block);
    }
    ColorMapObject* local = Map(f.palette);
    EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, f.interlace, local);
    GifFreeMapObject(local);
    std::vector<int> order;
    if (f.interlace) {
      // EGifPutLine takes rows in file order, so interlaced frames are sent in four passes: from
      // row 0 every 8th row, from row 4 every 8th row, from row 2 every 4th row, and from row 1
      // every 2nd row. A height of 11 gives 0, 8, 4, 2, 6, 10, 1, 3, 5, 7, 9.
      for (int start : {0, 4, 2, 1})
        for (int y = start; y < f.height; y += start == 0 || start == 4 ? 8 : start == 2 ? 4 : 2)
          order.push_back(y);
    } else {
      for (int y = 0; y < f.height; ++y) order.push_back(y);
    }
    for (int y : order) {
      // pixels must hold at least width * height entries.
      std::vector<GifPixelType> line(f.pixels.begin() + y * f.width, f.pixels.begin() + (y + 1) * f.width);
      EGifPutLine(gif, line.data(), f.width);
    }
  }
  EGifCloseFile(gif, &error);
  return bytes;
}

QByteArray MakeBmp(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xff));
  b.append(char((v >> 8) & 0xff));
}

// Takes int64_t so values with the top bit set, such as the metafile key, pass without overflow.
// Only the low four bytes are written.
void Put32(QByteArray& b, int64_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

QByteArray MakeIcon(const std::vector<QImage>& images) {
  QByteArray head, body;
  Put16(head, 0);
  Put16(head, 1);
  Put16(head, static_cast<int>(images.size()));
  // Image data starts after the 6-byte directory header and one 16-byte entry per image.
  size_t offset = 6 + 16 * images.size();
  for (const QImage& source : images) {
    const QImage img = source.convertToFormat(QImage::Format_ARGB32);
    const int w = img.width(), h = img.height();
    // Mask rows are padded to four bytes: a width of 20 needs 4 bytes and a width of 33 needs 8.
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray entry;
    Put32(entry, 40);
    Put32(entry, w);
    // The doubled height covers the colour rows and the mask rows that follow them. The mask is
    // all zeros, so every pixel is kept.
    Put32(entry, 2 * h);  // colour rows and mask rows
    Put16(entry, 1);
    Put16(entry, 32);
    for (int i = 0; i < 6; ++i) Put32(entry, 0);
    for (int y = h - 1; y >= 0; --y) entry.append(reinterpret_cast<const char*>(img.constScanLine(y)), w * 4);
    entry.append(QByteArray(maskStride * h, '\0'));
    // A side of 256 or more is stored as 0 in the one-byte directory fields.
    head.append(char(w >= 256 ? 0 : w));
    head.append(char(h >= 256 ? 0 : h));
    head.append(char(0));
    head.append(char(0));
    Put16(head, 1);
    Put16(head, 32);
    Put32(head, entry.size());
    Put32(head, static_cast<int64_t>(offset));
    offset += entry.size();
    body += entry;
  }
  return head + body;
}

QByteArray PackedDib(const QImage& source) {
  const QImage img = source.convertToFormat(QImage::Format_RGB888);
  // Rows are padded to four bytes: a width of 5 gives 15 bytes, rounded up to 16.
  const int w = img.width(), h = img.height(), stride = (w * 3 + 3) & ~3;
  QByteArray dib;
  Put32(dib, 40);
  Put32(dib, w);
  Put32(dib, h);
  Put16(dib, 1);
  Put16(dib, 24);
  Put32(dib, 0);
  Put32(dib, stride * h);
  for (int i = 0; i < 4; ++i) Put32(dib, 0);
  for (int y = h - 1; y >= 0; --y) {
    QByteArray row(stride, '\0');
    const uchar* s = img.constScanLine(y);
    for (int x = 0; x < w; ++x) {
      // Qt's RGB888 order is swapped to the BGR order that DIBs store.
      row[x * 3] = char(s[x * 3 + 2]);
      row[x * 3 + 1] = char(s[x * 3 + 1]);
      row[x * 3 + 2] = char(s[x * 3]);
    }
    dib += row;
  }
  return dib;
}

WmfWriter& WmfWriter::Add(uint16_t function, const std::vector<int>& words) {
  // Size is in 16-bit words: 3 for the size and the function, plus one per parameter, so two
  // parameters give 5.
  Put32(records_, 3 + static_cast<int64_t>(words.size()));
  Put16(records_, function);
  for (int w : words) Put16(records_, w);
  return *this;
}

WmfWriter& WmfWriter::AddBytes(uint16_t function, const QByteArray& params) {
  QByteArray p = params;
  // An odd byte count is padded so the size in words comes out exact.
  if (p.size() % 2) p.append('\0');
  Put32(records_, 3 + p.size() / 2);
  Put16(records_, function);
  records_ += p;
  return *this;
}

QByteArray WmfWriter::Finish(bool placeable, int left, int top, int right, int bottom, int inch) {
  QByteArray file;
  if (placeable) {
    Put32(file, 0x9AC6CDD7);
    Put16(file, 0);
    Put16(file, left);
    Put16(file, top);
    Put16(file, right);
    Put16(file, bottom);
    Put16(file, inch);
    Put32(file, 0);
    uint16_t sum = 0;
    // The checksum is the XOR of the ten 16-bit words written so far.
    for (int i = 0; i < 10; ++i)
      sum ^= static_cast<uint16_t>(uint8_t(file[i * 2]) | uint8_t(file[i * 2 + 1]) << 8);
    Put16(file, sum);
  }
  const QByteArray eof("\x03\0\0\0\0\0", 6);
  Put16(file, 1);
  Put16(file, 9);
  Put16(file, 0x0300);
  // The size is counted in words over the standard header, the records and the end record, and
  // leaves out the placeable header. The object count and the maximum record size are fixed
  // values.
  Put32(file, 9 + (records_.size() + eof.size()) / 2);
  Put16(file, 16);
  Put32(file, 64);
  Put16(file, 0);
  return file + records_ + eof;
}

EmfWriter& EmfWriter::Add(uint32_t type, const std::vector<int32_t>& fields) {
  QByteArray b;
  for (int32_t f : fields) Put32(b, f);
  return AddBytes(type, b);
}

EmfWriter& EmfWriter::AddBytes(uint32_t type, const QByteArray& fields) {
  QByteArray f = fields;
  while (f.size() % 4) f.append('\0');
  Put32(records_, type);
  Put32(records_, 8 + f.size());
  records_ += f;
  ++count_;
  return *this;
}

QByteArray EmfWriter::Finish(int frameLeft, int frameTop, int frameRight, int frameBottom) {
  QByteArray eof;
  // The end record is 20 bytes with no palette entries. It repeats its own size in its last field.
  Put32(eof, 14);
  Put32(eof, 20);
  Put32(eof, 0);
  Put32(eof, 16);
  Put32(eof, 20);
  QByteArray h;
  Put32(h, 1);
  // The header is 108 bytes.
  Put32(h, 108);
  for (int v : {0, 0, 100, 100}) Put32(h, v);  // bounds, device pixels
  for (int v : {frameLeft, frameTop, frameRight, frameBottom}) Put32(h, v);
  Put32(h, 0x464D4520);
  Put32(h, 0x10000);
  Put32(h, 108 + records_.size() + eof.size());
  // The count adds 2 for the header and the end record.
  Put32(h, count_ + 2);
  Put16(h, 64);
  Put16(h, 0);
  for (int i = 0; i < 3; ++i) Put32(h, 0);         // description, palette
  // 960 device pixels over 254 mm (10 inches) is a 96 dpi reference.
  for (int v : {960, 960, 254, 254}) Put32(h, v);  // 96 dpi reference device
  for (int i = 0; i < 3; ++i) Put32(h, 0);         // pixel format, OpenGL
  // The same 254 mm given in micrometres.
  Put32(h, 254000);
  Put32(h, 254000);
  return h + records_ + eof;
}

}  // namespace dorix::test
