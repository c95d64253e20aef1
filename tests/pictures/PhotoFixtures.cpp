/*
 * Builds in-memory picture files and ICC profiles for tests, and converts test colours through
 * Little CMS so that expected sRGB values can be computed. ICC profiles come from Little CMS. PNG,
 * WebP and HEIF/AVIF files come from libpng, libwebp with its mux library, and libheif, and each
 * writer appends its output into a QByteArray. MakeHeifItems first encodes a real HEIC file. It
 * then lifts the coded picture and its item properties out of that file and writes a new ftyp,
 * meta and mdat around them, with extra items and extents as the options request.
 */
#include "PhotoFixtures.h"

#include <lcms2.h>
#include <libheif/heif.h>
#include <png.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "Fixtures.h"

namespace dorix::test {

namespace {

// Deleter for Profile, so each profile is closed with cmsCloseProfile when it leaves scope,
// including when a later step throws.
struct CloseProfile {
  void operator()(void* p) const { cmsCloseProfile(p); }
};
using Profile = std::unique_ptr<void, CloseProfile>;

// Parametric type 4 with these parameters is the sRGB transfer curve: a 2.4 power segment above an
// input of 0.04045 and a linear segment of slope 1/12.92 below it.
cmsToneCurve* SrgbCurve() {
  const cmsFloat64Number params[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
  return cmsBuildParametricToneCurve(nullptr, 4, params);
}

// p holds the red, green and blue xy primaries in that order, then the white point's xy. The
// function frees curve after building the profile, so callers hand over a fresh curve and must not
// free or reuse it.
Profile RgbProfile(const double p[8], cmsToneCurve* curve) {
  const cmsCIExyY white{p[6], p[7], 1.0};
  const cmsCIExyYTRIPLE primaries{{p[0], p[1], 1.0}, {p[2], p[3], 1.0}, {p[4], p[5], 1.0}};
  cmsToneCurve* curves[3] = {curve, curve, curve};
  Profile profile(cmsCreateRGBProfile(&white, &primaries, curves));
  cmsFreeToneCurve(curve);
  return profile;
}

QByteArray Save(cmsHPROFILE profile) {
  cmsUInt32Number size = 0;
  // The first call, with no buffer, only reports the size. The second call fills a buffer of
  // exactly that size.
  cmsSaveProfileToMem(profile, nullptr, &size);
  QByteArray bytes(static_cast<qsizetype>(size), '\0');
  cmsSaveProfileToMem(profile, bytes.data(), &size);
  return bytes;
}

QRgb Convert(cmsHPROFILE from, QRgb color) {
  Profile srgb(cmsCreate_sRGBProfile());
  // A grey profile takes one 8-bit sample per pixel, so only the red component of color (in[0]) is
  // read in that case.
  const bool grey = cmsGetColorSpace(from) == cmsSigGrayData;
  cmsHTRANSFORM t =
      cmsCreateTransform(from, grey ? TYPE_GRAY_8 : TYPE_RGB_8, srgb.get(), TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  if (!t) throw std::runtime_error("Little CMS made no transform");
  const uint8_t in[3] = {uint8_t(qRed(color)), uint8_t(qGreen(color)), uint8_t(qBlue(color))};
  uint8_t out[3];
  cmsDoTransform(t, in, out, 1);
  cmsDeleteTransform(t);
  return qRgb(out[0], out[1], out[2]);
}

// libpng write callback: the io pointer is the QByteArray registered by png_set_write_fn.
void AppendPng(png_structp png, png_bytep data, size_t size) {
  static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

// heif_writer callback: out is the QByteArray passed as userdata to heif_context_write.
heif_error AppendHeif(heif_context*, const void* data, size_t size, void* out) {
  static_cast<QByteArray*>(out)->append(static_cast<const char*>(data), qsizetype(size));
  return heif_error{heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

void Require(const heif_error& e) {
  if (e.code != heif_error_Ok) throw std::runtime_error(std::string("libheif: ") + e.message);
}

QByteArray Webp(const QImage& picture, bool lossless, int quality) {
  // RGBA8888 lays bytes out as R, G, B, A in memory, which is the order WebPEncodeRGBA and
  // WebPEncodeLosslessRGBA read.
  const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
  uint8_t* out = nullptr;
  const size_t size = lossless ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                        int(rgba.bytesPerLine()), &out)
                               : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(),
                                                int(rgba.bytesPerLine()), float(quality), &out);
  // Both encoders return 0 on failure; otherwise the buffer they allocate is copied out and then
  // released with WebPFree.
  if (!size) throw std::runtime_error("libwebp could not encode");
  QByteArray bytes(reinterpret_cast<const char*>(out), qsizetype(size));
  WebPFree(out);
  return bytes;
}

// Takes ownership of mux: after a successful assemble it deletes the mux, so callers must not
// touch it again.
QByteArray Assemble(WebPMux* mux) {
  WebPData out{};
  if (WebPMuxAssemble(mux, &out) != WEBP_MUX_OK) throw std::runtime_error("libwebpmux could not assemble");
  QByteArray bytes(reinterpret_cast<const char*>(out.bytes), qsizetype(out.size));
  WebPDataClear(&out);
  WebPMuxDelete(mux);
  return bytes;
}

}  // namespace

QByteArray MakeProfile(TestProfile which) {
  static const double kAdobe[8] = {0.64, 0.33, 0.21, 0.71, 0.15, 0.06, 0.3127, 0.3290};
  static const double kP3[8] = {0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290};
  switch (which) {
    case TestProfile::AdobeRgb:
      // 563/256 is 2.19921875, the power curve used for the Adobe RGB profile.
      return Save(RgbProfile(kAdobe, cmsBuildGamma(nullptr, 563.0 / 256.0)).get());
    case TestProfile::DisplayP3:
      return Save(RgbProfile(kP3, SrgbCurve()).get());
    case TestProfile::Grey18: {
      cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.8);
      Profile grey(cmsCreateGrayProfile(cmsD50_xyY(), curve));
      cmsFreeToneCurve(curve);
      return Save(grey.get());
    }
  }
  // Reached only for a value outside the enum's cases, and then returns an empty array.
  return {};
}

QRgb LittleCmsToSrgb(const QByteArray& profile, QRgb color) {
  Profile p(cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size())));
  if (!p) throw std::runtime_error("Little CMS cannot read the profile");
  return Convert(p.get(), color);
}

QRgb LittleCmsToSrgb(const double primaries[8], QRgb color, double gamma) {
  // A gamma of zero or below selects the sRGB curve. For example, gamma 2.2 gives a plain 2.2
  // power curve on all three channels.
  return Convert(RgbProfile(primaries, gamma > 0 ? cmsBuildGamma(nullptr, gamma) : SrgbCurve()).get(), color);
}

QByteArray MakePng(const QImage& source, const PngOptions& o) {
  const QImage picture = source.convertToFormat(QImage::Format_RGBA8888);
  const int w = picture.width(), h = picture.height();
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, &AppendPng, nullptr);
  const int depth = o.sixteenBit ? 16 : 8;
  // A palette picture stores alpha in tRNS, not in the colour type, so the alpha mask is added
  // only to grey or RGB.
  int type = o.palette ? PNG_COLOR_TYPE_PALETTE : o.grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB;
  if (o.alpha && !o.palette) type |= PNG_COLOR_MASK_ALPHA;
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), depth, type,
               o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);

  // A palette of the picture's colours, in order of appearance, with their alphas.
  std::map<QRgb, int> index;
  std::vector<png_color> colors;
  std::vector<png_byte> alphas;
  if (o.palette) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb c = picture.pixel(x, y);
        // emplace inserts only on a colour's first sighting, so each index is the position of
        // first appearance in row-major order. Later repeats keep that index.
        if (index.emplace(c, int(colors.size())).second) {
          colors.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
          alphas.push_back(png_byte(qAlpha(c)));
        }
      }
    if (colors.size() > 256) throw std::runtime_error("more than 256 colours for a palette");
    png_set_PLTE(png, info, colors.data(), int(colors.size()));
    // tRNS gets one alpha per palette entry, matching the order of colors.
    png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
  }
  if (!o.icc.isEmpty())
    png_set_iCCP(png, info, "test", PNG_COMPRESSION_TYPE_BASE,
                 reinterpret_cast<png_const_bytep>(o.icc.constData()), png_uint_32(o.icc.size()));
  const QByteArray exif = o.orientation ? MakeExif(o.orientation, false, false) : QByteArray();
  if (o.orientation)
    png_set_eXIf_1(png, info, png_uint_32(exif.size()),
                   reinterpret_cast<png_bytep>(const_cast<char*>(exif.constData())));
  png_write_info(png, info);

  // For example, with 10 pixels of RGB and alpha at 16 bits, rowBytes is 10 × 4 × 2 = 80.
  const int channels = o.palette ? 1 : (o.grey ? 1 : 3) + (o.alpha ? 1 : 0);
  const size_t rowBytes = size_t(w) * channels * (depth / 8);
  std::vector<png_byte> image(rowBytes * size_t(h));
  std::vector<png_bytep> rows(static_cast<size_t>(h));
  for (int y = 0; y < h; ++y) {
    png_bytep row = image.data() + rowBytes * size_t(y);
    rows[size_t(y)] = row;
    for (int x = 0; x < w; ++x) {
      const QRgb c = picture.pixel(x, y);
      if (o.palette) {
        // A palette pixel is one byte holding the index recorded during the palette scan above.
        row[x] = png_byte(index[c]);
        continue;
      }
      int samples[4], n = 0;
      if (o.grey) {
        samples[n++] = qRed(c);
      } else {
        samples[n++] = qRed(c), samples[n++] = qGreen(c), samples[n++] = qBlue(c);
      }
      if (o.alpha) samples[n++] = qAlpha(c);
      for (int i = 0; i < n; ++i) {
        if (depth == 8) {
          row[x * n + i] = png_byte(samples[i]);
        } else {
          // Multiplying by 257 fills 16 bits evenly: 255 becomes 65535 and 128 becomes 32896
          // (0x8080).
          const int v = samples[i] * 257;  // big-endian, as PNG stores 16-bit samples
          row[(x * n + i) * 2] = png_byte(v >> 8);
          row[(x * n + i) * 2 + 1] = png_byte(v);
        }
      }
    }
  }
  // png_write_image runs the Adam7 passes itself when the header asks for interlacing, so the rows
  // are supplied whole.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  // Frees both the write struct and the info struct; bytes already holds the whole file.
  png_destroy_write_struct(&png, &info);
  return bytes;
}

QByteArray MakeLargeFlatPng(int width, int height, QRgb color) {
  QByteArray bytes;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &bytes, &AppendPng, nullptr);
  // Uses the lowest compression level, trading file size for speed on a large picture.
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_NONE);  // one colour: nothing for a filter to find
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 16, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_ADAM7, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // 16-bit RGBA uses 8 bytes a pixel, and the same row is reused for every line of the picture.
  std::vector<png_byte> row(size_t(width) * 8);
  const int samples[4] = {qRed(color), qGreen(color), qBlue(color), qAlpha(color)};
  // For example, bytes 0 and 1 are red, 2 and 3 are green, and bytes 8 and 9 are red again for the
  // next pixel.
  for (size_t i = 0; i < row.size(); ++i) row[i] = png_byte(samples[(i / 2) % 4]);  // v * 257, both bytes v
  // libpng takes every row once for each pass and keeps that pass's pixels of it.
  for (int pass = png_set_interlace_handling(png); pass > 0; --pass)
    for (int y = 0; y < height; ++y) png_write_row(png, row.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return bytes;
}

QByteArray MakeWebp(const QImage& picture, const WebpOptions& o) {
  const QByteArray plain = Webp(picture, o.lossless, o.quality);
  // Without an orientation or a profile, the bare bitstream is returned as is, with no extended
  // container.
  if (!o.orientation && o.icc.isEmpty()) return plain;
  const WebPData data{reinterpret_cast<const uint8_t*>(plain.constData()), size_t(plain.size())};
  // Copy mode 1 makes the mux keep its own copies, so plain, exif and o.icc need not outlive it.
  WebPMux* mux = WebPMuxCreate(&data, 1);
  const QByteArray exif = MakeExif(o.orientation, false, o.exifHeader);
  if (o.orientation) {
    const WebPData chunk{reinterpret_cast<const uint8_t*>(exif.constData()), size_t(exif.size())};
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  }
  if (!o.icc.isEmpty()) {
    const WebPData chunk{reinterpret_cast<const uint8_t*>(o.icc.constData()), size_t(o.icc.size())};
    WebPMuxSetChunk(mux, "ICCP", &chunk, 1);
  }
  return Assemble(mux);
}

QByteArray MakeAnimatedWebp(int canvasWidth, int canvasHeight, const std::vector<WebpFrame>& frames) {
  WebPMux* mux = WebPMuxNew();
  std::vector<QByteArray> streams;
  // Every frame is encoded losslessly, so the expected pixels depend only on placement and
  // blending.
  for (const WebpFrame& f : frames) streams.push_back(Webp(f.picture, true, 100));
  for (size_t i = 0; i < frames.size(); ++i) {
    WebPMuxFrameInfo info{};
    info.bitstream = {reinterpret_cast<const uint8_t*>(streams[i].constData()), size_t(streams[i].size())};
    info.x_offset = frames[i].x;
    info.y_offset = frames[i].y;
    // Each frame shows for 100 ms, is not disposed, and blends over what lies beneath it on the
    // canvas.
    info.duration = 100;
    info.id = WEBP_CHUNK_ANMF;
    info.dispose_method = WEBP_MUX_DISPOSE_NONE;
    info.blend_method = WEBP_MUX_BLEND;
    if (WebPMuxPushFrame(mux, &info, 1) != WEBP_MUX_OK)
      throw std::runtime_error("libwebpmux refused a frame");
  }
  // A loop count of 0 makes the animation repeat without end.
  const WebPMuxAnimParams params{0xff00ff00, 0};  // a background the decoder is free to ignore
  WebPMuxSetAnimationParams(mux, &params);
  WebPMuxSetCanvasSize(mux, canvasWidth, canvasHeight);
  return Assemble(mux);
}

QByteArray MakeHeif(const QImage& source, const HeifOptions& o) {
  const QImage picture = source.convertToFormat(QImage::Format_RGBA8888);
  const int w = picture.width(), h = picture.height();
  // Deeper pictures use 16-bit little-endian containers per sample, two bytes each.
  const bool deep = o.bitDepth > 8;
  const heif_chroma chroma =
      deep ? (o.alpha ? heif_chroma_interleaved_RRGGBBAA_LE : heif_chroma_interleaved_RRGGBB_LE)
           : (o.alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB);
  heif_image* image = nullptr;
  Require(heif_image_create(w, h, heif_colorspace_RGB, chroma, &image));
  Require(heif_image_add_plane(image, heif_channel_interleaved, w, h, o.bitDepth));
  int stride = 0;
  uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
  const int channels = o.alpha ? 4 : 3;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const QRgb c = picture.pixel(x, y);
      const int samples[4] = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
      for (int i = 0; i < channels; ++i) {
        if (!deep) {
          // stride is in bytes, so a row starts at y × stride, not at y × w × channels.
          plane[y * stride + x * channels + i] = uint8_t(samples[i]);
        } else {
          // Widens 8 bits to bitDepth by repeating the top bits. At 10 bits, 255 becomes 1020 | 3
          // = 1023 and 128 becomes 512 | 2 = 514.
          const int v = (samples[i] << (o.bitDepth - 8)) | (samples[i] >> (16 - o.bitDepth));
          auto* p = plane + y * stride + (x * channels + i) * 2;
          // Low byte first, matching the _LE chroma chosen above.
          p[0] = uint8_t(v), p[1] = uint8_t(v >> 8);
        }
      }
    }
  if (!o.icc.isEmpty())
    Require(heif_image_set_raw_color_profile(image, "prof", o.icc.constData(), size_t(o.icc.size())));
  // Always an nclx for the encoder: without one libheif hands libaom a matrix that
  // does not go with its chroma subsampling. BT.709 primaries with the sRGB curve are
  // sRGB; the file then carries that nclx, or the ICC profile alone when there is one.
  heif_color_profile_nclx* nclx = heif_nclx_color_profile_alloc();
  {
    Require(
        heif_nclx_color_profile_set_color_primaries(nclx, uint16_t(o.nclxPrimaries ? o.nclxPrimaries : 1)));
    Require(heif_nclx_color_profile_set_transfer_characteristics(
        nclx, o.nclxTransfer ? heif_transfer_characteristics(o.nclxTransfer)
                             : heif_transfer_characteristic_IEC_61966_2_1));
    Require(heif_nclx_color_profile_set_matrix_coefficients(nclx, heif_matrix_coefficients_ITU_R_BT_601_6));
    nclx->full_range_flag = 1;
    // With an ICC profile and no requested primaries, only the ICC profile is attached to the
    // image. The nclx still reaches the encoder through the options below.
    if (o.nclxPrimaries || o.icc.isEmpty()) Require(heif_image_set_nclx_color_profile(image, nclx));
  }

  heif_context* context = heif_context_alloc();
  heif_encoder* encoder = nullptr;
  Require(heif_context_get_encoder_for_format(context, o.avif ? heif_compression_AV1 : heif_compression_HEVC,
                                              &encoder));
  Require(heif_encoder_set_lossy_quality(encoder, o.quality));
  // Raises the AV1 encoder's speed setting to 9 so that tests encode quickly.
  if (o.avif) heif_encoder_set_parameter_integer(encoder, "speed", 9);
  // libaom 3.6 as libheif 1.15 drives it writes deep pictures in 4:2:2 only.
  if (o.avif && deep) heif_encoder_set_parameter_string(encoder, "chroma", "422");
  heif_encoding_options* options = heif_encoding_options_alloc();
  options->save_alpha_channel = o.alpha;
  options->image_orientation = heif_orientation(o.orientation);
  options->output_nclx_profile = nclx;
  // Write the nclx colr box: libheif leaves it out by default for the sake of a
  // viewer that cannot read it, and keeps the primaries in the coded stream alone.
  options->macOS_compatibility_workaround_no_nclx_profile = 0;
  Require(heif_context_encode_image(context, image, encoder, options, nullptr));
  QByteArray bytes;
  heif_writer writer{1, &AppendHeif};
  Require(heif_context_write(context, &writer, &bytes));
  // Resources are released only after writing, since the context refers to the encoder, options
  // and image until then.
  heif_encoding_options_free(options);
  heif_encoder_release(encoder);
  heif_context_free(context);
  heif_nclx_color_profile_free(nclx);
  heif_image_release(image);
  return bytes;
}

namespace {

// Big-endian, keeping the low bytes. Big(0x4400, 2) gives 0x44 0x00, and Big(1, 4) gives 00 00 00
// 01.
QByteArray Big(uint64_t v, int bytes) {
  QByteArray out;
  for (int i = bytes - 1; i >= 0; --i) out += char(v >> (8 * i));
  return out;
}

QByteArray Box(const char* type, const QByteArray& body) {
  // The size field counts the 8-byte header as well as the body.
  return Big(uint64_t(body.size()) + 8, 4) + QByteArray(type, 4) + body;
}

QByteArray FullBox(const char* type, int version, const QByteArray& body) {
  // The version goes in the top byte of the 4-byte version-and-flags word, and flags stay zero.
  return Box(type, Big(uint64_t(version) << 24, 4) + body);
}

// The body of the first box of that type directly inside bytes, or nothing.
QByteArray Child(const QByteArray& bytes, const char* type, qsizetype skip = 0) {
  // skip lets a full box's 4-byte version and flags be passed over before scanning its children.
  for (qsizetype at = skip; at + 8 <= bytes.size();) {
    const qsizetype size =
        qsizetype(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                  uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
    // A size under 8, which includes the 0 and 1 forms of the size field, or a box running past
    // the end stops the scan.
    if (size < 8 || at + size > bytes.size()) break;
    if (bytes.mid(at + 4, 4) == type) return bytes.mid(at + 8, size - 8);
    at += size;
  }
  return {};
}

}  // namespace

// The boxes directly inside bytes, whole, in order.
std::vector<QByteArray> Children(const QByteArray& bytes) {
  // Unlike Child, each element keeps its 8-byte header, so the boxes can be copied into a new ipco
  // as they are.
  std::vector<QByteArray> boxes;
  for (qsizetype at = 0; at + 8 <= bytes.size();) {
    const qsizetype size =
        qsizetype(uint32_t(uint8_t(bytes[at])) << 24 | uint32_t(uint8_t(bytes[at + 1])) << 16 |
                  uint32_t(uint8_t(bytes[at + 2])) << 8 | uint8_t(bytes[at + 3]));
    if (size < 8 || at + size > bytes.size()) break;
    boxes.push_back(bytes.mid(at, size));
    at += size;
  }
  return boxes;
}

QByteArray MakeHeifItems(const QImage& picture, const HeifItemsOptions& o) {
  const QByteArray heic = MakeHeif(picture);
  // meta is a full box, so its children begin 4 bytes into its body.
  const QByteArray iprp = Child(Child(heic, "meta"), "iprp", 4);
  // libheif's one item is its primary; its properties (the decoder configuration,
  // the size, the crop to the picture's own size, the colour) are kept as they are.
  const std::vector<QByteArray> properties = Children(Child(iprp, "ipco"));
  const QByteArray ipma = Child(iprp, "ipma");  // version 0, one byte an association
  const QByteArray ipmaBody = ipma.mid(4);
  int hvcC = 0;
  for (size_t i = 0; i < properties.size(); ++i)
    if (properties[i].mid(4, 4) == "hvcC") hvcC = int(i) + 1;
  const QByteArray coded = Child(heic, "mdat");  // the one picture's data, nothing else
  // One entry: its count, the item, how many associations, each one byte.
  if (!hvcC || coded.isEmpty() || ipma.left(4) != Big(0, 4) || ipmaBody.size() < 7 ||
      ipmaBody.left(4) != Big(1, 4))
    throw std::runtime_error("libheif wrote another layout");
  // Skips the entry count and item id, and keeps the association count byte together with the
  // associations that follow it.
  const QByteArray associations = ipmaBody.mid(6);
  const int side = o.hiddenPictureSide;
  // The hidden item declares a side × side size through its own ispe, appended after the copied
  // properties.
  const QByteArray hiddenIspe = FullBox("ispe", 0, Big(uint64_t(side), 4) + Big(uint64_t(side), 4));
  const QByteArray hidden(16, '\0');  // the hidden picture's data: never decoded

  // Items: 1 the picture, 2 the hidden one, 3... the metadata.
  struct Extent {
    // One iloc extent: a file offset and a byte length, each written as 4 bytes.
    uint64_t offset, length;
  };
  const auto metaBox = [&](uint64_t data) {
    std::vector<std::pair<uint16_t, QByteArray>> infos = {{1, "hvc1"}};
    std::vector<std::pair<uint16_t, std::vector<Extent>>> locations;
    std::vector<Extent> pictureExtents{{data, uint64_t(coded.size())}};
    // Extra picture extents are empty, with offset 0 and length 0, following the one real extent.
    for (int i = 1; i < o.pictureExtents; ++i) pictureExtents.push_back({0, 0});
    locations.push_back({1, pictureExtents});
    if (side) {
      infos.push_back({2, "hvc1"});
      // The hidden item's bytes follow the coded picture directly in mdat.
      locations.push_back({2, {{data + uint64_t(coded.size()), uint64_t(hidden.size())}}});
    }
    QByteArray references;
    for (int i = 0; i < o.metadataItems; ++i) {
      const auto id = uint16_t(3 + i);
      infos.push_back({id, "Exif"});
      locations.push_back({id, std::vector<Extent>(size_t(o.metadataExtents), Extent{0, 0})});
      // Each metadata item gets a cdsc reference to item 1: the from-id, a count of 1, then the
      // target id.
      references += Box("cdsc", Big(id, 2) + Big(1, 2) + Big(1, 2));
    }
    QByteArray iinf = Big(infos.size(), 2);
    // infe version 2 carries the item id, a protection index of 0, the four-character type and an
    // empty name.
    for (const auto& [id, type] : infos) iinf += FullBox("infe", 2, Big(id, 2) + Big(0, 2) + type + '\0');
    // 0x4400 sets 4-byte offsets and lengths with no base offset. With iloc version 0, each item
    // then gives its id, a data reference index of 0 and an extent count.
    QByteArray iloc = Big(0x4400, 2) + Big(locations.size(), 2);
    for (const auto& [id, extents] : locations) {
      iloc += Big(id, 2) + Big(0, 2) + Big(extents.size(), 2);
      for (const Extent& e : extents) iloc += Big(e.offset, 4) + Big(e.length, 4);
    }
    QByteArray entries = Big(side ? 2 : 1, 4) + Big(1, 2) + associations;
    // The hidden item gets two associations: the hvcC marked essential with 0x80, and the new ispe
    // at the next index after the copied properties.
    if (side) entries += Big(2, 2) + Big(2, 1) + Big(0x80 | hvcC, 1) + Big(properties.size() + 1, 1);
    QByteArray ipco;
    for (const QByteArray& property : properties) ipco += property;
    if (side) ipco += hiddenIspe;
    // The handler box holds pre_defined 0, the pict handler, 12 reserved bytes and an empty name.
    QByteArray body = FullBox("hdlr", 0, Big(0, 4) + "pict" + QByteArray(12, '\0') + '\0') +
                      FullBox("pitm", 0, Big(1, 2)) + FullBox("iinf", 0, iinf) + FullBox("iloc", 0, iloc) +
                      Box("iprp", Box("ipco", ipco) + FullBox("ipma", 0, entries));
    if (!references.isEmpty()) body += FullBox("iref", 0, references);
    return FullBox("meta", 0, body);
  };
  // The ftyp is 24 bytes: an 8-byte header, the major brand, a minor version of 0 and two
  // compatible brands.
  const QByteArray ftyp = Box("ftyp", QByteArray("heic") + Big(0, 4) + "mif1heic");
  // The offsets are of fixed width, so the layout is known before they are.
  const uint64_t data = uint64_t(ftyp.size() + metaBox(0).size() + 8);
  // mdat holds the coded picture, then the hidden item's bytes when present, then o.padding zero
  // bytes that no item points at.
  return ftyp + metaBox(data) +
         Box("mdat", coded + (side ? hidden : QByteArray()) + QByteArray(o.padding, '\0'));
}

}  // namespace dorix::test
