target_link_libraries(${name} PRIVATE dorix_activation_core)
