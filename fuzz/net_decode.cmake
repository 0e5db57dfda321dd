vel_add_fuzzer(fuzz_net_decode ${CMAKE_CURRENT_SOURCE_DIR}/net_decode.cpp vel_net)
