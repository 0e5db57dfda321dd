add_executable(bench_pacs ${CMAKE_CURRENT_SOURCE_DIR}/bench_pacs.cpp)
target_link_libraries(bench_pacs PRIVATE vel_dicom)
vel_target_defaults(bench_pacs)
