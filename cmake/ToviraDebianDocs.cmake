# What a Linux install carries besides the programs: manual pages, the
# AppStream metadata, and the copyright file and changelog that Debian
# packages keep in share/doc/tovira-qr.
#
#   share/man/man1/{tovira-qr,labelprinter}.1.gz   (from packaging/man/*.scd)
#   share/metainfo/org.tovira_qr.tovira_qr.metainfo.xml
#   share/doc/tovira-qr/copyright                   (DEP-5)
#   share/doc/tovira-qr/changelog.gz
#
# The copyright file is assembled from the licence files themselves (LICENSE,
# Dear ImGui's LICENSE.txt from its unpacked source, the font's licence), so
# no licence text is copied by hand.
include_guard(GLOBAL)

set(debian_dir ${PROJECT_SOURCE_DIR}/packaging/debian)
set(docs_out ${PROJECT_BINARY_DIR}/packaging)
set(doc_dest ${CMAKE_INSTALL_DATADIR}/doc/tovira-qr)
find_program(SCDOC scdoc REQUIRED)
find_program(GZIP gzip REQUIRED)

# The date of the newest changelog entry stamps the manual pages, so building
# twice gives the same pages.
file(STRINGS ${debian_dir}/changelog.in signatures REGEX "^ -- ")
list(GET signatures 0 newest)
string(REGEX REPLACE "^ -- .*  " "" newest_date "${newest}")
execute_process(COMMAND date -d "${newest_date}" +%s OUTPUT_VARIABLE docs_epoch
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

# Every rule below makes the folder it writes into: Ninja creates an output's
# folder by itself, Make does not.

# _tovira_gzip(OUT IN): gzip -9n, as Debian wants for pages and changelogs
# (no name or time in the header, so the bytes depend on the content only).
function(_tovira_gzip out in)
  get_filename_component(out_dir ${out} DIRECTORY)
  add_custom_command(OUTPUT ${out}
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${out_dir}
                     COMMAND sh -c "\"$0\" -9nc \"$1\" > \"$2\"" ${GZIP} ${in} ${out}
                     DEPENDS ${in} VERBATIM)
endfunction()

set(manual_pages labelprinter)
if(TOVIRA_BUILD_GUI)
  list(APPEND manual_pages tovira-qr)
endif()
set(docs_outputs)
foreach(page IN LISTS manual_pages)
  set(scd ${PROJECT_SOURCE_DIR}/packaging/man/${page}.1.scd)
  set(roff ${docs_out}/man/${page}.1)
  add_custom_command(
    OUTPUT ${roff}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${docs_out}/man
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${docs_epoch} sh -c "\"$0\" < \"$1\" > \"$2\"" ${SCDOC}
            ${scd} ${roff}
    DEPENDS ${scd}
    COMMENT "Manual page ${page}(1)"
    VERBATIM)
  _tovira_gzip(${roff}.gz ${roff})
  list(APPEND docs_outputs ${roff}.gz)
  install(FILES ${roff}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

configure_file(${debian_dir}/changelog.in ${docs_out}/changelog @ONLY)
_tovira_gzip(${docs_out}/changelog.gz ${docs_out}/changelog)
list(APPEND docs_outputs ${docs_out}/changelog.gz)
install(FILES ${docs_out}/changelog.gz DESTINATION ${doc_dest})
add_custom_target(tovira_docs ALL DEPENDS ${docs_outputs})

# A licence file as the text of a DEP-5 License field: every line indented by
# one space, empty lines as " .".
function(_tovira_dep5_text out_var path)
  file(READ ${path} text)
  string(REGEX REPLACE "[ \t\r]+\n" "\n" text "${text}")
  string(STRIP "${text}" text)
  string(REGEX REPLACE "\n\n+" "\n\n" text "${text}")
  string(REPLACE "\n\n" "\n.\n" text "${text}")
  string(REPLACE "\n" "\n " text " ${text}")
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

_tovira_dep5_text(PROJECT_LICENSE_TEXT ${PROJECT_SOURCE_DIR}/LICENSE)
_tovira_dep5_text(FONT_LICENSE_TEXT ${PROJECT_SOURCE_DIR}/assets/fonts/UBUNTU-FONT-LICENCE.txt)
if(TARGET tovira_imgui)
  # The unpacked source the window is built from, whichever way it came.
  get_target_property(imgui_sources tovira_imgui SOURCES)
  list(GET imgui_sources 0 imgui_first)
  get_filename_component(imgui_dir ${imgui_first} DIRECTORY)
  _tovira_dep5_text(IMGUI_LICENSE_TEXT ${imgui_dir}/LICENSE.txt)
  file(STRINGS ${imgui_dir}/LICENSE.txt imgui_copyright REGEX "^Copyright ")
  string(REGEX REPLACE "^Copyright (\\([cC]\\) )?" "" IMGUI_COPYRIGHT "${imgui_copyright}")
  tovira_debian_source(imgui IMGUI_VERSION IMGUI_TARBALL imgui_sha256)
  configure_file(${debian_dir}/copyright.in ${docs_out}/copyright @ONLY)
else()
  # Without the window nothing of Dear ImGui is shipped.
  file(READ ${debian_dir}/copyright.in copyright_template)
  string(REGEX REPLACE "\nFiles: imgui/\\*.*@IMGUI_LICENSE_TEXT@\n" "\n" copyright_template "${copyright_template}")
  string(CONFIGURE "${copyright_template}" copyright_text @ONLY)
  file(WRITE ${docs_out}/copyright "${copyright_text}")
endif()
install(FILES ${docs_out}/copyright DESTINATION ${doc_dest})

if(TOVIRA_BUILD_GUI)
  set(metainfo org.tovira_qr.tovira_qr.metainfo.xml)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/desktop/${metainfo}.in ${docs_out}/${metainfo} @ONLY)
  install(FILES ${docs_out}/${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
endif()
