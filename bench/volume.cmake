add_executable(bench_volume ${CMAKE_CURRENT_SOURCE_DIR}/bench_volume.cpp)
target_link_libraries(bench_volume PRIVATE vel_volume)
vel_target_defaults(bench_volume)
