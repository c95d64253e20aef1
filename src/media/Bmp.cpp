// Windows bitmaps shrunk into a box as their rows are decoded: a 1 MB run-length
// file may declare a hundred megapixels, and a plain 24-bit one need never be held a
// second and a third time at full size.

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "media/BitmapShrink.h"
#include "media/Decoders.h"

namespace dorix {

namespace {

uint32_t U16(const uint8_t* p) {
  return p[0] | p[1] << 8;
}
uint32_t U32(const uint8_t* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2 };

// Hands the shrinker one row of 24-bit pixels at a time; rows never written (skipped
// by a delta, or left when the data ends) are the first palette colour, as Qt's
// reader leaves them.
class RowSink {
 public:
  RowSink(int width, int height, FitBox fitted, uint32_t blank)
      : height_(height),
        shrinker_(width, height, fitted.width, fitted.height),
        row_(width, 1),
        blank_(width, 1),
        done_(static_cast<size_t>(height), 0) {
    blank_.Fill(blank);
    Clear();
  }
  uint8_t* Row() { return row_.Row(0); }
  void Clear() { std::memcpy(row_.Row(0), blank_.Row(0), static_cast<size_t>(row_.Width()) * 3); }
  // Row y of the picture, top row 0.
  void Emit(int y) {
    if (y < 0 || y >= height_ || done_[static_cast<size_t>(y)]) return;
    shrinker_.AddRow(y, row_.Row(0));
    done_[static_cast<size_t>(y)] = 1;
  }
  Bitmap Finish() {
    for (int y = 0; y < height_; ++y)
      if (!done_[static_cast<size_t>(y)]) shrinker_.AddRow(y, blank_.Row(0));
    return shrinker_.Finish();
  }

 private:
  int height_;
  AreaShrinker shrinker_;
  Bitmap row_, blank_;
  std::vector<uint8_t> done_;
};

void Put(uint8_t* row, int x, uint32_t c) {
  row[x * 3] = static_cast<uint8_t>(c >> 16);
  row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
  row[x * 3 + 2] = static_cast<uint8_t>(c);
}

}  // namespace

Bitmap DecodeBmpIntoBox(const uint8_t* data, size_t size, FitBox box) {
  if (!box.IsSet() || size < 14 + 40 || data[0] != 'B' || data[1] != 'M') return {};
  const uint32_t offBits = U32(data + 10);
  const uint8_t* info = data + 14;
  const uint32_t infoSize = U32(info);
  if (infoSize < 40 || 14 + static_cast<uint64_t>(infoSize) > size) return {};
  const auto width = static_cast<int32_t>(U32(info + 4));
  const auto rawHeight = static_cast<int32_t>(U32(info + 8));
  const uint32_t bpp = U16(info + 14), compression = U32(info + 16), used = U32(info + 32);
  if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN) return {};
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  const bool rle = compression == kRle8 || compression == kRle4;
  const bool palette8 = bpp == 1 || bpp == 4 || bpp == 8, direct = bpp == 24 || bpp == 32;
  if (!(compression == kRgb && (palette8 || direct)) && !(compression == kRle8 && bpp == 8) &&
      !(compression == kRle4 && bpp == 4))
    return {};  // the rest stays with the general reader
  if (rle && topDown) return {};
  CheckPictureSize(width, height);
  const PixelSize fitted = FitInBox(width, height, box);
  if (fitted.width == width && fitted.height == height) return {};  // nothing to gain

  // The colour table: as many entries as the header says, at most what the depth holds.
  std::array<uint32_t, 256> palette{};
  const uint32_t entries = palette8 ? std::min<uint32_t>(used ? used : 1u << bpp, 1u << bpp) : 0;
  const uint64_t tableAt = 14 + static_cast<uint64_t>(infoSize);
  for (uint32_t i = 0; i < entries && tableAt + (i + 1) * 4 <= size; ++i) {
    const uint8_t* e = data + tableAt + i * 4;
    palette[i] = static_cast<uint32_t>(e[0]) << 16 | static_cast<uint32_t>(e[1]) << 8 | e[2];
  }
  if (offBits >= size) throw PictureError("Bitmap image is not valid");
  const uint8_t* bits = data + offBits;
  const size_t left = size - offBits;
  RowSink sink(width, height, {fitted.width, fitted.height}, palette[0]);
  // File row r (bottom-up unless the height was negative) is picture row y.
  const auto pictureRow = [&](int r) { return topDown ? r : height - 1 - r; };

  if (!rle) {
    const size_t stride = (static_cast<size_t>(width) * bpp + 31) / 32 * 4;
    const uint32_t mask = palette8 ? (1u << bpp) - 1 : 0;
    for (int r = 0; r < height; ++r) {
      if ((static_cast<size_t>(r) + 1) * stride > left) break;  // cut short: the rest stays blank
      const uint8_t* src = bits + static_cast<size_t>(r) * stride;
      uint8_t* row = sink.Row();
      if (bpp == 24) {
        std::memcpy(row, src, static_cast<size_t>(width) * 3);
      } else if (bpp == 32) {
        for (int x = 0; x < width; ++x)
          std::memcpy(row + x * 3, src + x * 4, 3);  // the fourth byte is unused
      } else {
        for (int x = 0; x < width; ++x) {
          const size_t bit = static_cast<size_t>(x) * bpp;
          const uint32_t index = (src[bit / 8] >> (8 - bpp - bit % 8)) & mask;
          Put(row, x, palette[index]);
        }
      }
      sink.Emit(pictureRow(r));
    }
    return sink.Finish();
  }

  // Run-length data: runs of one index (two alternating nibbles in RLE4), absolute
  // runs padded to a word, end of line, end of picture, and deltas that skip pixels.
  const bool four = compression == kRle4;
  size_t at = 0;
  int x = 0, r = 0;
  auto paint = [&](uint32_t index) {
    if (x < width) Put(sink.Row(), x, palette[index & 0xff]);
    ++x;
  };
  while (r < height && at + 2 <= left) {
    const uint8_t n = bits[at], c = bits[at + 1];
    at += 2;
    if (n > 0) {
      for (int i = 0; i < n; ++i) paint(four ? (i % 2 ? c & 0x0f : c >> 4) : c);
      continue;
    }
    if (c == 0 || c == 1) {  // end of line, end of picture
      sink.Emit(pictureRow(r));
      sink.Clear();
      ++r;
      x = 0;
      if (c == 1) break;
    } else if (c == 2) {  // delta: right and down
      if (at + 2 > left) break;
      const int dx = bits[at], dy = bits[at + 1];
      at += 2;
      for (int i = 0; i < dy && r < height; ++i) {
        sink.Emit(pictureRow(r));
        sink.Clear();
        ++r;
      }
      x += dx;
    } else {  // an absolute run of c indices
      const size_t bytes = four ? (c + 1) / 2 : c;
      if (at + bytes > left) break;
      for (int i = 0; i < c; ++i)
        paint(four ? (i % 2 ? bits[at + i / 2] & 0x0f : bits[at + i / 2] >> 4) : bits[at + i]);
      at += (bytes + 1) & ~static_cast<size_t>(1);
    }
  }
  if (r < height) sink.Emit(pictureRow(r));  // the row the data ended in
  return sink.Finish();
}

}  // namespace dorix
