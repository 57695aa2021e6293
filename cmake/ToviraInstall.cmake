# Installing as a Linux desktop program, and the Debian package:
#   bin/tovira-qr, bin/labelprinter
#   lib/udev/rules.d/60-tovira-labelprinter.rules
#   share/applications/tovira-qr.desktop
#   share/icons/hicolor/{scalable,16x16,...,256x256}/apps/tovira-qr.{svg,png}
#   share/man, share/metainfo, share/doc/tovira-qr (ToviraDebianDocs.cmake)
# The driver's development files are not part of this install; the driver
# installs them when built on its own (labelprinter/CMakeLists.txt).
include(GNUInstallDirs)

set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)

# Who answers for the package: its Maintainer field, the changelog's
# signature and the copyright file's contact. A packager sets their own with
# -DTOVIRA_MAINTAINER="Name <address>".
set(TOVIRA_MAINTAINER "Tovira QR developers <maintainers@tovira-qr.org>"
    CACHE STRING "Package maintainer, \"Name <e-mail address>\"")
# No home page is named anywhere: not in the Debian package, its copyright
# file or the AppStream metadata; the Windows release carries its sources in
# a zip of its own (scripts/package-windows.sh).

if(TOVIRA_BUILD_GUI)
  install(TARGETS tovira-qr RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${packaging_dir}/desktop/tovira-qr.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${packaging_dir}/desktop/tovira-qr.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

  # The PNG icons are rendered from the SVG, so they cannot drift apart: 48 px
  # for desktops that want the theme's fallback size, the others for docks,
  # menus and software centres that do not scale the SVG themselves.
  find_program(RSVG_CONVERT rsvg-convert REQUIRED)
  set(icon_pngs "")
  foreach(size 16 32 48 64 128 256)
    set(icon_png ${PROJECT_BINARY_DIR}/icons/${size}x${size}/tovira-qr.png)
    add_custom_command(
      OUTPUT ${icon_png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/icons/${size}x${size}
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${icon_png} ${packaging_dir}/desktop/tovira-qr.svg
      DEPENDS ${packaging_dir}/desktop/tovira-qr.svg
      COMMENT "Rendering the ${size} px icon"
      VERBATIM)
    list(APPEND icon_pngs ${icon_png})
    install(FILES ${icon_png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
  add_custom_target(tovira_icon ALL DEPENDS ${icon_pngs})
endif()

install(TARGETS labelprinter-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# Under the prefix: the package puts it in /usr/lib/udev/rules.d, read by udev.
install(FILES ${packaging_dir}/udev/60-tovira-labelprinter.rules DESTINATION lib/udev/rules.d)
if(NOT WIN32)
  include(ToviraDebianDocs)
else()
  # Linker maps: which static archives each program took code from. The
  # Windows packages list exactly those libraries in their notices
  # (scripts/windows-notices.sh).
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/link-maps)
  foreach(program tovira-qr labelprinter-cli)
    if(TARGET ${program})
      get_target_property(name ${program} OUTPUT_NAME)
      if(NOT name)
        set(name ${program})
      endif()
      target_link_options(${program} PRIVATE "-Wl,-Map=${PROJECT_BINARY_DIR}/link-maps/${name}.exe.map")
    endif()
  endforeach()
endif()

# cpack -G DEB: dependencies come from dpkg-shlibdeps over the installed
# programs, so they are exactly the Debian runtime libraries they link.
set(CPACK_PACKAGE_NAME tovira-qr)
set(CPACK_PACKAGE_VENDOR "Tovira")
set(CPACK_PACKAGE_CONTACT "${TOVIRA_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Emergency QR codes and labels for children")
# One line each, within 80 columns once the control file indents them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "Records a child's emergency details and turns them into a QR code"
  "carrying a mailto: link, so whoever finds the child can write to the"
  "family from a phone. Saves the code as PNG images (on its own, as a"
  "sticker and as a label) and prints labels on a small thermal label"
  "printer over USB or Bluetooth LE. Also ships labelprinter, a"
  "command-line tool that prints any PNG image on that printer.")
# The label's text falls back to these fonts for scripts and emoji that the
# embedded font lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-core, fonts-noto-cjk, fonts-noto-color-emoji")
# Printing over Bluetooth LE goes through BlueZ; USB printing does without.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "bluez")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
