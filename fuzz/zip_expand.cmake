vel_add_fuzzer(zip_expand_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/zip_expand_fuzz.cpp vel_load)
