# The driver's helpers are the common ground; the application's names wrap
# them so both halves of the tree build their tests the same way.
include(${PROJECT_SOURCE_DIR}/labelprinter/cmake/LabelprinterHelpers.cmake)

# Adds each listed subdirectory; a missing one is an error.
function(tovira_add_subdirectories)
  labelprinter_add_subdirectories(${ARGN})
endfunction()

# tovira_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l1 l2])
# One GoogleTest executable; every TEST becomes its own CTest test.
# Tests labelled "transport" are also run under ThreadSanitizer.
function(tovira_add_gtest)
  labelprinter_add_gtest(${ARGN})
endfunction()

# Marks any other target (a helper program a transport test runs) as needed
# by the transport tests.
function(tovira_needed_by_transport_tests)
  labelprinter_needed_by_transport_tests(${ARGN})
endfunction()

# `transport_tests` builds just what the ThreadSanitizer run needs.
function(tovira_define_transport_tests_target)
  get_property(targets GLOBAL PROPERTY TRANSPORT_TEST_TARGETS)
  add_custom_target(transport_tests)
  if(targets)
    add_dependencies(transport_tests ${targets})
  endif()
endfunction()

# TOVIRA_WERROR: stricter warnings, as errors, on the project's own targets.
# Targets built from third-party sources (no source file in this tree
# outside a build folder) or marked with the TOVIRA_THIRD_PARTY property are
# left alone. Call once, at the end of the top-level CMakeLists.txt.
function(tovira_apply_strict_warnings)
  labelprinter_collect_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    get_target_property(third_party ${target} TOVIRA_THIRD_PARTY)
    if(imported OR third_party OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    _tovira_has_own_source(${target} own)
    if(own)
      target_compile_options(${target} PRIVATE -Werror -Wshadow -Wconversion)
    endif()
  endforeach()
endfunction()

function(_tovira_has_own_source target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(own FALSE)
  foreach(source IN LISTS sources)
    if(source MATCHES "^\\$<")  # generator expressions: not ours to judge
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR ${path} NORMALIZE in_tree)
    cmake_path(IS_PREFIX PROJECT_BINARY_DIR ${path} NORMALIZE in_build)
    if(in_tree AND NOT in_build)
      set(own TRUE)
      break()
    endif()
  endforeach()
  set(${out} ${own} PARENT_SCOPE)
endfunction()

# Tests that draw text with the installed fonts (label text in any script).
# On Linux the test group's packages install them; under Wine they need the
# wine_fonts fixture (tests/windows), which puts Noto fonts in the prefix.
function(tovira_tests_need_installed_fonts)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine_fonts)
  endif()
endfunction()

# tovira_debian_source(NAME VERSION_VAR TARBALL_VAR SHA256_VAR): the entry of
# a source package in scripts/debian-sources.lock, which must list it once.
function(tovira_debian_source name version_var tarball_var sha256_var)
  set(lock ${PROJECT_SOURCE_DIR}/scripts/debian-sources.lock)
  file(STRINGS ${lock} entries REGEX "^${name} ")
  list(LENGTH entries count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${lock} must list ${name} exactly once")
  endif()
  string(REPLACE " " ";" fields "${entries}")
  list(GET fields 2 version)
  list(GET fields 3 tarball)
  list(GET fields 4 sha256)
  set(${version_var} ${version} PARENT_SCOPE)
  set(${tarball_var} ${tarball} PARENT_SCOPE)
  set(${sha256_var} ${sha256} PARENT_SCOPE)
endfunction()
