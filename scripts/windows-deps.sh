#!/usr/bin/env bash
# Builds the libraries the Windows programs link, each from its Debian source
# with its own build system, and prints one install prefix per line.
#
#   scripts/windows-deps.sh WORK_DIR
#
# Every library is installed into its own folder of the cache
# ($TOVIRA_WINDOWS_DEPS_CACHE, default ~/.cache/tovira-qr/windows-deps),
# named after the library and a key: the SHA-256 of its source (the orig
# tarball's, or the Debian package version for sources installed by apt), of
# its recipe below and of the toolchain file. A fresh clone on the same
# machine finds them there and builds nothing; changing a recipe rebuilds only
# that library. WORK_DIR holds the unpacked sources while building.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
work=${1:?usage: windows-deps.sh WORK_DIR}
cache=${TOVIRA_WINDOWS_DEPS_CACHE:-${HOME:-/root}/.cache/tovira-qr/windows-deps}
toolchain="$root/cmake/toolchain-mingw-w64.cmake"
host=x86_64-w64-mingw32
jobs=${TOVIRA_JOBS:-2}
mkdir -p "$work" "$cache"

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

# cmake_dep SOURCE_DIR PREFIX [CMAKE ARGS...]: configure, build, install.
cmake_dep() {
  local src=$1 prefix=$2
  shift 2
  cmake -S "$src" -B "$src/_build" -G "Unix Makefiles" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF "${launcher[@]}" "$@" >"$src/_configure.log"
  cmake --build "$src/_build" -j"$jobs" >"$src/_build.log"
  cmake --install "$src/_build" >"$src/_install.log"
}

# Static prefixes: a program links everything a library needs, so the
# private requirements of every .pc file become public ones.
make_pc_static() {
  local dir="$1/lib/pkgconfig" pc private
  [[ -d "$dir" ]] || return 0
  for pc in "$dir"/*.pc; do
    private=$(sed -n 's/^Libs.private:[[:space:]]*//p' "$pc")
    if [[ -n "$private" ]]; then
      sed -i -e '/^Libs.private:/d' -e "s|^Libs:\\(.*\\)|Libs:\\1 $private|" "$pc"
    fi
    sed -i 's/^Requires.private:/Requires:/' "$pc"
  done
}

unpack() {  # unpack NAME -> prints the unpacked source folder
  local tarball dir
  tarball=$(bash "$here/debian-source.sh" "$1")
  dir="$work/$1"
  rm -rf "$dir" && mkdir -p "$dir"
  tar -xf "$tarball" -C "$dir" --strip-components=1
  echo "$dir"
}

# --- recipes: recipe_NAME PREFIX ---------------------------------------------

# Debian's libz-mingw-w64-dev provides the library; only a .pc file is needed.
# It points at a folder holding the static libz.a alone: beside it in the
# sysroot lies the import library libz.dll.a, which CMake would pick, and the
# programs would then need zlib1.dll.
recipe_zlib() {
  mkdir -p "$1/lib/pkgconfig"
  ln -s "/usr/$host/lib/libz.a" "$1/lib/libz.a"
  cat >"$1/lib/pkgconfig/zlib.pc" <<EOF
prefix=$1
Name: zlib
Description: zlib from the cross compiler's sysroot
Version: 1.2.13
Libs: -L\${prefix}/lib -lz
Cflags:
EOF
}

recipe_libspng() {
  local src
  src=$(unpack libspng)
  # Its CMake file needs the shared target to exist; programs link the static one.
  cmake_dep "$src" "$1" -DSPNG_SHARED=ON -DSPNG_STATIC=ON -DBUILD_EXAMPLES=OFF -DENABLE_OPT=ON
  # Named as Debian names it; SPNG_STATIC drops the DLL import attributes.
  mkdir -p "$1/lib/pkgconfig"
  rm -f "$1/lib/pkgconfig/libspng.pc"
  cat >"$1/lib/pkgconfig/spng.pc" <<EOF
prefix=$1
Name: spng
Description: PNG decoding and encoding (static)
Version: 0.7.3
Requires: zlib
Libs: -L\${prefix}/lib -lspng_static
Cflags: -I\${prefix}/include -DSPNG_STATIC
EOF
}

# With libpng, built into the same folder first: colour emoji fonts keep
# their glyphs as PNG images, which FreeType decodes only with it. The same
# static zlib as libspng: FreeType's own copy of zlib would define the same
# symbols a second time in the programs. libpng's licence: LICENSE.
recipe_freetype() {
  local src png zlib=(-DZLIB_LIBRARY="/usr/$host/lib/libz.a" -DZLIB_INCLUDE_DIR="/usr/$host/include")
  png=$(unpack libpng1.6)
  cmake_dep "$png" "$1" "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
  src=$(unpack freetype)
  cmake_dep "$src" "$1" -DFT_REQUIRE_ZLIB=ON "${zlib[@]}" -DFT_REQUIRE_PNG=ON \
    -DPNG_LIBRARY="$1/lib/libpng16.a" -DPNG_PNG_INCLUDE_DIR="$1/include" \
    -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

recipe_qrencode() {
  local src
  src=$(unpack qrencode)
  cmake_dep "$src" "$1" -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON
}

recipe_glfw3() {
  local src
  src=$(unpack glfw3)
  cmake_dep "$src" "$1" -DGLFW_BUILD_EXAMPLES=OFF -DGLFW_BUILD_TESTS=OFF -DGLFW_BUILD_DOCS=OFF
}

recipe_fmtlib() {
  local src
  src=$(unpack fmtlib)
  cmake_dep "$src" "$1" -DFMT_DOC=OFF -DFMT_TEST=OFF -DFMT_INSTALL=ON
}

# Its own autotools build; the Windows backend needs SetupAPI.
recipe_libserialport() {
  local src
  src=$(unpack libserialport)
  # -O2 without autoconf's default -g, as the CMake builds.
  (cd "$src" && ./configure --host=$host CC="$host-gcc-posix" CFLAGS=-O2 --prefix="$1" --enable-static --disable-shared \
    >_configure.log && make -j"$jobs" >_build.log && make install >_install.log)
}

# The tests' second QR encoder: one source file, built by a small wrapper.
recipe_qr_code_generator() {
  local src wrapper="$work/qrcodegen-wrapper"
  src=$(unpack qr-code-generator)
  rm -rf "$wrapper" && cp -r "$root/cmake/windows/qrcodegen" "$wrapper"
  cmake_dep "$wrapper" "$1" -DSOURCE_DIR="$src"
}

# Text shaping for the label. Its own CMake build compiles the single-file
# amalgamation; no FreeType, GLib or ICU hooks: the label code reads fonts
# with FreeType itself and hands HarfBuzz the font bytes.
# Licence: COPYING (MIT).
recipe_harfbuzz() {
  local src
  src=$(unpack harfbuzz)
  cmake_dep "$src" "$1" -DHB_BUILD_SUBSET=OFF -DHB_BUILD_UTILS=OFF \
    -DHB_HAVE_FREETYPE=OFF -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
    -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF -DHB_HAVE_DIRECTWRITE=OFF
}

# The bidirectional algorithm for the label, built by a small wrapper from the
# tarball's pre-generated tables. Licence: COPYING (LGPL-2.1 or later).
recipe_fribidi() {
  local src wrapper="$work/fribidi-wrapper"
  src=$(unpack fribidi)
  rm -rf "$wrapper" && cp -r "$root/cmake/windows/fribidi" "$wrapper"
  cmake_dep "$wrapper" "$1" -DSOURCE_DIR="$src"
}

# The Windows Runtime Bluetooth LE headers: Debian 12's mingw-w64 headers
# (version 10) lack them, so they come from the orig tarball of the
# mingw-w64 source package of a later suite, widl's pre-generated headers,
# only these files (the Bluetooth LE namespaces and what they include). They
# sit in a folder of their own, which only the Bluetooth LE code and its test
# component put on their include path; libruntimeobject.a of the installed
# toolchain provides RoInitialize and the HSTRING functions.
winrt_headers=(activation.h asyncinfo.h eventtoken.h hstring.h inspectable.h ivectorchangedeventargs.h roapi.h robuffer.h
  windows.devices.bluetooth.h windows.devices.bluetooth.advertisement.h windows.devices.bluetooth.genericattributeprofile.h
  windows.devices.bluetooth.rfcomm.h windows.devices.enumeration.h windows.devices.radios.h
  windows.foundation.h windows.foundation.collections.h windows.networking.h windows.networking.connectivity.h
  windows.networking.sockets.h windows.storage.streams.h windowscontracts.h winstring.h)
recipe_winrt_headers() {
  local tarball staging="$work/winrt-headers"
  tarball=$(bash "$here/debian-source.sh" mingw-w64)
  rm -rf "$staging" && mkdir -p "$staging" "$1/include/winrt-ble" "$1/lib/pkgconfig"
  # One pass over the archive, which is slow to decompress; "*" stands for
  # its top folder only.
  tar -xjf "$tarball" -C "$staging" --strip-components=1 --wildcards --no-wildcards-match-slash \
    "${winrt_headers[@]/#/*/mingw-w64-headers/include/}" '*/COPYING' '*/DISCLAIMER'
  mv "${winrt_headers[@]/#/$staging/mingw-w64-headers/include/}" "$1/include/winrt-ble/"
  mv "$staging/COPYING" "$staging/DISCLAIMER" "$1/"
  cat >"$1/lib/pkgconfig/winrt-ble.pc" <<EOF
prefix=$1
Name: winrt-ble
Description: Windows Runtime Bluetooth LE headers (mingw-w64 14)
Version: 14.0.0
Libs: -lruntimeobject -lole32
Cflags: -I\${prefix}/include/winrt-ble
EOF
}

# The QR reader that checks every code against its link before it is printed
# or saved: decoders only, no examples or tests (which would fetch their own
# dependencies). Licence: LICENSE (Apache-2.0).
recipe_zxing-cpp() {
  local src
  src=$(unpack zxing-cpp)
  cmake_dep "$src" "$1" -DBUILD_WRITERS=OFF -DBUILD_READERS=ON -DBUILD_EXAMPLES=OFF \
    -DBUILD_BLACKBOX_TESTS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYTHON_MODULE=OFF -DBUILD_DEPENDENCIES=LOCAL
}

# GoogleTest from Debian's googletest sources, built with the cross compiler.
recipe_googletest() {
  local src="$work/googletest"
  rm -rf "$src" && cp -r /usr/src/googletest "$src"
  cmake_dep "$src" "$1" -Dgtest_disable_pthreads=OFF
}

# --- keys and the cache -----------------------------------------------------

source_key() {  # the identity of a library's source
  case $1 in
    zlib) dpkg-query -W -f='${Version}' libz-mingw-w64-dev ;;
    googletest) dpkg-query -W -f='${Version}' googletest ;;
    qr_code_generator)
      awk '$1 == "qr-code-generator" { print $5 }' "$here/debian-sources.lock"
      cat "$root/cmake/windows/qrcodegen/CMakeLists.txt" ;;
    freetype) awk '$1 == "freetype" || $1 == "libpng1.6" { print $5 }' "$here/debian-sources.lock" ;;
    winrt_headers)
      awk '$1 == "mingw-w64" { print $5 }' "$here/debian-sources.lock"
      echo "${winrt_headers[@]}" ;;
    fribidi)
      awk '$1 == "fribidi" { print $5 }' "$here/debian-sources.lock"
      cat "$root/cmake/windows/fribidi/CMakeLists.txt" ;;
    *) awk -v n="$1" '$1 == n { print $5 }' "$here/debian-sources.lock" ;;
  esac
}

# ensure NAME: builds NAME unless its keyed folder exists; prints the folder.
ensure() {
  local name=$1 key prefix started
  key=$( { source_key "$name"; declare -f "recipe_$name" make_pc_static cmake_dep; cat "$toolchain"; } \
    | sha256sum | cut -c1-16)
  prefix="$cache/$name-$key"
  if [[ ! -d "$prefix" ]]; then
    started=$(date +%s)
    rm -rf "$prefix.partial"
    "recipe_$name" "$prefix.partial" >&2
    # .pc files name the final folder.
    { grep -rlF --include='*.pc' --include='*.cmake' "$prefix.partial" "$prefix.partial" || true; } \
      | xargs -r sed -i "s|$prefix.partial|$prefix|g"
    make_pc_static "$prefix.partial"
    mv "$prefix.partial" "$prefix"
    echo "windows-deps: built $name in $(($(date +%s) - started)) s" >&2
  fi
  echo "$prefix"
}

names=(zlib libspng freetype qrencode glfw3 fmtlib libserialport googletest qr_code_generator harfbuzz fribidi winrt_headers zxing-cpp)

# Every tarball first, one after the other: the first fetch on a machine may
# set up apt's source entry, which parallel fetches would race for.
for tarball_name in libspng freetype libpng1.6 qrencode glfw3 fmtlib libserialport qr-code-generator harfbuzz fribidi mingw-w64 zxing-cpp; do
  bash "$here/debian-source.sh" "$tarball_name" >/dev/null
done

# Then the libraries, a few at a time: their configure steps run one
# compiler check after another and leave cores idle. Each writes its folder
# to a file of its own, and the folders are printed in the list's order.
parallel=${TOVIRA_DEPS_PARALLEL:-3}
mkdir -p "$work/prefixes" && rm -f "$work/prefixes"/*
for name in "${names[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do wait -n || true; done
  ( ensure "$name" >"$work/prefixes/$name.tmp" && mv "$work/prefixes/$name.tmp" "$work/prefixes/$name" ) &
done
wait
failed=0
for name in "${names[@]}"; do
  if [[ -f "$work/prefixes/$name" ]]; then
    cat "$work/prefixes/$name"
  else
    failed=1
    echo "windows-deps: building $name failed; its logs are in $work/${name//_/-}/_*.log" >&2
  fi
done
exit $failed
