#!/usr/bin/env bash
# The Debian package: builds it with `cpack -G DEB` from a configured and
# built tree, checks that its declared dependencies are the runtime libraries
# the program links (dpkg-shlibdeps) and what it installs, runs the checkers
# a distribution runs (lintian, appstreamcli, desktop-file-validate; any
# error or warning fails), reads its copyright file and manual pages, then
# extracts it with `dpkg-deb -x` and starts the extracted tovira-qr under Xvfb
# until its first frame is on screen.
#
#   tests/install/deb_package.sh BUILD_DIR
set -euo pipefail

if [[ -z "${TOVIRA_DEB_INSIDE_X:-}" ]]; then
  exec env TOVIRA_DEB_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

build=$(cd "${1:?usage: deb_package.sh BUILD_DIR}" && pwd)
source_dir=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$build/CMakeCache.txt")
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-deb.XXXXXX")
app_pid=""
cleanup() {
  if [[ -n $app_pid ]]; then
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  printf 'deb_package: FAIL: %s\n' "$*" >&2
  exit 1
}

(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log" >&2; fail "cpack -G DEB"; }
deb=$(find "$work/out" -maxdepth 1 -name '*.deb' | head -n1)
[[ -n $deb ]] || fail "cpack made no .deb"
echo "deb_package: built $(basename "$deb")"

# The declared dependencies: the window's libraries, found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
echo "deb_package: Depends: $depends"
names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
for library in libc6 libstdc++6 libglfw3 libgtk-3-0 libspng0 libserialport0 libsdbus-c++1 libqrencode4 libfreetype6; do
  grep -qxF "$library" <<<"$names" || fail "Depends lacks $library"
done

dpkg-deb -x "$deb" "$work/root"
metainfo=usr/share/metainfo/org.tovira_qr.tovira_qr.metainfo.xml
for file in usr/bin/tovira-qr usr/bin/labelprinter usr/lib/udev/rules.d/60-tovira-labelprinter.rules \
  usr/share/applications/tovira-qr.desktop usr/share/icons/hicolor/scalable/apps/tovira-qr.svg \
  usr/share/icons/hicolor/256x256/apps/tovira-qr.png usr/share/man/man1/tovira-qr.1.gz \
  usr/share/man/man1/labelprinter.1.gz usr/share/doc/tovira-qr/copyright usr/share/doc/tovira-qr/changelog.gz \
  "$metainfo"; do
  [[ -f "$work/root/$file" ]] || fail "the package lacks /$file"
done

# The icon the desktop entry and the AppStream file name is installed in the
# hicolor theme: scalable, and as PNGs of each size rendered from it.
entry_icon=$(sed -n 's/^Icon=//p' "$work/root/usr/share/applications/tovira-qr.desktop")
stock_icon=$(sed -n 's:.*<icon type="stock">\(.*\)</icon>.*:\1:p' "$work/root/$metainfo")
[[ -n $entry_icon && $entry_icon == "$stock_icon" ]] ||
  fail "the desktop entry names icon '$entry_icon', the AppStream file '$stock_icon'"
hicolor=$work/root/usr/share/icons/hicolor
[[ -f $hicolor/scalable/apps/$entry_icon.svg ]] || fail "no scalable icon $entry_icon.svg"
for size in 16 32 48 64 128 256; do
  png=$hicolor/${size}x${size}/apps/$entry_icon.png
  [[ -f $png ]] || fail "no ${size} px icon $entry_icon.png"
  [[ $(identify -format '%wx%h' "$png") == "${size}x${size}" ]] || fail "$png is not ${size} x ${size} pixels"
done
echo "deb_package: the icon '$entry_icon' is installed, scalable and in six sizes"

# What a distribution's checkers say: nothing at all, for lintian.
lintian --no-cfg --fail-on error,warning "$deb" >"$work/lintian.out" 2>"$work/lintian.err" ||
  { cat "$work/lintian.out" "$work/lintian.err" >&2; fail "lintian failed"; }
[[ ! -s "$work/lintian.out" ]] || { cat "$work/lintian.out" >&2; fail "lintian has something to say"; }
echo "deb_package: lintian reports nothing"
appstreamcli validate --no-net --no-color "$work/root/$metainfo" >"$work/appstream.out" 2>&1 ||
  { cat "$work/appstream.out" >&2; fail "appstreamcli validate failed"; }
! grep -qE '^[EW]: ' "$work/appstream.out" || { cat "$work/appstream.out" >&2; fail "appstreamcli warns"; }
desktop-file-validate "$work/root/usr/share/applications/tovira-qr.desktop" >"$work/desktop.out" 2>&1 ||
  { cat "$work/desktop.out" >&2; fail "desktop-file-validate failed"; }
[[ ! -s "$work/desktop.out" ]] || { cat "$work/desktop.out" >&2; fail "desktop-file-validate warns"; }
echo "deb_package: appstreamcli and desktop-file-validate pass"

# The newest changelog entry and the newest AppStream release are this version.
version=$(dpkg-deb -f "$deb" Version)
changelog_version=$(zcat "$work/root/usr/share/doc/tovira-qr/changelog.gz" | sed -n '1s/^tovira-qr (\([^)]*\)).*/\1/p')
[[ "$changelog_version" == "$version" ]] || fail "the changelog's newest entry is '$changelog_version', not $version"
release=$(grep -o '<release version="[^"]*"' "$work/root/$metainfo" | head -n1 | cut -d'"' -f2)
[[ "$release" == "$version" ]] || fail "the metainfo's newest release is '$release', not $version"

# The copyright file is machine-readable and carries each licence text whole:
# the project's, the font's and that of the Dear ImGui source the build used.
imgui_dir=$(sed -n 's/^TOVIRA_IMGUI_SOURCE_DIR:PATH=//p' "$build/CMakeCache.txt")
[[ -n "$imgui_dir" ]] || imgui_dir=$(dirname "$(find "$build/_deps/imgui" -maxdepth 2 -name imgui.h | head -n1)")
/usr/bin/python3 - "$work/root/usr/share/doc/tovira-qr/copyright" "$source_dir/LICENSE" \
  "$source_dir/assets/fonts/UBUNTU-FONT-LICENCE.txt" "$imgui_dir/LICENSE.txt" <<'PY' || fail "the copyright file"
import sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    copyright = Copyright(f, strict=True)
def words(text):
    return text.split()
texts = [words(p.license.text) for p in copyright.all_files_paragraphs()]
for path in sys.argv[2:]:
    with open(path, encoding="utf-8") as f:
        wanted = words(f.read())
    if wanted not in texts:
        sys.exit(f"no Files paragraph carries the text of {path}")
PY
echo "deb_package: the copyright file carries the three licences"

# The pages open with man, as after installing, and groff has no complaint.
for page in tovira-qr labelprinter; do
  text=$(MANPATH="$work/root/usr/share/man" MANWIDTH=80 man --warnings -E UTF-8 -P cat "$page" 2>"$work/man.err") ||
    { cat "$work/man.err" >&2; fail "man $page"; }
  [[ ! -s "$work/man.err" ]] || { cat "$work/man.err" >&2; fail "man $page warns"; }
  grep -q "^NAME" <<<"$text" || fail "man $page shows no NAME section"
  grep -q "^ *$page - " <<<"$text" || fail "man $page does not name $page"
done
echo "deb_package: man tovira-qr and man labelprinter work"

# A fresh configuration, then the extracted program up to its first frame.
export XDG_CONFIG_HOME=$work/config HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
mkdir -p "$XDG_CONFIG_HOME" "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
export NO_AT_BRIDGE=1 GTK_A11Y=none
frames=$work/frames.log
TOVIRA_FRAME_LOG=$frames "$work/root/usr/bin/tovira-qr" >"$work/app.out" 2>"$work/app.err" &
app_pid=$!
deadline=$((SECONDS + 60))
until grep -q '^first_frame_unix_us ' "$frames" 2>/dev/null; do
  if ! kill -0 "$app_pid" 2>/dev/null; then
    cat "$work/app.err" >&2
    fail "the extracted tovira-qr ended before its first frame"
  fi
  ((SECONDS < deadline)) || fail "no first frame within 60 s"
  sleep 0.1
done
echo "deb_package: extracted tovira-qr drew its first frame"
