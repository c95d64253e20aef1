target_link_libraries(${name} PRIVATE dorix_builder_core dorix_installer_core)
target_compile_definitions(${name} PRIVATE DORIX_BUILD_DIR="${CMAKE_BINARY_DIR}" DORIX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_dependencies(${name} dorixbuild dorixsetup dorixsaver)
