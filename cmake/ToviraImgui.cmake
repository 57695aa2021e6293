# Dear ImGui compiled into the program from Debian's source package, built
# with 32-bit ImWchar so that characters above U+FFFF (emoji, rare CJK name
# characters) survive typing and pasting, and with FreeType as its glyph
# loader so that colour emoji fonts draw.
#
#   tovira_add_imgui(GLFW <target> OPENGL <target> FREETYPE <target>)
#
# defines `tovira::imgui`: the core, imgui_stdlib (std::string inputs), the
# FreeType loader and the GLFW and OpenGL 3 backends. The caller provides
# GLFW, OpenGL and FreeType as targets (from pkg-config, find_package or a
# source build), so the same function serves native and cross builds.
#
# The source is, in this order:
#   - TOVIRA_IMGUI_SOURCE_DIR: an unpacked ImGui tree (for packagers);
#   - the orig tarball named in scripts/debian-sources.lock, from
#     TOVIRA_IMGUI_TARBALL or else from scripts/debian-source.sh (which fetches
#     it once into its cache), checked against the lock file's SHA-256 and
#     unpacked into the build tree. A stamp keeps reconfigures and rebuilds
#     from unpacking or fetching again.
include_guard(GLOBAL)

set(TOVIRA_IMGUI_SOURCE_DIR "" CACHE PATH "Unpacked Dear ImGui 1.92 source tree to build instead of the Debian orig tarball")
set(TOVIRA_IMGUI_TARBALL "" CACHE FILEPATH "Dear ImGui orig tarball to unpack (default: fetched by scripts/debian-source.sh)")

function(_tovira_imgui_unpacked_source out_var)
  set(lock ${PROJECT_SOURCE_DIR}/scripts/debian-sources.lock)
  tovira_debian_source(imgui version tarball_name sha256)

  set(dest ${CMAKE_BINARY_DIR}/_deps/imgui)
  set(stamp ${dest}/unpacked-from.sha256)
  if(EXISTS ${stamp})
    file(READ ${stamp} unpacked_sha)
    string(STRIP "${unpacked_sha}" unpacked_sha)
  endif()
  if(NOT unpacked_sha STREQUAL sha256)
    set(tarball "${TOVIRA_IMGUI_TARBALL}")
    if(NOT tarball)
      execute_process(
        COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/debian-source.sh imgui
        OUTPUT_VARIABLE tarball OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE fetched)
      if(NOT fetched EQUAL 0)
        message(FATAL_ERROR "Could not fetch ${tarball_name} (run `bash scripts/deps.sh build` as root once, "
                            "or set TOVIRA_IMGUI_SOURCE_DIR)")
      endif()
    endif()
    file(SHA256 ${tarball} actual)
    if(NOT actual STREQUAL sha256)
      message(FATAL_ERROR "${tarball} has SHA-256 ${actual}; ${lock} expects ${sha256}")
    endif()
    file(REMOVE_RECURSE ${dest})
    file(ARCHIVE_EXTRACT INPUT ${tarball} DESTINATION ${dest})
    file(WRITE ${stamp} "${sha256}\n")
    message(STATUS "Dear ImGui ${version}: unpacked ${tarball_name}")
  endif()
  file(GLOB top LIST_DIRECTORIES true ${dest}/imgui-*)
  set(${out_var} ${top} PARENT_SCOPE)
endfunction()

function(tovira_add_imgui)
  cmake_parse_arguments(A "" "GLFW;OPENGL;FREETYPE" "" ${ARGN})
  if(NOT A_GLFW OR NOT A_OPENGL OR NOT A_FREETYPE)
    message(FATAL_ERROR "tovira_add_imgui(GLFW <target> OPENGL <target> FREETYPE <target>)")
  endif()
  if(TARGET tovira::imgui)
    return()
  endif()

  if(TOVIRA_IMGUI_SOURCE_DIR)
    set(src ${TOVIRA_IMGUI_SOURCE_DIR})
  else()
    _tovira_imgui_unpacked_source(src)
  endif()
  if(NOT EXISTS ${src}/imgui.h OR NOT EXISTS ${src}/backends/imgui_impl_glfw.cpp
     OR NOT EXISTS ${src}/misc/freetype/imgui_freetype.cpp)
    message(FATAL_ERROR "No Dear ImGui source tree at '${src}'")
  endif()

  add_library(tovira_imgui STATIC
    ${src}/imgui.cpp
    ${src}/imgui_draw.cpp
    ${src}/imgui_tables.cpp
    ${src}/imgui_widgets.cpp
    ${src}/misc/cpp/imgui_stdlib.cpp
    ${src}/misc/freetype/imgui_freetype.cpp
    ${src}/backends/imgui_impl_glfw.cpp
    ${src}/backends/imgui_impl_opengl3.cpp)
  add_library(tovira::imgui ALIAS tovira_imgui)
  # Every user must see the same ImWchar width and glyph loader as the library.
  target_compile_definitions(tovira_imgui PUBLIC IMGUI_USE_WCHAR32 IMGUI_ENABLE_FREETYPE)
  # `<imgui.h>`, `<imgui_stdlib.h>`, `<imgui_freetype.h>` and
  # `<backends/imgui_impl_glfw.h>`; system headers, so the project's warning
  # flags stay on its own code.
  target_include_directories(tovira_imgui SYSTEM PUBLIC ${src} ${src}/misc/cpp ${src}/misc/freetype)
  # Third-party code: built as released, without the project's warnings.
  target_compile_options(tovira_imgui PRIVATE $<$<CXX_COMPILER_ID:GNU,Clang>:-w>)
  target_link_libraries(tovira_imgui PUBLIC ${A_GLFW} ${A_OPENGL} ${A_FREETYPE} ${CMAKE_DL_LIBS})
  if(WIN32)
    # The core's default clipboard and IME hooks on Windows.
    target_link_libraries(tovira_imgui PUBLIC imm32)
  endif()
endfunction()
