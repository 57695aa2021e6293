# Installs the driver as a package: headers, the five static libraries with a
# CMake package (find_package(labelprinter) gives labelprinter::labelprinter,
# ::image, ::file, ::serial and ::ble), a pkg-config file, and the tools.
include(CMakePackageConfigHelpers)

set(labelprinter_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/labelprinter)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/labelprinter DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS labelprinter_file labelprinter_image labelprinter labelprinter_serial labelprinter_ble
  EXPORT labelprinterTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT labelprinterTargets NAMESPACE labelprinter:: DESTINATION ${labelprinter_cmake_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/labelprinterConfig.cmake.in
  ${PROJECT_BINARY_DIR}/labelprinterConfig.cmake
  INSTALL_DESTINATION ${labelprinter_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/labelprinterConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/labelprinterConfig.cmake ${PROJECT_BINARY_DIR}/labelprinterConfigVersion.cmake
  DESTINATION ${labelprinter_cmake_dir})

# The .pc file finds its prefix from its own place, so `cmake --install
# --prefix` anywhere gives a working file.
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
cmake_path(RELATIVE_PATH CMAKE_INSTALL_PREFIX BASE_DIRECTORY ${CMAKE_INSTALL_PREFIX}/${pc_dir}
           OUTPUT_VARIABLE pc_prefix_from_pcfiledir)
configure_file(${CMAKE_CURRENT_LIST_DIR}/labelprinter.pc.in ${PROJECT_BINARY_DIR}/labelprinter.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/labelprinter.pc DESTINATION ${pc_dir})

if(LABELPRINTER_BUILD_TOOLS)
  install(TARGETS labelprinter-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS labelprinter-sim RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/labelprinter)
endif()

# Whoever reuses the installed driver finds the terms beside it. The driver
# lives in the Tovira QR tree and shares its licence.
install(FILES ${PROJECT_SOURCE_DIR}/../LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/labelprinter)
