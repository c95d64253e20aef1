/*
 * Implements the picture command of dorixtool. Parse reads FILE, OUT and the optional --size and
 * --color. The picture is loaded with that box and colour and passed through a fresh
 * PicturePreparer with shrinkToFit set. The fitted bitmap is written as PNG or BMP. Argument
 * errors return 2 with the usage text, and load or write failures return 1.
 */
#include "effects/PictureTool.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "effects/PicturePreparation.h"
#include "effects/ToolSupport.h"
#include "media/GuiApplication.h"
#include "media/MediaKinds.h"
#include "media/Picture.h"

namespace dorix {

namespace {

struct PictureRequest {
  std::string file, out;
  int width = 1920, height = 1080;
  uint32_t color = 0;  // 0x00BBGGRR; black, as the show's default
};

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "dorixtool picture: %s\n", message.c_str());
  return code;
}

// "WxH", each side 1..65535.
bool ParseSize(const std::string& text, PictureRequest& r) {
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  // Splits at the first 'x': "1920x" or "x1080" fail, as does a side of 0.
  const auto w = ToolNumber<int>(text.substr(0, x), 1, 65535),
             h = ToolNumber<int>(text.substr(x + 1), 1, 65535);
  if (!w || !h) return false;
  r.width = *w, r.height = *h;
  return true;
}

// "RRGGBB" as the web writes colours, into the show's 0x00BBGGRR.
bool ParseColor(const std::string& text, PictureRequest& r) {
  // Exactly six hex digits. For example, "FF8000" gives 0xFF8000; red 0xFF moves to the low byte,
  // green 0x80 stays, and blue 0x00 moves high, giving r.color 0x0080FF.
  const auto rgb = text.size() == 6 ? ToolNumber<uint32_t>(text, 0, 0xffffff, 16) : std::nullopt;
  if (!rgb) return false;
  r.color = (*rgb >> 16 & 0xff) | (*rgb & 0xff00) | (*rgb & 0xff) << 16;
  return true;
}

std::optional<PictureRequest> Parse(const std::vector<std::string>& args, std::string& error) {
  PictureRequest r;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--size" || a == "--color") {
      // A value must follow the option; ++i below consumes it.
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return std::nullopt;
      }
      const std::string& v = args[++i];
      if (!(a == "--size" ? ParseSize(v, r) : ParseColor(v, r))) {
        error = "bad value for " + a;
        error += ": " + v;
        return std::nullopt;
      }
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      files.push_back(a);
    }
  }
  // Exactly two positional arguments, taken in order as FILE and OUT.
  if (files.size() != 2) {
    error = "needs the files FILE and OUT";
    return std::nullopt;
  }
  r.file = files[0], r.out = files[1];
  if (!IsToolOutputName(r.out)) {
    error = "OUT must end in .png or .bmp: " + r.out;
    return std::nullopt;
  }
  return r;
}

}  // namespace

const char* PictureToolUsage() {
  return "  picture FILE OUT [--size WxH] [--color RRGGBB]\n"
         "               draw the picture FILE as the show does: on the colour RRGGBB\n"
         "               (black by default) where it is transparent, in sRGB, fitted\n"
         "               into WxH (1920x1080 by default, never enlarged), into OUT\n"
         "               (.png or .bmp) at its fitted size\n";
}

int RunPictureTool(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<PictureRequest> r = Parse(args, error);
  if (!r) return Fail(error + "\nusage: dorixtool " + std::string(PictureToolUsage()).substr(2), 2);

  // Metafiles are drawn with Qt's painter, which wants an application; the other kinds
  // are spared starting one.
  const MediaKind* kind = MediaKindOf(r->file, MediaClass::Picture);
  // kind is null for an unknown extension, in which case no application is started.
  const bool painted = kind && (kind->handler == MediaHandler::Wmf || kind->handler == MediaHandler::Emf);
  const std::unique_ptr<QGuiApplication> app = painted ? EnsureGuiApplication() : nullptr;

  Bitmap fitted;
  try {
    PictureHolder picture;
    LoadPictureByExtension(picture, r->file, FitBox{r->width, r->height}, r->color);
    // The show's window: the picture shrunk into it, not padded.
    PicturePreparer preparer;
    Rect imageRect;
    // A fresh preparer has no previous picture, so CoverPrevious frames the picture against its
    // own fitted size.
    const PictureFitting fit{r->width, r->height, r->color, true, PictureFrame::CoverPrevious};
    fitted = ImageToBitmap(preparer.Prepare(std::move(picture.Image), r->file, fit, imageRect));
  } catch (const std::exception& e) {
    // The file name is prefixed, so the reason on standard error names the failing picture.
    return Fail(r->file + ": " + e.what(), 1);
  }
  if (!WriteToolOutput(fitted, r->out)) return Fail("cannot write " + r->out, 1);
  return 0;
}

}  // namespace dorix
