#!/usr/bin/env bash
# Makes what a Windows user downloads: tovira-qr-VERSION-windows-x64.zip
# (a folder of the same name with both programs, LICENSE.txt,
# THIRD-PARTY-NOTICES.txt, the font licence and README.txt), the installer
# tovira-qr-VERSION-windows-x64-setup.exe, and beside them
# tovira-qr-VERSION-windows-sources.zip: the project's source, the Debian
# orig tarballs of the linked libraries under the LGPL (checked against
# scripts/debian-sources.lock) and SOURCES.txt, the relinking notes.
#
#   bash scripts/package-windows.sh
#       cross-builds (scripts/build-windows.sh), then packs into
#       build-windows/package/
#   bash scripts/package-windows.sh --from-build BUILD_DIR [--out OUT_DIR]
#       packs an existing cross build without building (OUT_DIR defaults to
#       BUILD_DIR/package)
#
# The zips' entries are sorted and every file carries the time of
# SOURCE_DATE_EPOCH (by default the last commit's), so packing the same
# programs twice gives the same zips. The project's source is the files of
# this tree that git tracks or would track (ignored files, such as build
# folders, left out); in a tree without git, every file outside the build
# folders.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)

usage() { echo "usage: package-windows.sh [--from-build BUILD_DIR] [--out OUT_DIR]" >&2; exit 2; }
build="" out=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --from-build) [[ $# -ge 2 ]] || usage; build=$2; shift 2 ;;
    --out) [[ $# -ge 2 ]] || usage; out=$2; shift 2 ;;
    *) usage ;;
  esac
done

if [[ -z "$build" ]]; then
  bash "$here/build-windows.sh"
  build="$root/build-windows"
fi
started=$(date +%s.%N)
build=$(cd "$build" && pwd)
out=${out:-$build/package}

for tool in x86_64-w64-mingw32-strip zip makensis; do
  command -v "$tool" >/dev/null ||
    { echo "package-windows: $tool is missing (bash scripts/deps.sh windows installs it)" >&2; exit 1; }
done

# The version the programs were built with, not whatever the sources say now.
version=$(sed -n 's/.*kVersion = "\(.*\)";.*/\1/p' "$build/generated/tovira/version.hpp" 2>/dev/null || true)
[[ -n "$version" ]] || { echo "package-windows: $build is no configured cross build" >&2; exit 1; }
gui="$build/src/app/tovira-qr.exe"
cli="$build/labelprinter/tools/cli/labelprinter.exe"
icon="$build/src/app/tovira-qr.ico"
for file in "$gui" "$cli" "$icon"; do
  [[ -f "$file" ]] || { echo "package-windows: $file is missing; build first" >&2; exit 1; }
done

name="tovira-qr-$version-windows-x64"
# strip stamps the .exe headers with this time too.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$root" log -1 --format=%ct 2>/dev/null || date +%s)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage="$work/$name"
mkdir "$stage"

cp "$gui" "$cli" "$root/assets/fonts/UBUNTU-FONT-LICENCE.txt" "$stage/"
# The symbol tables are most of each file and of no use to a user.
x86_64-w64-mingw32-strip "$stage"/*.exe
# CRLF: older Notepads show a file with bare LF as one line.
crlf() { sed -e 's/\r$//' -e 's/$/\r/'; }
sed -e "s/@VERSION@/$version/" "$root/packaging/windows/README.txt" | crlf >"$stage/README.txt"
crlf <"$root/LICENSE" >"$stage/LICENSE.txt"
# The libraries the programs were linked with, from the build's linker maps.
notices=$(bash "$here/windows-notices.sh" --lgpl-to "$work/lgpl.txt" "$build")
crlf <<<"$notices" >"$stage/THIRD-PARTY-NOTICES.txt"

# The sources zip: what the notices point to for the libraries under the LGPL.
sources_name="tovira-qr-$version-windows-sources"
sources_stage="$work/$sources_name"
mkdir -p "$sources_stage/debian-sources" "$sources_stage/tovira-qr-$version"
project_files() {  # NUL-separated paths below $root
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$root" ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do [[ -e "$root/$file" ]] && printf '%s\0' "$file"; done
  else
    (cd "$root" && find . -path './build*' -prune -o -path ./out -prune -o -type f -printf '%P\0')
  fi
}
project_files | (cd "$root" && tar --null -T - -cf -) | tar -xf - -C "$sources_stage/tovira-qr-$version"
libraries=""
for library in $(cat "$work/lgpl.txt"); do
  tarball=$(bash "$here/debian-source.sh" "$library") || { echo "package-windows: no source for $library" >&2; exit 1; }
  cp "$tarball" "$sources_stage/debian-sources/"
  read -r suite debian_version file sha256 < <(awk -v n="$library" '$1 == n { print $2, $3, $4, $5 }' "$here/debian-sources.lock")
  libraries+="  debian-sources/$file"$'\n'
  libraries+="      $library $debian_version (Debian $suite), SHA-256"$'\n'"      $sha256"$'\n'
done
[[ -n $libraries ]] || libraries="  (no library under the LGPL is linked into this build)"$'\n'
awk -v version="$version" -v libraries="${libraries%$'\n'}" \
  '{ gsub(/@VERSION@/, version) } $0 == "@LIBRARIES@" { print libraries; next } { print }' \
  "$root/packaging/windows/SOURCES.txt" | crlf >"$sources_stage/SOURCES.txt"

find "$work" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +

zip_file="$out/$name.zip"
setup="$out/$name-setup.exe"
sources_zip="$out/$sources_name.zip"
rm -f "$zip_file" "$setup" "$sources_zip"
# zip stores local times: UTC keeps the zip the same wherever it is made.
(cd "$work" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$zip_file")
(cd "$work" && find "$sources_name" | LC_ALL=C sort | TZ=UTC zip -q -X -@ "$sources_zip")

if ! log=$(makensis -V2 -DVERSION="$version" -DSTAGE="$stage" -DICON="$icon" -DOUTFILE="$setup" \
             "$root/packaging/windows/installer.nsi" 2>&1); then
  echo "$log" >&2
  exit 1
fi

seconds=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
for file in "$zip_file" "$setup" "$sources_zip"; do
  printf '%s (%s bytes)\n' "$file" "$(stat -c %s "$file")"
done
echo "package-windows: packed in $seconds s"
