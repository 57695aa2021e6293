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
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${labels}" TIMEOUT 300)
  endif()
  if("transport" IN_LIST labels)
    set_property(GLOBAL APPEND PROPERTY TRANSPORT_TEST_TARGETS ${name})
  endif()
endfunction()

# Marks any other target (a helper program a transport test runs) as needed
# by the transport tests.
function(labelprinter_needed_by_transport_tests)
  set_property(GLOBAL APPEND PROPERTY TRANSPORT_TEST_TARGETS ${ARGN})
endfunction()
