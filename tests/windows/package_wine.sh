#!/usr/bin/env bash
# What a Windows user downloads, checked as they would meet it: the zip holds
# exactly the programs, the licences, the third-party notices and the README;
# the sources zip beside it holds the project's source and the checked Debian
# tarballs of exactly the libraries under the LGPL the notices list, with the
# relinking notes, and the notices point to it;
# the notices name every library the build linked the programs with (read
# from the build's own link lines, not from a list); both programs are 64-bit,
# of the right subsystem and need no DLL that Windows lacks; the installer,
# run silently under Wine, installs into Program Files with a Start-menu entry
# and an Apps & features entry, the installed tool runs, and the uninstaller
# takes it all away again.
#
#   package_wine.sh WINE_RUN WINEPREFIX PACKAGE_SCRIPT BUILD_DIR VERSION LICENCE ARTIFACTS
#
# The installer runs in a throw-away copy of WINEPREFIX, so the prefix the
# other tests share keeps no registry entries or files of it.
set -euo pipefail
wine_run=$1 shared_prefix=$2 package=$3 build=$4 version=$5 licence=$6 artifacts=$7
rm -rf "$artifacts" && mkdir -p "$artifacts"
name="tovira-qr-$version-windows-x64"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
same_lines() {  # same_lines EXPECTED ACTUAL: equal, or both shown
  [[ "$1" == "$2" ]] && return 0
  printf 'expected:\n%s\nfound:\n%s\n' "$1" "$2" >&2
  return 1
}

# --- the zip and the installer ----------------------------------------------
# One date for both packings, whatever is committed in between.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")" log -1 --format=%ct 2>/dev/null || date +%s)}
bash "$package" --from-build "$build" --out "$artifacts/out" | tee "$artifacts/package.log"
zip_file="$artifacts/out/$name.zip"
setup="$artifacts/out/$name-setup.exe"
sources_name="tovira-qr-$version-windows-sources"
sources_zip="$artifacts/out/$sources_name.zip"
for file in "$zip_file" "$setup" "$sources_zip"; do
  [[ -s "$file" ]] || { echo "FAILED: no $file" >&2; exit 1; }
  echo "size: $(basename "$file") $(stat -c %s "$file") bytes"
done

# Packing the same build again gives the same bytes.
bash "$package" --from-build "$build" --out "$artifacts/again" >/dev/null
check "packing twice gives the same zip" cmp -s "$zip_file" "$artifacts/again/$name.zip"
check "packing twice gives the same installer" cmp -s "$setup" "$artifacts/again/$name-setup.exe"
check "packing twice gives the same sources zip" cmp -s "$sources_zip" "$artifacts/again/$sources_name.zip"
rm -rf "$artifacts/again"

check "the zip holds exactly the programs, the licences, the notices and the README in one folder" same_lines \
  "$(printf '%s\n' "$name/" "$name/LICENSE.txt" "$name/README.txt" "$name/THIRD-PARTY-NOTICES.txt" \
       "$name/UBUNTU-FONT-LICENCE.txt" "$name/labelprinter.exe" "$name/tovira-qr.exe")" \
  "$(unzip -Z1 "$zip_file" | LC_ALL=C sort)"
unzip -q "$zip_file" -d "$artifacts/unzipped"
files="$artifacts/unzipped/$name"
check "README.txt names the version" grep -q "^Tovira QR $version for Windows" "$files/README.txt"
check "README.txt has no placeholder left" test -z "$(grep -F '@VERSION@' "$files/README.txt")"
check "the licence is the font's, unchanged" cmp -s "$licence" "$files/UBUNTU-FONT-LICENCE.txt"
scripts=$(dirname "$package")
check "LICENSE.txt is the project's licence with Windows line ends" \
  cmp -s <(sed 's/$/\r/' "$scripts/../LICENSE") "$files/LICENSE.txt"

# --- the notices ------------------------------------------------------------
# What the build linked, from its own link lines: every dependency prefix of
# the build that a program's link line names, Dear ImGui when it is linked,
# and the compiler's runtime when it is linked statically.
notices=$(tr -d '\r' <"$files/THIRD-PARTY-NOTICES.txt")
lock="$scripts/debian-sources.lock"
if [[ -f "$build/build.ninja" ]]; then  # the two programs' link statements
  link_lines=$(awk '/^build [^:]*(tovira-qr|labelprinter)\.exe:/ { p = 1 } p && /^$/ { p = 0 } p' "$build/build.ninja")
else
  link_lines=$(cat "$build/src/app/CMakeFiles/tovira-qr.dir/"{link.txt,linkLibs.rsp} \
    "$build/labelprinter/tools/cli/CMakeFiles/labelprinter-cli.dir/"{link.txt,linkLibs.rsp} 2>/dev/null || true)
fi
check "the build's link lines are readable" test -n "$link_lines"
IFS=';' read -ra build_prefixes < <(sed -n 's/^TOVIRA_WINDOWS_PREFIX:STRING=//p' "$build/CMakeCache.txt")
linked=()
for prefix in "${build_prefixes[@]}"; do
  grep -qF "$prefix/" <<<"$link_lines" && linked+=("$(basename "$prefix" | sed -E 's/-[0-9a-f]{16}$//')")
done
grep -qF libtovira_imgui.a <<<"$link_lines" && linked+=(imgui)
echo "linked, by the link lines: ${linked[*]}"
check "the link lines name a dependency prefix at least" test "${#linked[@]}" -gt 0
for library in "${linked[@]}"; do
  debian_version=$(awk -v n="$library" '$1 == n { print $3 }' "$lock")
  sha256=$(awk -v n="$library" '$1 == n { print $5 }' "$lock")
  check "the notices have a section for $library $debian_version" grep -qxF "$library $debian_version" <<<"$notices"
  check "which names its orig tarball's SHA-256" grep -qF "SHA-256 $sha256" <<<"$notices"
done
if grep -qw -- -static-libstdc++ <<<"$link_lines"; then
  check "the notices carry the GCC runtime library exception" grep -qF "GCC RUNTIME LIBRARY EXCEPTION" <<<"$notices"
fi
if grep -qw -- -static <<<"$link_lines"; then
  check "the notices carry the licence of winpthreads" grep -qF "mingw-w64-libraries/winpthreads" <<<"$notices"
fi
missing_lines=$(grep -v '^[[:space:]]*$' "$licence" | tr -d '\r' | grep -vxF -f <(printf '%s\n' "$notices") || true)
check "the notices carry the font's licence whole" test -z "$missing_lines"
check "the notices say how to relink with a modified library" grep -qF "relinks the" <<<"$notices"
check "the notices point to the sources zip" grep -qF "$sources_name.zip, published beside this package" <<<"$notices"
check "the notices offer nothing on request" test -z "$(grep -i 'on request' <<<"$notices")"
check "README.txt points to the sources zip" grep -qF "$sources_name.zip" "$files/README.txt"

# --- the sources zip ----------------------------------------------------------
# The libraries under the LGPL, read from the notices' own sections.
# A section starts with its name and version between two rules.
lgpl=$(awk -v rule="$(printf '%.0s=' {1..76})" '
  $0 == rule && before == rule { split(last, words, " "); name = words[1] }
  /^Licence:/ && /LGPL/ { print name }
  { before = last; last = $0 }' <<<"$notices" | LC_ALL=C sort -u)
echo "libraries under the LGPL, by the notices: $(tr '\n' ' ' <<<"$lgpl")"
check "the notices list a library under the LGPL" test -n "$lgpl"
expected_tarballs=""
for library in $lgpl; do
  expected_tarballs+="$sources_name/debian-sources/$(awk -v n="$library" '$1 == n { print $4 }' "$lock")"$'\n'
done
check "the sources zip holds the tarballs of exactly those libraries" same_lines \
  "$(LC_ALL=C sort <<<"${expected_tarballs%$'\n'}")" \
  "$(unzip -Z1 "$sources_zip" | grep "^$sources_name/debian-sources/." | LC_ALL=C sort)"
check "and SOURCES.txt and the project's folder beside them" same_lines \
  "$(printf '%s\n' "$sources_name/" "$sources_name/SOURCES.txt" "$sources_name/debian-sources/" \
       "$sources_name/tovira-qr-$version/")" \
  "$(unzip -Z1 "$sources_zip" | grep -E "^$sources_name/([^/]*|[^/]+/)$" | LC_ALL=C sort)"
unzip -q "$sources_zip" -d "$artifacts/sources"
sources="$artifacts/sources/$sources_name"
for library in $lgpl; do
  read -r tarball sha256 < <(awk -v n="$library" '$1 == n { print $4, $5 }' "$lock")
  check "$tarball is the locked one" test "$(sha256sum <"$sources/debian-sources/$tarball" | cut -d' ' -f1)" = "$sha256"
  check "SOURCES.txt names $tarball with its SHA-256" \
    grep -qF "$sha256" <(grep -A2 -F "debian-sources/$tarball" "$sources/SOURCES.txt")
done
check "SOURCES.txt has no placeholder left" test -z "$(grep -E '@[A-Z]+@' "$sources/SOURCES.txt")"
check "SOURCES.txt says how to relink" grep -qF "relinks both programs" "$sources/SOURCES.txt"
project="$sources/tovira-qr-$version"
repository=$(cd "$scripts/.." && pwd)
if git -C "$repository" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  differing=()
  while IFS= read -r -d '' file; do
    [[ -e "$repository/$file" ]] || continue
    cmp -s "$repository/$file" "$project/$file" || differing+=("$file")
  done < <(git -C "$repository" ls-files -z)
  [[ ${#differing[@]} -eq 0 ]] || echo "differ or missing: ${differing[*]:0:10}" >&2
  check "the project's folder holds every file of the repository as it is" test ${#differing[@]} -eq 0
fi
check "and no build folder" test -z "$(find "$project" -maxdepth 1 -name 'build*' -print -quit)"

# --- the programs -----------------------------------------------------------
# Windows' own DLLs: anything else (a MinGW runtime, zlib1.dll, glfw3.dll)
# means a library was linked as a DLL that the package does not ship.
allowed="advapi32.dll bcrypt.dll cfgmgr32.dll comctl32.dll comdlg32.dll dwmapi.dll gdi32.dll imm32.dll
kernel32.dll msvcrt.dll ntdll.dll ole32.dll oleaut32.dll opengl32.dll setupapi.dll shell32.dll
shlwapi.dll user32.dll uxtheme.dll version.dll winmm.dll ws2_32.dll"
pe_check() {  # pe_check EXE SUBSYSTEM_LINE
  local exe=$1 subsystem=$2 headers dll foreign=()
  headers=$(x86_64-w64-mingw32-objdump -p "$files/$exe")
  check "$exe is PE32+ for x86-64" \
    grep -qE 'file format pei-x86-64' <<<"$headers"
  check "$exe has the PE32+ optional header" grep -qE '^Magic[[:space:]]+020b' <<<"$headers"
  check "$exe is of the $subsystem subsystem" \
    grep -qE "^Subsystem[[:space:]]+[0-9a-f]+[[:space:]]+\(Windows $subsystem\)" <<<"$headers"
  while read -r dll; do
    grep -qwF "$dll" <<<"$allowed" || foreign+=("$dll")
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]')
  [[ ${#foreign[@]} -eq 0 ]] || echo "$exe imports: ${foreign[*]}" >&2
  check "$exe imports only Windows' own DLLs" test ${#foreign[@]} -eq 0
}
pe_check tovira-qr.exe GUI
pe_check labelprinter.exe CUI

resources=$(x86_64-w64-mingw32-windres -i "$files/tovira-qr.exe" -O rc 2>/dev/null || true)
check "tovira-qr.exe carries its icon" grep -q 'RT_GROUP_ICON' <<<"$resources"
check "tovira-qr.exe names itself Tovira QR" grep -qF 'VALUE "ProductName", "Tovira QR"' <<<"$resources"
check "tovira-qr.exe carries version $version" grep -qF "VALUE \"ProductVersion\", \"$version\"" <<<"$resources"

# --- the installer under Wine -----------------------------------------------
prefix=$(mktemp -d)
wineserver=/usr/lib/wine/wineserver
cleanup() {
  local status=$?
  WINEPREFIX="$prefix" "$wineserver" -k 2>/dev/null || true
  WINEPREFIX="$prefix" timeout 60 "$wineserver" -w 2>/dev/null || true
  rm -rf "$prefix"
  exit "$status"
}
trap cleanup EXIT
cp -a "$shared_prefix/." "$prefix/"
# No menu entries on this machine for the shortcut the installer makes.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine() { bounded 120 "$(basename "$1") ${2:-}" "$wine_run" "$prefix" "$@"; }
settle() {  # every process done, registry on disk
  WINEPREFIX="$prefix" bounded 120 "the installer's Wine processes" "$wineserver" -w
}

started=$(date +%s.%N)
rc=0
wine "Z:$setup" /S || rc=$?
settle
echo "installer ran in $(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }') s"
check "the silent installer exits 0" test "$rc" -eq 0

installed="$prefix/drive_c/Program Files/Tovira QR"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ToviraQR'
check "it installs the zip's six files and the uninstaller into Program Files" same_lines \
  "$(printf '%s\n' LICENSE.txt README.txt THIRD-PARTY-NOTICES.txt UBUNTU-FONT-LICENCE.txt labelprinter.exe \
       tovira-qr.exe uninstall.exe)" \
  "$(find "$installed" -mindepth 1 -maxdepth 1 -printf '%f\n' 2>/dev/null | LC_ALL=C sort)"
for file in tovira-qr.exe labelprinter.exe LICENSE.txt THIRD-PARTY-NOTICES.txt UBUNTU-FONT-LICENCE.txt README.txt; do
  check "the installed $file is the zip's" cmp -s "$files/$file" "$installed/$file"
done
check "it adds a Start-menu shortcut for all users" test -s "$menu/Tovira QR.lnk"
entry=$(wine reg query "$key" 2>/dev/null | tr -d '\r' || true)
echo "$entry" >"$artifacts/uninstall-entry.txt"
check "Apps & features lists Tovira QR" grep -qE 'DisplayName[[:space:]]+REG_SZ[[:space:]]+Tovira QR$' <<<"$entry"
check "with version $version" grep -qE "DisplayVersion[[:space:]]+REG_SZ[[:space:]]+$version\$" <<<"$entry"
check "and its uninstaller" grep -qF 'C:\Program Files\Tovira QR\uninstall.exe' <<<"$entry"

rc=0
output=$(wine 'C:\Program Files\Tovira QR\labelprinter.exe' --help 2>&1) || rc=$?
echo "$output" >"$artifacts/labelprinter-help.txt"
check "the installed labelprinter.exe --help exits 0" test "$rc" -eq 0
check "and lists the print command" grep -qw print <<<"$output"

# The uninstaller copies itself to the temporary folder and returns at once;
# the copy does the work, so wait for every process in the prefix.
rc=0
wine 'C:\Program Files\Tovira QR\uninstall.exe' /S || rc=$?
settle
check "the silent uninstaller exits 0" test "$rc" -eq 0
check "it removes the program folder" test ! -e "$installed"
check "it removes the Start-menu shortcut" test ! -e "$menu/Tovira QR.lnk"
rc=0
wine reg query "$key" >/dev/null 2>&1 || rc=$?
check "it removes the Apps & features entry" test "$rc" -ne 0

[[ $failures -eq 0 ]] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "all checks passed"
