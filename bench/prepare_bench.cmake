target_link_libraries(${name} PRIVATE dorix_effects_pictures)
