target_link_libraries(${name} PRIVATE dorix_runtime_core)
