vel_add_fuzzer(jpeg_lossless_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/jpeg_lossless_fuzz.cpp vel_dicom)
