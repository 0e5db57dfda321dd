vel_add_fuzzer(j2k_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/j2k_fuzz.cpp vel_dicom)
