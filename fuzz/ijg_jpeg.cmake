vel_add_fuzzer(ijg_jpeg_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/ijg_jpeg_fuzz.cpp vel_dicom)
