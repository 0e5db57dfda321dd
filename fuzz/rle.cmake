vel_add_fuzzer(rle_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/rle_fuzz.cpp vel_dicom)
