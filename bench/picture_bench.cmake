find_package(JPEG REQUIRED)
find_package(GIF REQUIRED)
target_link_libraries(${name} PRIVATE dorix_media_core JPEG::JPEG GIF::GIF)
