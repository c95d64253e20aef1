/*
 * Implements the frame command of dorixtool. Parse turns the arguments into a FrameRequest, and
 * Decode loads OLD and NEW onto black at full size. RunFrameTool checks that both pictures share
 * one size, renders one frame through a fresh FrameRenderer's RenderRun into a new screen bitmap,
 * and writes it as PNG or BMP. Argument errors end with exit code 2 and the usage text; decoding,
 * size and write failures end with 1. Because the renderer is new and the default
 * FrameStart::FromScratch is used, every frame is drawn without relying on any earlier one.
 */
#include "effects/FrameTool.h"

#include <QGuiApplication>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>

#include "base/Random.h"
#include "effects/FrameRenderer.h"
#include "effects/PicturePreparation.h"
#include "effects/ToolSupport.h"
#include "media/GuiApplication.h"
#include "media/Picture.h"

namespace dorix {

namespace {

struct FrameRequest {
  // Style and progress start at -1 to mean "not given"; the check after the loop requires both,
  // and a parsed value is never negative because ToolNumber is limited to 0..127 and 0..100.
  int style = -1;
  int progress = -1;
  int step = 4;
  bool reverse = false;
  uint64_t seed = 1;
  std::string oldFile, newFile, outFile;
};

int Fail(const std::string& message, int code) {
  std::fprintf(stderr, "dorixtool frame: %s\n", message.c_str());
  return code;
}

std::optional<FrameRequest> Parse(const std::vector<std::string>& args, std::string& error) {
  FrameRequest r;
  std::vector<std::string> files;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i onto the option's value, so the loop does not take that value as a file name; it
    // returns null when the option is the last argument.
    auto value = [&]() -> const std::string* { return i + 1 < args.size() ? &args[++i] : nullptr; };
    if (a == "--reverse") {
      r.reverse = true;
    } else if (a == "--style" || a == "--progress" || a == "--step" || a == "--seed") {
      const std::string* v = value();
      if (!v) {
        error = a + " needs a value";
        return std::nullopt;
      }
      bool ok = true;
      if (a == "--style") {
        const auto n = ToolNumber<int>(*v, 0, 127);
        ok = n.has_value(), r.style = n.value_or(-1);
      } else if (a == "--progress") {
        const auto n = ToolNumber<int>(*v, 0, 100);
        ok = n.has_value(), r.progress = n.value_or(-1);
      } else if (a == "--step") {
        const auto n = ToolNumber<int>(*v, 0, 65535);
        // The accepted range is wider than the one kept: --step 0 becomes 1 and --step 500 becomes
        // 100, and only a failed parse counts as bad.
        ok = n.has_value(), r.step = std::clamp(n.value_or(4), 1, 100);  // as the surface keeps it
      } else {
        const auto n = ToolNumber<uint64_t>(*v, 0, UINT64_MAX);
        ok = n.has_value(), r.seed = n.value_or(0);
      }
      if (!ok) {
        error = "bad value for " + a + ": " + *v;
        return std::nullopt;
      }
    } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
      error = "unknown option " + a;
      return std::nullopt;
    } else {
      files.push_back(a);
    }
  }
  // The three positional arguments are taken in order as OLD, NEW and OUT.
  if (r.style < 0 || r.progress < 0 || files.size() != 3) {
    error = "needs --style, --progress and the files OLD NEW OUT";
    return std::nullopt;
  }
  r.oldFile = files[0], r.newFile = files[1], r.outFile = files[2];
  if (!IsToolOutputName(r.outFile)) {
    // Never BMP bytes under another kind's name.
    error = "OUT must end in .png or .bmp: " + r.outFile;
    return std::nullopt;
  }
  return r;
}

// Decoded as the show decodes it, transparent parts on black, at full size.
Bitmap Decode(const std::string& fileName) {
  PictureHolder picture;
  LoadPictureByExtension(picture, fileName);
  return ImageToBitmap(FlattenOntoBackground(std::move(picture.Image), fileName, ColorRef(0, 0, 0)));
}

}  // namespace

const char* FrameToolUsage() {
  return "  frame --style N --progress P [--step S] [--reverse] [--seed K] OLD NEW OUT\n"
         "               draw the frame of transition style N (0..127) at P percent (step\n"
         "               S, 4 by default; K seeds the random styles) from picture OLD to\n"
         "               picture NEW, both of one size, into OUT (.png or .bmp, 24-bit);\n"
         "               with --reverse the run goes from 100 down to 0 and the style\n"
         "               plays backwards with the pictures' roles exchanged: OLD\n"
         "               retreats the way it would have come in, uncovering NEW, and\n"
         "               P 0 shows NEW\n";
}

int RunFrameTool(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<FrameRequest> r = Parse(args, error);
  // The substr(2) drops the two leading spaces of the usage text, so its first line follows
  // "usage: dorixtool " directly.
  if (!r) return Fail(error + "\nusage: dorixtool " + std::string(FrameToolUsage()).substr(2), 2);

  // Metafiles are drawn with Qt's painter.
  const std::unique_ptr<QGuiApplication> app = EnsureGuiApplication();

  Bitmap oldImage, newImage;
  // A decoding failure of either picture surfaces as an exception and ends with exit code 1.
  try {
    oldImage = Decode(r->oldFile);
    newImage = Decode(r->newFile);
  } catch (const std::exception& e) {
    return Fail(e.what(), 1);
  }
  if (oldImage.Width() != newImage.Width() || oldImage.Height() != newImage.Height())
    return Fail("OLD is " + std::to_string(oldImage.Width()) + "x" + std::to_string(oldImage.Height()) +
                    " but NEW is " + std::to_string(newImage.Width()) + "x" +
                    std::to_string(newImage.Height()),
                1);

  FrameRenderer renderer;
  // Seeded from --seed, so the random styles draw the same frame for the same seed.
  Random random(r->seed);
  // The same size as both pictures, which Render requires before it draws anything.
  Bitmap screen(newImage.Width(), newImage.Height());
  renderer.RenderRun(r->style, r->progress, r->step, r->reverse, oldImage, newImage, screen, random);

  if (!WriteToolOutput(screen, r->outFile)) return Fail("cannot write " + r->outFile, 1);
  return 0;
}

}  // namespace dorix
