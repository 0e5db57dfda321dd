vel_add_fuzzer(dicom_frames_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/dicom_frames_fuzz.cpp vel_dicom)
