target_link_libraries(${name} PRIVATE dorix_effects dorix_bench_support)
