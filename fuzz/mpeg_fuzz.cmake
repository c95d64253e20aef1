target_link_libraries(${name} PRIVATE dorix_mpeg_core)
