add_executable(bench_load ${CMAKE_CURRENT_SOURCE_DIR}/bench_load.cpp)
target_link_libraries(bench_load PRIVATE vel_load)
vel_target_defaults(bench_load)
