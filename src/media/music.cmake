# Music: the MP3 player binding, the playlist rules, and the process's background music.

# Toolkit-free: tests link these alone.
add_library(dorix_mpeg_player STATIC MPEGPlay.cpp)
target_include_directories(dorix_mpeg_player PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(dorix_mpeg_player PUBLIC dorix_audio_core dorix_platform_core)

add_library(dorix_music_core STATIC MusicPlaylist.cpp)
target_include_directories(dorix_music_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_link_libraries(dorix_music_core PUBLIC dorix_base dorix_media_kinds)

# The process-wide music, its timers and notices in the Qt event loop.
add_library(dorix_music STATIC MusicPlayback.cpp)
target_link_libraries(dorix_music PUBLIC dorix_music_core dorix_mpeg_player dorix_audio_qt)
add_dependencies(dorix_music mpegdll)
