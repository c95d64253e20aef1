target_link_libraries(${name} PRIVATE dorix_mpeg_core dorix_audio_core)
