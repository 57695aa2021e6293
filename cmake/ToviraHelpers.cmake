# Adds each listed subdirectory that has a CMakeLists.txt of its own.
function(tovira_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# tovira_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable; every TEST becomes its own CTest test.
# Tests labelled "transport" are also run under ThreadSanitizer.
function(tovira_add_gtest name)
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
    set_property(GLOBAL APPEND PROPERTY TOVIRA_TRANSPORT_TESTS ${name})
  endif()
endfunction()

# Marks any other target (a helper program a transport test runs) as needed
# by the transport tests.
function(tovira_needed_by_transport_tests)
  set_property(GLOBAL APPEND PROPERTY TOVIRA_TRANSPORT_TESTS ${ARGN})
endfunction()

# `transport_tests` builds just what the ThreadSanitizer run needs.
function(tovira_define_transport_tests_target)
  get_property(targets GLOBAL PROPERTY TOVIRA_TRANSPORT_TESTS)
  add_custom_target(transport_tests)
  if(targets)
    add_dependencies(transport_tests ${targets})
  endif()
endfunction()
