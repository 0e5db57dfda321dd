# Build settings shared by every target of the project.

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

set(VELDOR_SANITIZER_FLAGS "")
if(VELDOR_SANITIZE)
  set(VELDOR_SANITIZER_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
endif()
if(VELDOR_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "The fuzz targets need clang: configure with CC=clang CXX=clang++")
  endif()
  set(VELDOR_SANITIZER_FLAGS -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
endif()

set(VELDOR_TESTDATA_DIR ${CMAKE_BINARY_DIR}/testdata CACHE PATH "Real DICOM test data, fetched by scripts/fetch-test-data.sh")

# Warnings, include root and sanitizers for one of our own targets.
function(vel_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra ${VELDOR_SANITIZER_FLAGS})
  target_link_options(${target} PRIVATE ${VELDOR_SANITIZER_FLAGS})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "STATIC_LIBRARY")
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_options(${target} INTERFACE ${VELDOR_SANITIZER_FLAGS})
  else()
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  endif()
endfunction()

# vel_add_library(name SOURCES ... [LIBS ...]): a static library of one subsystem.
function(vel_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  vel_target_defaults(${name})
endfunction()

# vel_add_gtest(name SOURCES ... [LIBS ...] [ENV ...] [SERIAL]): a GoogleTest executable registered with CTest.
# SERIAL: tests that grab the shared X screen run alone, so no other test's window covers theirs.
# Tests find real DICOM data under $VELDOR_TESTDATA and tools under $VELDOR_BIN.
function(vel_add_gtest name)
  cmake_parse_arguments(ARG "SERIAL" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  vel_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 600)
  endif()
  # The environment goes through env(1) as the test launcher: a list in the ENVIRONMENT property does
  # not survive test discovery (only its first entry would reach the test).
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;VELDOR_TESTDATA=${VELDOR_TESTDATA_DIR};VELDOR_BIN=${CMAKE_BINARY_DIR}/bin;VELDOR_SOURCE=${PROJECT_SOURCE_DIR};${ARG_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${ARG_TIMEOUT} RUN_SERIAL ${ARG_SERIAL})
endfunction()

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)

# vel_add_subsystem(name DIRS dir... [EXCLUDE file...] [LIBS ...]): the static library of one subsystem,
# made of every .cpp in the given folders, so adding a file needs no edit here. Headers include
# from src/ ("dicom/dicom_image.h").
function(vel_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "DIRS;EXCLUDE;LIBS" ${ARGN})
  set(sources "")
  foreach(dir ${ARG_DIRS})
    file(GLOB found CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp)
    # "./main.cpp" would escape EXCLUDE: compare normalised paths.
    foreach(f ${found})
      cmake_path(NORMAL_PATH f OUTPUT_VARIABLE normal)
      list(APPEND sources ${normal})
    endforeach()
  endforeach()
  foreach(ex ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  if(sources)
    vel_add_library(${name} SOURCES ${sources} LIBS ${ARG_LIBS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_LIBS})
  endif()
endfunction()
