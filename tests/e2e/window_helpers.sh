# Shell helpers for driving the window under Xvfb with xdotool, read through
# the widget-rects file the program writes (TOVIRA_WIDGET_RECTS). Sourced by
# the end-to-end scripts; the caller sets `rects`, `artifacts` and, once the
# window is up, `window`.

log() { printf 'e2e: %s\n' "$*" >&2; }
fail() {
  log "FAIL: $*"
  import -window root "$artifacts/failure.png" 2>/dev/null || true
  [[ -f $rects ]] && cp "$rects" "$artifacts/failure-rects.txt"
  exit 1
}

stop() {  # stop one process we started, by pid, and reap it
  local pid=$1
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Keys are matched as they are: a label such as "Niimbot BLE (M2)" is no pattern.
text_of() {
  [[ -f $rects ]] || return 0
  awk -F'\t' -v key="$1" '$1 == "text" && $2 == key { sub(/^text\t[^\t]*\t/, ""); print; exit }' "$rects"
}
center_of() {  # "x y" of the middle of a widget's visible rectangle
  [[ -f $rects ]] || return 0
  awk -F'\t' -v key="$1" '$1 == "rect" && $2 == key { printf "%d %d", ($3 + $5) / 2, ($4 + $6) / 2; exit }' "$rects"
}
wait_for() {  # wait_for SECONDS DESCRIPTION COMMAND...
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    ((SECONDS < deadline)) || fail "timed out waiting for $what"
    sleep 0.1
  done
}
has_rect() { [[ -n "$(center_of "$1")" ]]; }
text_is() { [[ "$(text_of "$1")" == "$2" ]]; }
text_starts() { [[ "$(text_of "$1")" == "$2"* ]]; }

click() {
  local at
  wait_for 10 "'$1' on screen" has_rect "$1"
  at=$(center_of "$1")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
  sleep 0.3
}
