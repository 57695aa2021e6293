#!/usr/bin/env bash
# The Debian package: builds it with `cpack -G DEB` from a configured and
# built tree, checks that its declared dependencies are the runtime libraries
# the program links (dpkg-shlibdeps) and what it installs, then extracts it
# with `dpkg-deb -x` and starts the extracted tovira-qr under Xvfb until its
# first frame is on screen.
#
#   tests/install/deb_package.sh BUILD_DIR
set -euo pipefail

if [[ -z "${TOVIRA_DEB_INSIDE_X:-}" ]]; then
  exec env TOVIRA_DEB_INSIDE_X=1 xvfb-run -a -s "-screen 0 1280x960x24" bash "$0" "$@"
fi

build=$(cd "${1:?usage: deb_package.sh BUILD_DIR}" && pwd)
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
for file in usr/bin/tovira-qr usr/bin/labelprinter usr/lib/udev/rules.d/60-tovira-labelprinter.rules \
  usr/share/applications/tovira-qr.desktop usr/share/icons/hicolor/scalable/apps/tovira-qr.svg \
  usr/share/icons/hicolor/256x256/apps/tovira-qr.png; do
  [[ -f "$work/root/$file" ]] || fail "the package lacks /$file"
done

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
