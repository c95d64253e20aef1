find_package(JPEG REQUIRED)
target_link_libraries(${name} PRIVATE dorix_effects JPEG::JPEG)
