// JPEG decoding through libjpeg's classic API. libjpeg reports fatal errors by
// calling error_exit, which by default ends the process; ours long-jumps back to the
// guarded step that was running. Those steps keep only trivially destructible locals,
// so the jump skips no destructor; everything C++ lives in the caller.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
// jpeglib.h needs FILE and size_t declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include "media/BitmapOrient.h"
#include "media/BitmapShrink.h"
#include "media/ColorProfile.h"
#include "media/Decoders.h"
#include "media/Exif.h"

namespace dorix {

namespace {

// Real encoders write a dozen scans at most; thousands of tiny scans make each pass
// over the whole coefficient buffer again and can keep the decoder busy for minutes.
constexpr int kMaxScans = 100;
// Progressive and multi-scan pictures keep all their coefficients in memory, 128
// bytes an 8x8 block of each component (three bytes a pixel for colour 4:2:0). The
// libjpeg in use does not enforce max_memory_to_use, so we refuse such pictures
// ourselves before decoding starts.
constexpr uint64_t kMaxCoefficientBytes = uint64_t{768} << 20;

struct Decoder {
  jpeg_decompress_struct cinfo{};
  jpeg_error_mgr err{};
  jmp_buf jump{};
  jpeg_progress_mgr progress{};
  bool created = false;

  ~Decoder() {
    if (created) jpeg_destroy_decompress(&cinfo);
  }
  [[noreturn]] void Fail() const { throw PictureError("JPEG error #" + std::to_string(err.msg_code)); }
};

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
  std::longjmp(reinterpret_cast<Decoder*>(cinfo->client_data)->jump, 1);
}

// Warnings (corrupt data, premature end) are not shown: what decoded is kept.
void Quiet(j_common_ptr) {}

void LimitScans(j_common_ptr cinfo) {
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) ERREXIT(cinfo, JERR_BAD_PROGRESSION);
}

bool ReadHeader(Decoder& d, const uint8_t* data, size_t size) {
  if (setjmp(d.jump)) return false;
  jpeg_create_decompress(&d.cinfo);
  d.created = true;
  d.progress.progress_monitor = &LimitScans;
  d.cinfo.progress = &d.progress;
  jpeg_mem_src(&d.cinfo, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 1, 0xffff);
  jpeg_save_markers(&d.cinfo, JPEG_APP0 + 2, 0xffff);  // the ICC profile, in pieces
  jpeg_read_header(&d.cinfo, TRUE);
  return true;
}

// The ICC profile the APP2 markers carry, put together by libjpeg (malloc'd, for the
// caller to free); null when there is none or its pieces do not fit together.
bool ReadIccProfile(Decoder& d, JOCTET** icc, unsigned int* size) {
  if (setjmp(d.jump)) return false;
  if (!jpeg_read_icc_profile(&d.cinfo, icc, size)) *icc = nullptr;
  return true;
}

uint64_t CoefficientBytes(const jpeg_decompress_struct& cinfo) {
  if (!jpeg_has_multiple_scans(const_cast<j_decompress_ptr>(&cinfo))) return 0;
  uint64_t blocks = 0;
  for (int c = 0; c < cinfo.num_components; ++c) {
    const jpeg_component_info& comp = cinfo.comp_info[c];
    const uint64_t h = comp.h_samp_factor, v = comp.v_samp_factor;
    blocks += (comp.width_in_blocks + h - 1) / h * h * ((comp.height_in_blocks + v - 1) / v * v);
  }
  return blocks * sizeof(JBLOCK);
}

bool IsCmyk(const Decoder& d) {
  return d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
}

// Picks the smallest DCT scale of 1/8, 1/4 or 1/2 whose output is at least need,
// else full size. libjpeg-turbo has SIMD code for these; the other eighths decode
// no faster, being plain C.
bool ChooseScale(Decoder& d, PixelSize need, bool allowScaled) {
  if (setjmp(d.jump)) return false;
  d.cinfo.out_color_space = IsCmyk(d) ? JCS_CMYK : JCS_EXT_BGR;
  for (unsigned m = allowScaled ? 1 : 8; m <= 8; m *= 2) {
    d.cinfo.scale_num = m;
    d.cinfo.scale_denom = 8;
    jpeg_calc_output_dimensions(&d.cinfo);
    if (static_cast<int>(d.cinfo.output_width) >= need.width &&
        static_cast<int>(d.cinfo.output_height) >= need.height)
      break;
  }
  return true;
}

// Adobe writes CMYK inverted; other writers store plain ink amounts.
void CmykRowToBgr(const uint8_t* in, uint8_t* out, unsigned width, bool inverted) {
  for (unsigned x = 0; x < width; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[0] = static_cast<uint8_t>(y * k / 255);
    out[1] = static_cast<uint8_t>(m * k / 255);
    out[2] = static_cast<uint8_t>(c * k / 255);
  }
}

bool Decompress(Decoder& d, Bitmap& out, uint8_t* cmykRow) {
  if (setjmp(d.jump)) return false;
  jpeg_start_decompress(&d.cinfo);
  while (d.cinfo.output_scanline < d.cinfo.output_height) {
    uint8_t* row = out.Row(static_cast<int>(d.cinfo.output_scanline));
    JSAMPROW rows[1] = {cmykRow ? cmykRow : row};
    if (jpeg_read_scanlines(&d.cinfo, rows, 1) != 1) break;
    if (cmykRow) CmykRowToBgr(cmykRow, row, d.cinfo.output_width, d.cinfo.saw_Adobe_marker);
  }
  jpeg_finish_decompress(&d.cinfo);
  return true;
}

int Orientation(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m; m = m->next)
    if (m->marker == JPEG_APP0 + 1) {
      const int o = ExifOrientation(m->data, m->data_length);
      if (o != 1) return o;
    }
  return 1;
}

}  // namespace

Bitmap DecodeJpeg(const uint8_t* data, size_t size, FitBox box, bool allowScaledDecode) {
  Decoder d;
  d.cinfo.err = jpeg_std_error(&d.err);
  d.err.error_exit = &JumpOut;
  d.err.output_message = &Quiet;
  d.cinfo.client_data = &d;
  if (!ReadHeader(d, data, size)) d.Fail();
  CheckPictureSize(d.cinfo.image_width, d.cinfo.image_height);
  if (CoefficientBytes(d.cinfo) > kMaxCoefficientBytes) {
    d.err.msg_code = JERR_OUT_OF_MEMORY;
    d.Fail();
  }

  const int orientation = Orientation(d.cinfo);
  // Read before decoding: finishing the decode frees the saved markers.
  SrgbConversion conversion;
  JOCTET* icc = nullptr;
  unsigned int iccSize = 0;
  if (ReadIccProfile(d, &icc, &iccSize) && icc) {
    const std::unique_ptr<JOCTET, decltype(&std::free)> owned(icc, &std::free);
    conversion = SrgbConversion::FromIcc(icc, iccSize);
  }
  const bool swap = OrientationSwapsAxes(orientation);
  const int uprightW = static_cast<int>(swap ? d.cinfo.image_height : d.cinfo.image_width);
  const int uprightH = static_cast<int>(swap ? d.cinfo.image_width : d.cinfo.image_height);
  const PixelSize fitted = FitInBox(uprightW, uprightH, box);
  const PixelSize need = swap ? PixelSize{fitted.height, fitted.width} : fitted;
  if (!ChooseScale(d, need, allowScaledDecode && box.IsSet())) d.Fail();

  Bitmap decoded(static_cast<int>(d.cinfo.output_width), static_cast<int>(d.cinfo.output_height));
  std::vector<uint8_t> cmykRow(IsCmyk(d) ? size_t{d.cinfo.output_width} * 4 : 0);
  if (!Decompress(d, decoded, cmykRow.empty() ? nullptr : cmykRow.data())) d.Fail();

  decoded = ShrinkBitmap(decoded, need.width, need.height);
  conversion.Apply(decoded);
  return OrientBitmap(std::move(decoded), orientation);
}

void LoadJpegToBitmap(Bitmap& target, const std::string& fileName, FitBox box) {
  const std::vector<uint8_t> bytes = ReadPictureFile(fileName);
  target = DecodeJpeg(bytes.data(), bytes.size(), box);
}

}  // namespace dorix
