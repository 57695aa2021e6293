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

# close_window WINDOW: what a window manager's close button sends,
# WM_DELETE_WINDOW; the program's only way out.
close_window() {
  python3 - "$1" <<'PY' || fail "could not ask the window to close"
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5), ("pad", ctypes.c_long * 12)]
display = x.XOpenDisplay(None)
window = int(sys.argv[1])
event = ClientMessage(type=33, display=display, window=window, format=32,
                      message_type=x.XInternAtom(display, b"WM_PROTOCOLS", 0))
event.data[0] = x.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long, ctypes.c_void_p]
x.XFlush.argtypes = [ctypes.c_void_p]
sent = x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XFlush(display)
sys.exit(0 if sent else 1)
PY
}

# Closes the window as its close button does and waits for the program
# (`app_pid`) to end cleanly; clears app_pid so cleanup leaves it alone.
close_window_and_wait() {
  close_window "$window"
  gone() { [[ ! -e /proc/$app_pid ]] || [[ $(awk '{ print $3 }' "/proc/$app_pid/stat" 2>/dev/null) == Z ]]; }
  wait_for 10 "the window to close" gone
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "the program exited with status $status"
  [[ ! -s $work/app.err ]] || log "program stderr: $(cat "$work/app.err")"
}
