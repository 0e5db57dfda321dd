# The package reader's own files and libzip: the run needs none of the rest of the subsystem libraries.
vel_add_fuzzer(cfd_package_fuzz ${CMAKE_CURRENT_SOURCE_DIR}/cfd_package_fuzz.cpp PkgConfig::LIBZIP)
foreach(f volume/cfd_package.cpp volume/cfd_caps.cpp volume/cfd_draw.cpp volume/legacy_vtk.cpp load/zip_archive.cpp)
  target_sources(cfd_package_fuzz PRIVATE ${PROJECT_SOURCE_DIR}/src/${f})
endforeach()
