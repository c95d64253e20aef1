# Picture decoding. dorix_media_core is toolkit-free (JPEG through libjpeg, GIF through
# giflib, PNG through libpng, WebP through libwebp, HEIF and AVIF through libheif (HEVC
# through libde265 with worker threads of ours),
# colour profiles through Little CMS 2, fitting); dorix_media_pictures adds the Qt
# picture holder: BMP and icons through Qt's image reader, WMF and EMF through our own
# renderer on QPainter.
find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
find_package(PNG REQUIRED)
find_package(Threads REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp libwebpdemux)
pkg_check_modules(HEIF REQUIRED IMPORTED_TARGET libheif)
pkg_check_modules(DE265 REQUIRED IMPORTED_TARGET libde265)

add_library(dorix_media_core STATIC
  BitmapOrient.cpp
  BitmapShrink.cpp
  Bmp.cpp
  ColorProfile.cpp
  Exif.cpp
  FitInBox.cpp
  Gif.cpp
  Heif.cpp
  HeifCheck.cpp
  HeifPlanes.cpp
  HevcThreads.cpp
  Jpeg.cpp
  PictureFile.cpp
  Png.cpp
  Webp.cpp)
target_include_directories(dorix_media_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(dorix_media_core PUBLIC dorix_base dorix_media_kinds PRIVATE JPEG::JPEG GIF::GIF PNG::PNG Threads::Threads
  PkgConfig::LCMS2 PkgConfig::WEBP PkgConfig::HEIF PkgConfig::DE265)

add_library(dorix_media_pictures STATIC
  Dib.cpp
  GuiApplication.cpp
  Emf.cpp
  GdiPlayer.cpp
  ImageConvert.cpp
  MetafileText.cpp
  Picture.cpp
  RasterReader.cpp
  Wmf.cpp)
target_link_libraries(dorix_media_pictures PUBLIC dorix_media_core Qt6::Gui)
