find_package(GIF REQUIRED)
target_link_libraries(${name} PRIVATE dorix_media_core dorix_bench_support GIF::GIF)
