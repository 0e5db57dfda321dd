# Third-party libraries, each as one imported target. Each is touched by one bridge file of ours.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
pkg_check_modules(OPENJP2 REQUIRED IMPORTED_TARGET libopenjp2)
pkg_check_modules(CHARLS REQUIRED IMPORTED_TARGET charls)
find_package(DCMTK REQUIRED CONFIG) # only its 12-bit JPEG codec, DCMTK::dcmjpeg
find_package(mimalloc REQUIRED CONFIG) # target mimalloc: the images' pixel memory
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)
find_package(CURL REQUIRED) # link download

if(VELDOR_TESTS AND NOT VELDOR_FUZZ)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(VELDOR_BENCH)
  find_package(benchmark REQUIRED)
endif()
if(VELDOR_GUI AND NOT VELDOR_FUZZ)
  find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets OpenGL OpenGLWidgets PrintSupport)
endif()
