vel_add_fuzzer(nifti_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/nifti_fuzz.cpp vel_volume)
