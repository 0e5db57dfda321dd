vel_add_fuzzer(multipart_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/multipart_fuzz.cpp vel_net)
