vel_add_fuzzer(order_answers_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/order_answers_fuzz.cpp vel_net)
