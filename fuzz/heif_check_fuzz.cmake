target_link_libraries(${name} PRIVATE dorix_media_core)
