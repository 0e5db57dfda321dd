vel_add_fuzzer(charset_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/charset_fuzz.cpp vel_dicom)
