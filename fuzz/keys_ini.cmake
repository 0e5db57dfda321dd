# The bindings' reader is the viewer's own file; it needs only the settings-file code of vel_load.
vel_add_fuzzer(keys_ini_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/keys_ini_fuzz.cpp vel_load)
target_sources(keys_ini_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src/app/key_bindings.cpp)
