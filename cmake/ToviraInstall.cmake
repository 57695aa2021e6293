# Installing as a Linux desktop program, and the Debian package:
#   bin/tovira-qr, bin/labelprinter
#   lib/udev/rules.d/60-tovira-labelprinter.rules
#   share/applications/tovira-qr.desktop
#   share/icons/hicolor/{scalable,256x256}/apps/tovira-qr.{svg,png}
# The driver's development files are not part of this install; the driver
# installs them when built on its own (labelprinter/CMakeLists.txt).
include(GNUInstallDirs)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

if(TOVIRA_BUILD_GUI)
  install(TARGETS tovira-qr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging_dir}/desktop/tovira-qr.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_dir}/desktop/tovira-qr.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The 256 px icon is rendered from the SVG, so the two cannot drift apart.
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(icon_png ${PROJECT_BINARY_DIR}/tovira-qr.png)
  add_custom_command(
    OUTPUT ${icon_png}
    COMMAND ${RSVG_CONVERT} -w 256 -h 256 -o ${icon_png} ${packaging_dir}/desktop/tovira-qr.svg
    DEPENDS ${packaging_dir}/desktop/tovira-qr.svg
    COMMENT "Rendering the 256 px icon"
    VERBATIM)
  add_custom_target(tovira_icon ALL DEPENDS ${icon_png})
  install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
endif()

install(TARGETS labelprinter-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Under the prefix: the package puts it in /usr/lib/udev/rules.d, read by udev.
install(FILES ${packaging_dir}/udev/60-tovira-labelprinter.rules DESTINATION lib/udev/rules.d)

# cpack -G DEB: dependencies come from dpkg-shlibdeps over the installed
# programs, so they are exactly the Debian runtime libraries they link.
set(CPACK_PACKAGE_NAME tovira-qr)
set(CPACK_PACKAGE_VENDOR "Tovira")
set(CPACK_PACKAGE_CONTACT "Tovira QR developers <tovira-qr@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Emergency QR codes and labels for children")
set(CPACK_PACKAGE_DESCRIPTION
    "Records a child's emergency details and turns them into a QR code carrying a mailto: link; saves PNG images and prints labels on a USB or Bluetooth LE thermal label printer.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
