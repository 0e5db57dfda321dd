vel_add_fuzzer(fuzz_parse_dicom ${CMAKE_CURRENT_SOURCE_DIR}/parse_dicom.cpp vel_dicom)
