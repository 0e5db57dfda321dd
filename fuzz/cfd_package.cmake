vel_add_fuzzer(cfd_package_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/cfd_package_fuzz.cpp vel_volume)
