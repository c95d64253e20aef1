#include <unistd.h>
#include <QGuiApplication>
#include <cstdio>
#include <string>

#include "media/Picture.h"

// The picture holder's generic loader on any bytes: the first byte chooses whether
// the rest is read as a .bmp or an .ico file, as the extension would.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  new QGuiApplication(*argc, *argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const std::string base = "/tmp/dorix-fuzz-holder-" + std::to_string(getpid());
  const std::string file = base + ((data[0] & 1) ? ".ico" : ".bmp");
  FILE* f = std::fopen(file.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data + 1, 1, size - 1, f);
  std::fclose(f);
  dorix::PictureHolder holder;
  try {
    dorix::LoadPictureByExtension(holder, file);
  } catch (const dorix::PictureError&) {
  }
  std::remove(file.c_str());
  return 0;
}
