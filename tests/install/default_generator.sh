#!/usr/bin/env bash
# The project configured with CMake's default generator (Unix Makefiles), as
# docs/building.md builds it by hand, and every file that a rule of the
# project generates built in it: the manual pages, the changelog, the PNG
# icons, the embedded window icon and the embedded label font. CI builds everything else with Ninja,
# which creates an output's folder by itself; Make does not, so a rule that
# writes into a folder nobody made fails only here. A new generated file
# belongs in the list below.
#
#   tests/install/default_generator.sh BUILD_DIR
#
# BUILD_DIR is the tree this test belongs to; the window is built in or left
# out as there, with the same Dear ImGui source.
set -euo pipefail
build=$(cd "${1:?usage: default_generator.sh BUILD_DIR}" && pwd)
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"; }
source_dir=$(cache_value CMAKE_HOME_DIRECTORY)
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-make.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() {
  printf 'default_generator: FAIL: %s\n' "$*" >&2
  exit 1
}

gui=$(cache_value TOVIRA_BUILD_GUI)
options=(-DBUILD_TESTING=OFF -DTOVIRA_BUILD_GUI="${gui:-ON}" -DTOVIRA_IMGUI_SOURCE_DIR="$(cache_value TOVIRA_IMGUI_SOURCE_DIR)")
# CI exports CMAKE_GENERATOR=Ninja; this tree must get CMake's own default.
env -u CMAKE_GENERATOR cmake -S "$source_dir" -B "$work/build" "${options[@]}" >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring with the default generator failed"; }
generator=$(sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$work/build/CMakeCache.txt")
[[ $generator == "Unix Makefiles" ]] || fail "the default generator was '$generator', not Unix Makefiles"

targets=(tovira_docs)
[[ ${gui:-ON} == ON ]] && targets+=(tovira_icon)
cmake --build "$work/build" --target "${targets[@]}" >"$work/build.log" 2>&1 ||
  { cat "$work/build.log" >&2; fail "building ${targets[*]} with Make failed"; }
# The font becomes a source file of a library: its object is the one target
# Make has that generates it and nothing else.
make -C "$work/build/src/label" embedded_label_font.o >"$work/font.log" 2>&1 ||
  { cat "$work/font.log" >&2; fail "generating the embedded label font with Make failed"; }
# Likewise the window icon, one embedded PNG per size (Linux only).
window_icons=()
if [[ ${gui:-ON} == ON ]]; then
  for size in $(cache_value TOVIRA_WINDOW_ICON_SIZES | tr ';' ' '); do
    make -C "$work/build/src/app/icon" "window_icon_$size.o" >>"$work/icon.log" 2>&1 ||
      { cat "$work/icon.log" >&2; fail "generating the $size px window icon with Make failed"; }
    window_icons+=("src/app/icon/window_icon_$size.cpp")
  done
  [[ ${#window_icons[@]} -gt 0 ]] || fail "the build lists no window icon sizes"
fi

expected=(packaging/man/labelprinter.1.gz packaging/changelog.gz src/label/embedded_label_font.cpp)
[[ ${gui:-ON} == ON ]] && expected+=(packaging/man/tovira-qr.1.gz icons/{16x16,32x32,48x48,64x64,128x128,256x256}/tovira-qr.png
  "${window_icons[@]}")
for file in "${expected[@]}"; do
  [[ -s $work/build/$file ]] || fail "$file was not generated"
done
echo "default_generator: ${expected[*]} generated with Unix Makefiles"
