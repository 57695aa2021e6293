# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (GCC 12, POSIX
# threads, which std::jthread and std::mutex need). The C and C++ runtimes
# and winpthread are linked statically, so the programs need no extra DLLs.
#
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake ...
#
# TOVIRA_WINDOWS_PREFIX lists the folders holding the dependencies built for
# Windows (scripts/build-windows.sh sets it); CMake and pkg-config look there
# and in the cross compiler's own sysroot only, never in the build machine's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOVIRA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOVIRA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOVIRA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TOVIRA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${TOVIRA_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${TOVIRA_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")

set(TOVIRA_WINDOWS_PREFIX "" CACHE STRING "Prefixes of the dependencies built for Windows (a list)")
set(CMAKE_FIND_ROOT_PATH /usr/${TOVIRA_MINGW_TRIPLET} ${TOVIRA_WINDOWS_PREFIX})
set(CMAKE_PREFIX_PATH ${TOVIRA_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads only the prefix's .pc files (written for static linking).
if(TOVIRA_WINDOWS_PREFIX)
  set(pc_dirs ${TOVIRA_WINDOWS_PREFIX})
  list(TRANSFORM pc_dirs APPEND /lib/pkgconfig)
  string(REPLACE ";" ":" pc_dirs "${pc_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${pc_dirs}")
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Release at -O2, not CMake's -O3: the programs wait on people and printers,
# and -O3 costs a sixth more compile time (and false -Wrestrict warnings).
set(CMAKE_C_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
set(CMAKE_CXX_FLAGS_RELEASE_INIT "-O2 -DNDEBUG")
