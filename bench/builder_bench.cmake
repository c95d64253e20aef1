target_link_libraries(${name} PRIVATE dorix_builder_core dorix_media_pictures Qt6::Gui)
