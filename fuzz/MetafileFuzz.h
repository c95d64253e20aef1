#pragma once

// Shared by the WMF and EMF targets: any bytes played onto an image. Text is part of
// what is played, and fonts need the application.

#include <QGuiApplication>

#include "media/Metafile.h"

// fontconfig keeps caches it never frees; they are the system's, not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig\n";
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(*argc, *argv);
  return 0;
}

template <typename Render>
int PlayMetafile(const uint8_t* data, size_t size, Render render) {
  try {
    // A box keeps huge declared frames cheap to draw, as the show's fitting does.
    render(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
           dorix::FitBox{512, 512});
  } catch (const dorix::PictureError&) {
  }
  return 0;
}
