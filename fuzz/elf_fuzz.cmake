target_link_libraries(${name} PRIVATE dorix_installer_core)
