target_link_libraries(${name} PRIVATE dorix_platform_core)
