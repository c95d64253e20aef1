target_link_libraries(${name} PRIVATE dorix_export)
target_compile_definitions(${name} PRIVATE DORIX_DEMO_PROJECT="${CMAKE_BINARY_DIR}/demo/Demo.dor")
