vel_add_fuzzer(ini_file_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/ini_file_fuzz.cpp vel_load)
