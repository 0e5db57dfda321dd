vel_add_fuzzer(link_answers_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/link_answers_fuzz.cpp vel_net)
