target_link_libraries(${name} PRIVATE dorix_idle_core)
