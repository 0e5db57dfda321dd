vel_add_fuzzer(find_answers_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/find_answers_fuzz.cpp vel_net)
