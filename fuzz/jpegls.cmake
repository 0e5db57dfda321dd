vel_add_fuzzer(jpegls_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/jpegls_fuzz.cpp vel_dicom)
