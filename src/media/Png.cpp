// PNG through libpng's progressive row interface. libpng reports fatal errors through
// its error function, which must not return; ours long-jumps back to the guarded step
// that was running. Those steps create nothing with a destructor after their setjmp,
// so the jump skips none; everything C++ lives in the caller.

#include <png.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>

#include "media/BitmapOrient.h"
#include "media/BitmapShrink.h"
#include "media/ColorProfile.h"
#include "media/Decoders.h"
#include "media/Exif.h"
#include "media/Flatten.h"
#include "media/RowPipeline.h"

namespace dorix {

namespace {

// From this size on, rows are shrunk on a second thread as the next are decoded; below
// it the thread costs more than it saves.
constexpr int64_t kPipedPixels = int64_t{1} << 20;

// libpng keeps no chunk larger than this; colour profiles and EXIF blocks of real
// files are far smaller.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{16} << 20;

struct Decoder {
  png_structp png = nullptr;
  png_infop info = nullptr;
  // The bytes in memory, or the open file they are read from as libpng asks.
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t at = 0;
  std::FILE* file = nullptr;
  char message[200] = "";

  Decoder(const uint8_t* d, size_t n) : data(d), size(n) {}
  explicit Decoder(std::FILE* f) : file(f) {}
  ~Decoder() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  [[noreturn]] void Fail() const {
    throw PictureError(std::string("PNG error: ") + (message[0] ? message : "the file cannot be read"));
  }
};

[[noreturn]] void JumpOut(png_structp png, png_const_charp text) {
  auto* d = static_cast<Decoder*>(png_get_error_ptr(png));
  std::snprintf(d->message, sizeof d->message, "%s", text ? text : "");
  png_longjmp(png, 1);
}

void Quiet(png_structp, png_const_charp) {}

void ReadData(png_structp png, png_bytep out, size_t wanted) {
  auto* d = static_cast<Decoder*>(png_get_io_ptr(png));
  if (d->file) {
    if (std::fread(out, 1, wanted, d->file) != wanted)
      png_error(png, "the file ends before the picture does");
    return;
  }
  if (wanted > d->size - d->at) png_error(png, "the file ends before the picture does");
  std::memcpy(out, d->data + d->at, wanted);
  d->at += wanted;
}

// What the header says, and what the rows come out as after the expansions.
struct Layout {
  png_uint_32 width = 0, height = 0;
  int depth = 8;     // 8 or 16 once expanded
  int channels = 3;  // 3 (BGR) or 4 (BGRA)
  bool interlaced = false;
  size_t rowBytes = 0;
  png_bytep icc = nullptr;
  png_uint_32 iccSize = 0;
  png_bytep exif = nullptr;
  png_uint_32 exifSize = 0;
};

bool ReadHeader(Decoder& d, Layout& l) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_read_fn(d.png, &d, &ReadData);
  // The area is checked against our own limit; libpng's per-side limit stays out of it.
  png_set_user_limits(d.png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
  png_set_chunk_malloc_max(d.png, kMaxChunkBytes);
  // Every chunk's CRC already guards the compressed data; zlib's own checksum over the
  // inflated rows would cost a twentieth of the decode again.
  png_set_option(d.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
  png_read_info(d.png, d.info);
  int bitDepth = 0, colorType = 0, interlace = 0;
  png_get_IHDR(d.png, d.info, &l.width, &l.height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
  l.interlaced = interlace != PNG_INTERLACE_NONE;
  png_charp name = nullptr;
  int compression = 0;
  png_get_iCCP(d.png, d.info, &name, &compression, &l.icc, &l.iccSize);
  png_get_eXIf_1(d.png, d.info, &l.exifSize, &l.exif);
  return true;
}

// Palettes, low depths and tRNS become 8-bit BGR(A); 16-bit samples stay 16-bit (in
// the machine's byte order) until the colour is converted.
bool SetTransforms(Decoder& d, Layout& l) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  png_set_expand(d.png);
  png_set_gray_to_rgb(d.png);
  png_set_bgr(d.png);
  if (png_get_bit_depth(d.png, d.info) == 16) png_set_swap(d.png);
  png_read_update_info(d.png, d.info);
  l.depth = png_get_bit_depth(d.png, d.info);
  l.channels = png_get_channels(d.png, d.info);
  l.rowBytes = png_get_rowbytes(d.png, d.info);
  return true;
}

// Hands every decoded row to the shrinker, laid onto the background when it has alpha.
template <typename Sample>
struct RowFeed {
  BasicAreaShrinker<Sample>& shrinker;
  const Layout& layout;
  Sample* flat;  // one row of BGR, for rows with alpha
  std::array<uint16_t, 3> background;

  void Add(int y, const uint8_t* row) const {
    const auto* samples = reinterpret_cast<const Sample*>(row);
    if (layout.channels == 3) return shrinker.AddRow(y, samples);
    FlattenRow(samples, static_cast<int>(layout.width), background, false, flat);
    shrinker.AddRow(y, flat);
  }
  // The first count pixels of a row into out, three samples each.
  void Flatten(const uint8_t* row, int count, Sample* out) const {
    const auto* samples = reinterpret_cast<const Sample*>(row);
    if (layout.channels == 3)
      std::copy(samples, samples + static_cast<size_t>(count) * 3, out);
    else
      FlattenRow(samples, count, background, false, out);
  }
};

template <typename Sample>
bool ReadRows(Decoder& d, const Layout& l, const RowFeed<Sample>& feed, uint8_t* row) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  for (png_uint_32 y = 0; y < l.height; ++y) {
    png_read_row(d.png, row, nullptr);
    feed.Add(static_cast<int>(y), row);
  }
  return true;
}

// The same with the rows shrunk on a second thread while the next are decoded.
bool ReadRowsPiped(Decoder& d, const Layout& l, RowPipeline& pipe) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  for (png_uint_32 y = 0; y < l.height; ++y) {
    png_read_row(d.png, pipe.Slot(), nullptr);
    pipe.Push(static_cast<int>(y));
  }
  return true;
}

// Adam7 sends a picture in seven passes: the first five hold the even columns of the
// even rows, the sixth the odd columns of the even rows, the seventh the odd rows
// whole. So only the first five passes' pixels wait, laid on the background, in a
// picture a quarter of the size (the even columns of the even rows); an even row is
// whole with its row of the sixth pass and goes to the shrinker then, and the odd rows
// go as they come. Without interlace handling libpng hands out each pass's rows as
// they are, and skips a pass that holds no pixel.
template <typename Sample>
struct InterlacedRows {
  const RowFeed<Sample>& feed;
  uint8_t* passRow;  // one row of a pass as libpng gives it
  Sample* flat;      // that row laid on the background
  Sample* whole;     // an even row put together
  Sample* quarter;   // the first five passes' pixels, (width + 1) / 2 a row

  size_t QuarterWidth() const { return (feed.layout.width + 1) / 2; }
  Sample* Quarter(png_uint_32 y, png_uint_32 x) const {
    return quarter + ((y / 2) * QuarterWidth() + x / 2) * 3;
  }
  // The even row y from the quarter picture and the sixth pass's odd columns in flat.
  void AddEvenRow(png_uint_32 y) const {
    for (png_uint_32 x = 0; x < feed.layout.width; ++x) {
      const Sample* p = x % 2 == 0 ? Quarter(y, x) : flat + (x / 2) * 3;
      Sample* q = whole + static_cast<size_t>(x) * 3;
      q[0] = p[0], q[1] = p[1], q[2] = p[2];
    }
    feed.shrinker.AddRow(static_cast<int>(y), whole);
  }
};

template <typename Sample>
bool ReadInterlaced(Decoder& d, const Layout& l, const InterlacedRows<Sample>& rows) {
  if (setjmp(png_jmpbuf(d.png))) return false;
  constexpr int kOddColumnsPass = 5, kOddRowsPass = 6;
  bool oddColumns = false;
  for (int pass = 0; pass < 7; ++pass) {
    const png_uint_32 count = PNG_PASS_ROWS(l.height, pass), columns = PNG_PASS_COLS(l.width, pass);
    if (count == 0 || columns == 0) continue;
    oddColumns = oddColumns || pass == kOddColumnsPass;
    for (png_uint_32 r = 0; r < count; ++r) {
      png_read_row(d.png, rows.passRow, nullptr);
      rows.feed.Flatten(rows.passRow, static_cast<int>(columns), rows.flat);
      const png_uint_32 y = PNG_ROW_FROM_PASS_ROW(r, pass);
      if (pass == kOddRowsPass) {
        rows.feed.shrinker.AddRow(static_cast<int>(y), rows.flat);
      } else if (pass == kOddColumnsPass) {
        rows.AddEvenRow(y);
      } else {
        for (png_uint_32 c = 0; c < columns; ++c) {
          Sample* q = rows.Quarter(y, PNG_COL_FROM_PASS_COL(c, pass));
          const Sample* p = rows.flat + static_cast<size_t>(c) * 3;
          q[0] = p[0], q[1] = p[1], q[2] = p[2];
        }
      }
    }
  }
  // A picture one pixel wide has no sixth pass: its even rows are whole already.
  if (!oddColumns)
    for (png_uint_32 y = 0; y < l.height; y += 2) rows.AddEvenRow(y);
  return true;
}

template <typename Sample>
typename BasicAreaShrinker<Sample>::Output DecodeRows(Decoder& d, const Layout& l, PixelSize need,
                                                      std::array<uint16_t, 3> background) {
  const int width = static_cast<int>(l.width), height = static_cast<int>(l.height);
  BasicAreaShrinker<Sample> shrinker(width, height, need.width, need.height);
  std::vector<Sample> flat(l.channels == 4 ? static_cast<size_t>(width) * 3 : 0);
  const RowFeed<Sample> feed{shrinker, l, flat.data(), background};
  const bool shrinking = need.width != width || need.height != height;
  if (!l.interlaced && shrinking && int64_t{width} * height >= kPipedPixels) {
    RowPipeline pipe(l.rowBytes, [&feed](int y, const uint8_t* row) { feed.Add(y, row); });
    if (!ReadRowsPiped(d, l, pipe)) d.Fail();
    pipe.Finish();
  } else if (!l.interlaced) {
    std::vector<uint8_t> row(l.rowBytes);
    if (!ReadRows(d, l, feed, row.data())) d.Fail();
  } else {
    // Left uninitialised: the pages of a lying header's rows are never touched.
    const size_t quarter = size_t{(l.width + 1) / 2} * size_t{(l.height + 1) / 2} * 3;
    const std::unique_ptr<Sample[]> waiting(new Sample[quarter]);
    std::vector<uint8_t> passRow(l.rowBytes);
    std::vector<Sample> passFlat(static_cast<size_t>(width) * 3), whole(static_cast<size_t>(width) * 3);
    const InterlacedRows<Sample> rows{feed, passRow.data(), passFlat.data(), whole.data(), waiting.get()};
    if (!ReadInterlaced(d, l, rows)) d.Fail();
  }
  return shrinker.Finish();
}

Bitmap Decode(Decoder& d, FitBox box, uint32_t background) {
  d.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &d, &JumpOut, &Quiet);
  if (d.png) d.info = png_create_info_struct(d.png);
  if (!d.png || !d.info) throw PictureError("PNG error: out of memory");

  Layout l;
  if (!ReadHeader(d, l)) d.Fail();
  CheckPictureSize(l.width, l.height);
  if (!SetTransforms(d, l)) d.Fail();

  const int orientation = l.exif ? ExifChunkOrientation(l.exif, l.exifSize) : 1;
  const bool swap = OrientationSwapsAxes(orientation);
  const int width = static_cast<int>(l.width), height = static_cast<int>(l.height);
  const PixelSize fitted = FitInBox(swap ? height : width, swap ? width : height, box);
  const PixelSize need = swap ? PixelSize{fitted.height, fitted.width} : fitted;

  const SrgbConversion conversion = SrgbConversion::FromIcc(l.icc, l.iccSize);
  const std::array<uint16_t, 3> under = conversion.BackgroundInSource(background);
  Bitmap picture;
  if (l.depth == 16) {
    picture = conversion.Apply(DecodeRows<uint16_t>(d, l, need, under));
  } else {
    picture = DecodeRows<uint8_t>(d, l, need, under);
    conversion.Apply(picture);
  }
  return OrientBitmap(std::move(picture), orientation);
}

}  // namespace

Bitmap DecodePng(const uint8_t* data, size_t size, FitBox box, uint32_t background) {
  if (size < 8 || png_sig_cmp(data, 0, 8) != 0) throw PictureError("PNG error: not a PNG file");
  Decoder d(data, size);
  return Decode(d, box, background);
}

void LoadPngToBitmap(Bitmap& target, const std::string& fileName, FitBox box, uint32_t background) {
  // Read as libpng asks: a large PNG is never held whole beside its rows.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(fileName.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) throw PictureError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
  uint8_t signature[8];
  if (std::fread(signature, 1, 8, file.get()) != 8 || png_sig_cmp(signature, 0, 8) != 0)
    throw PictureError("PNG error: not a PNG file");
  std::rewind(file.get());
  Decoder d(file.get());
  target = Decode(d, box, background);
}

}  // namespace dorix
