add_executable(bench_parse ${CMAKE_CURRENT_SOURCE_DIR}/bench_parse.cpp)
target_link_libraries(bench_parse PRIVATE vel_dicom)
vel_target_defaults(bench_parse)
target_include_directories(bench_parse PRIVATE ${PROJECT_SOURCE_DIR}/tests)
