# Build helpers of the driver, usable whether it is built on its own or as
# part of a larger project (which may wrap them).

# Adds each listed subdirectory. A missing one is an error: a typo or a
# moved folder must not silently drop code or tests from the build.
function(labelprinter_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      message(FATAL_ERROR "No CMakeLists.txt in ${CMAKE_CURRENT_SOURCE_DIR}/${dir}")
    endif()
    add_subdirectory(${dir})
  endforeach()
endfunction()

# labelprinter_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable; every TEST becomes its own CTest test. Tests
# labelled "transport" are collected for the ThreadSanitizer run.
function(labelprinter_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  _labelprinter_light_test_code(${name})
  _labelprinter_reuse_gtest_pch(${name})
  set(labels ${T_LABELS})
  if(NOT labels)
    set(labels unit)
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under an emulator (Wine) every start costs a second: one CTest test
    # per executable instead of one per TEST.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT 300)
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    # Labels are set once the tests are known: a list passed through the
    # discovery's PROPERTIES loses its separators.
    set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
    file(WRITE ${label_file} "foreach(test IN LISTS ${name}_TESTS)\n"
                             "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\")\n"
                             "endforeach()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
  endif()
  if("transport" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY TRANSPORT_TEST_TARGETS ${name})
  endif()
endfunction()

# A test program's own sources build at -O1: they only drive the code under
# test, which keeps the build's optimisation. GoogleTest's macros and
# matchers compile in about 60 % of their -O2 time at -O1 (no faster at
# -O0), and the pixel-by-pixel checks still run at full speed. Under
# sanitizers (LABELPRINTER_SANITIZED_TESTS) they build at -O0 instead: still
# instrumented, but optimising the instrumented macros tripled their compile
# time. The precompiled header is built the same way, so that it still fits.
function(_labelprinter_light_test_code target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    if(LABELPRINTER_SANITIZED_TESTS)
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O0>)
    else()
      target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-O1>)
    endif()
  endif()
endfunction()

# GoogleTest and GoogleMock cost about a second of parsing in every test
# source; one precompiled header serves all test programs of the build.
# GCC only: it checks that the header fits each compile and falls back to
# the plain header where it does not, so sharing is safe there.
function(_labelprinter_reuse_gtest_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR CMAKE_VERSION VERSION_LESS 3.16)
    return()
  endif()
  if(NOT TARGET labelprinter_gtest_pch)
    set(source ${CMAKE_BINARY_DIR}/labelprinter_gtest_pch.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "// The precompiled GoogleTest header's own translation unit.\n")
    add_library(labelprinter_gtest_pch STATIC ${source})
    target_link_libraries(labelprinter_gtest_pch PRIVATE GTest::gtest GTest::gmock Threads::Threads)
    _labelprinter_light_test_code(labelprinter_gtest_pch)
    target_precompile_headers(labelprinter_gtest_pch PRIVATE <gtest/gtest.h> <gmock/gmock.h>)
  endif()
  target_precompile_headers(${target} REUSE_FROM labelprinter_gtest_pch)
endfunction()

# Marks any other target (a helper program a transport test runs) as needed
# by the transport tests.
function(labelprinter_needed_by_transport_tests)
  set_property(GLOBAL APPEND PROPERTY TRANSPORT_TEST_TARGETS ${ARGN})
endfunction()

# Every target defined in DIR and its subdirectories, into OUT.
function(labelprinter_collect_targets dir out)
  get_property(list DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    labelprinter_collect_targets(${sub} sub_targets)
    list(APPEND list ${sub_targets})
  endforeach()
  set(${out} ${list} PARENT_SCOPE)
endfunction()

# On Windows, every program defined in DIR and below runs with UTF-8 as its
# code page (an application manifest): its arguments, environment and narrow
# file names then hold any character, as on Linux. Call once, at the end of
# the top-level list file.
function(labelprinter_use_utf8_code_page dir)
  if(NOT WIN32)
    return()
  endif()
  set(manifest ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/utf8-code-page.manifest)
  set(rc ${CMAKE_BINARY_DIR}/utf8-code-page.rc)
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/windows/utf8-code-page.rc.in ${rc} @ONLY)
  labelprinter_collect_targets(${dir} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${rc})
    endif()
  endforeach()
endfunction()
