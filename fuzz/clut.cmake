vel_add_fuzzer(clut_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/clut_fuzz.cpp vel_volume)
