target_link_libraries(${name} PRIVATE dorix_builder dorix_bench_support)
target_compile_definitions(${name} PRIVATE DORIX_BUILD_DIR="${CMAKE_BINARY_DIR}")
