#include <QGuiApplication>

#include "media/Metafile.h"

// Any bytes as a WMF played onto an image; text is part of what is played, and fonts
// need the application.

// fontconfig keeps caches it never frees; they are the system's, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    // A box keeps huge declared frames cheap to draw, as the show's fitting does.
    dorix::RenderWmf(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                     {512, 512});
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
