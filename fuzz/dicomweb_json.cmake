vel_add_fuzzer(dicomweb_json_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dicomweb_json_fuzz.cpp vel_net)
