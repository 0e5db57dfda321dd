vel_add_fuzzer(gzip_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/gzip_fuzz.cpp vel_volume)
