vel_add_fuzzer(cbct_package_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/cbct_package_fuzz.cpp vel_load)
