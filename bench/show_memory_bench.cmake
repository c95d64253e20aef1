target_link_libraries(${name} PRIVATE dorix_show dorix_bench_support)
