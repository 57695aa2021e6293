#!/usr/bin/env bash
# Packs the Windows programs of a cross build into
# tovira-qr-VERSION-windows-x64.zip and tovira-qr-VERSION-windows-x64-setup.exe
# (NSIS), both in BUILD_DIR. Called by scripts/build-windows.sh.
#
#   scripts/package-windows.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
build=$(cd "${1:?usage: package-windows.sh BUILD_DIR}" && pwd)
version=$(sed -n 's/^project(tovira_qr VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
name="tovira-qr-$version-windows-x64"
stage="$build/package/$name"

rm -rf "$build/package" && mkdir -p "$stage"
cp "$build/src/app/tovira-qr.exe" "$build/labelprinter/tools/cli/labelprinter.exe" "$stage/"
x86_64-w64-mingw32-strip "$stage"/*.exe
cp "$root/assets/fonts/UBUNTU-FONT-LICENCE.txt" "$stage/"
# Windows text files: CRLF line ends.
sed -e "s/@VERSION@/$version/" -e 's/$/\r/' "$root/packaging/windows/README.txt" >"$stage/README.txt"

rm -f "$build/$name.zip"
(cd "$build/package" && zip -q -X -r "$build/$name.zip" "$name")
makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$build/$name-setup.exe" \
  "$root/packaging/windows/installer.nsi" >/dev/null
echo "$build/$name.zip"
echo "$build/$name-setup.exe"
