# Shell helpers for driving the window under Xvfb with xdotool, read through
# the widget-rects file the program writes (TOVIRA_WIDGET_RECTS). Sourced by
# the end-to-end scripts; the caller sets `rects`, `artifacts` and, once the
# window is up, `window`.

# shellcheck source=../processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"

log() { printf 'e2e: %s\n' "$*" >&2; }
fail() {
  log "FAIL: $*"
  import -window root "$artifacts/failure.png" 2>/dev/null || true
  if [[ -f $rects ]]; then
    cp "$rects" "$artifacts/failure-rects.txt"
    # What the window showed then, so that a failure in CI says more than
    # which wait ran out (a status line, the item the keyboard was on).
    log "the window's texts at the failure:"
    awk -F'\t' '$1 == "text" { v = $0; sub(/^text\t[^\t]*\t/, "", v)
      if (length(v) > 100) v = substr(v, 1, 100) "..."
      printf "e2e:   %s = %s\n", $2, v }' "$rects" >&2
  fi
  exit 1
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
# find_window SEARCH-ARGS...: the first window xdotool finds, within 10 s.
find_window() {
  local found
  found=$(bounded 10 "xdotool search $*" xdotool search --sync "$@" | head -n1) || true
  [[ -n $found ]] || fail "no window matching '$*' within 10 s"
  printf '%s' "$found"
}
focus() {  # focus WINDOW: gives it the keyboard, within 10 s
  bounded 10 "xdotool windowfocus" xdotool windowfocus --sync "$1" || fail "window $1 took no focus within 10 s"
}
has_rect() { [[ -n "$(center_of "$1")" ]]; }
text_is() { [[ "$(text_of "$1")" == "$2" ]]; }
text_starts() { [[ "$(text_of "$1")" == "$2"* ]]; }

# start_simulator: the printer simulator ($sim) on a pseudo-terminal, its
# pages in $work/pages; sets sim_pid and pty.
start_simulator() {
  mkdir -p "$work/pages"
  # Its output file has one writer, the simulator; the pid comes from here.
  "$sim" --out "$work/pages" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  pty=$(first_line 10 "$work/sim.out") || pty=""
  [[ -e $pty ]] || fail "the simulator gave no terminal path within 10 s (got '$pty'): $(cat "$work/sim.err")"
}

# scroll_to WIDGET: turns the wheel over the right column until the widget
# (below the code, the finder's message and the save buttons) is on screen.
scroll_to() {
  for _ in $(seq 30); do
    has_rect "$1" && return 0
    xdotool mousemove --window "$window" 860 400 click 5
    sleep 0.2
  done
}

# print_from_window SECONDS: scrolls the print panel (low in the right
# column) into view, prints, and waits up to SECONDS for the job to be done
# and for the simulator's first page; sets `page` to its PNG.
print_from_window() {
  scroll_to "Print to Niimbot M2"
  click "Print to Niimbot M2"
  wait_for "$1" "the print status" text_is print_status "Print job sent to the M2."
  wait_for 10 "the printed page" grep -q '^page 1 ' "$work/sim.out"
  page=$(grep '^page 1 ' "$work/sim.out" | head -n1 | awk '{ print $4 }')
  [[ -s $page ]] || fail "the simulator's page '$page' is missing"
}

click() {
  local at
  wait_for 10 "'$1' on screen" has_rect "$1"
  at=$(center_of "$1")
  # shellcheck disable=SC2086
  xdotool mousemove --window "$window" $at click 1
  sleep 0.3
}

# close_window WINDOW: what a window manager's close button sends,
# WM_DELETE_WINDOW; the program's only way out. The helper waits for the
# server to have taken the request (XSync) before it disconnects: requests
# still queued when a client goes are dropped now and then on a loaded
# machine (about 1 in 50 of flushed-only messages, measured under Xvfb).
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
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
sent = x.XSendEvent(display, window, 0, 0, ctypes.byref(event))
x.XSync(display, 0)
x.XCloseDisplay(display)
sys.exit(0 if sent else 1)
PY
}

# True once the program (`app_pid`) has ended (gone, or a zombie).
app_gone() { [[ ! -e /proc/$app_pid ]] || [[ $(awk '{ print $3 }' "/proc/$app_pid/stat" 2>/dev/null) == Z ]]; }

# Waits up to SECONDS for the program to end cleanly after being asked to;
# clears app_pid so cleanup leaves it alone.
wait_for_clean_exit() {  # wait_for_clean_exit SECONDS DESCRIPTION
  wait_for "$1" "$2" app_gone
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  ((status == 0)) || fail "the program exited with status $status"
}

# Closes the window as its close button does and waits for the program
# (`app_pid`) to end cleanly, within SECONDS (default 10).
close_window_and_wait() {
  close_window "$window"
  wait_for_clean_exit "${1:-10}" "the window to close"
  [[ ! -s $work/app.err ]] || log "program stderr: $(cat "$work/app.err")"
}

# Waits for the program, asked to quit from the keyboard, to end cleanly.
quit_and_wait() {
  wait_for_clean_exit 10 "the program to quit"
}

# Text goes one character at a time; characters beyond ASCII by their
# Unicode keysym, on the keys that bind_keysyms gave them.
type_text() {
  local text=$1 i c
  for ((i = 0; i < ${#text}; i++)); do
    c=${text:i:1}
    if [[ $c == $'\n' ]]; then
      xdotool key --delay 50 Return
    elif [[ $(printf '%s' "$c" | LC_ALL=C wc -c) -eq 1 ]]; then
      xdotool type --delay 50 -- "$c"
    else  # bound to a key of its own by bind_keysyms
      xdotool key --delay 50 "$(printf 'U%04X' "'$c")"
    fi
  done
  sleep 0.1
}
next_field() { xdotool key --delay 50 Tab; sleep 0.15; }
# Gives every non-ASCII character of the record a key of its own for the
# whole run. Left to itself, xdotool binds such a character to a spare key
# just for the moment it presses it and then unbinds it, so a program that
# reads the press a frame later finds the key unbound and the character is
# gone: a fault of the test harness, not of the program. Key repeat goes off
# too: on a loaded machine a key can stay down past the repeat delay.
# An X server that resets when its last client leaves (Xvfb without
# -noreset) forgets both as soon as this helper disconnects if no other
# client is connected; a fresh connection then checks that they held.
bind_keysyms() {
  python3 - "$1" <<'PY' || return 1
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
x.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
x.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_void_p, ctypes.c_int]
x.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
low, high, per = ctypes.c_int(), ctypes.c_int(), ctypes.c_int()
x.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
count = high.value - low.value + 1
table = x.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per))
unbound = [low.value + i for i in range(count) if not any(table[i * per.value + j] for j in range(per.value))]
characters = sorted({c for c in sys.argv[1] if ord(c) > 0x7E})
if len(characters) > len(unbound) - 1:  # one spare key stays free for xdotool
    sys.exit("not enough unbound keys")
for keycode, c in zip(unbound[1:], characters):
    keysym = ord(c) if ord(c) < 0x100 else 0x01000000 | ord(c)
    x.XChangeKeyboardMapping(display, keycode, 2, (ctypes.c_ulong * 2)(keysym, keysym), 1)
x.XAutoRepeatOff.argtypes = [ctypes.c_void_p]
x.XAutoRepeatOff(display)
x.XSync(display, 0)
PY
  python3 - "$1" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
class KeyboardState(ctypes.Structure):
    _fields_ = [("key_click_percent", ctypes.c_int), ("bell_percent", ctypes.c_int),
                ("bell_pitch", ctypes.c_uint), ("bell_duration", ctypes.c_uint),
                ("led_mask", ctypes.c_ulong), ("global_auto_repeat", ctypes.c_int),
                ("auto_repeats", ctypes.c_char * 32)]
x.XGetKeyboardControl.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
display = x.XOpenDisplay(None)
missing = [c for c in sorted({c for c in sys.argv[1] if ord(c) > 0x7E})
           if not x.XKeysymToKeycode(display, ord(c) if ord(c) < 0x100 else 0x01000000 | ord(c))]
state = KeyboardState()
x.XGetKeyboardControl(display, ctypes.byref(state))
if missing:
    sys.exit("the keys bound for %s are gone (did the X server reset?)" % " ".join("U+%04X" % ord(c) for c in missing))
if state.global_auto_repeat:
    sys.exit("key repeat is back on (did the X server reset?)")
PY
}

escaped() {  # as the window writes texts
  local v=${1//\\/\\\\}
  v=${v//$'\t'/\\t}
  printf '%s' "${v//$'\n'/\\n}"
}
field_holds() { text_is active_field_text "$(escaped "$1")"; }
first_difference() {  # first_difference WANTED GOT: where they part, and how
  local wanted=$1 got=$2 i=0
  while ((i < ${#wanted} && i < ${#got})) && [[ ${wanted:i:1} == "${got:i:1}" ]]; do ((i += 1)); done
  if ((i < ${#wanted})); then
    printf "character %d: the key for '%s' (U+%04X) was lost or changed" "$((i + 1))" \
      "$(escaped "${wanted:i:1}")" "'${wanted:i:1}"
  else
    printf "character %d: an extra '%s' arrived" "$((i + 1))" "$(escaped "${got:i:1}")"
  fi
}
# set_checkbox NAME on|off: the checkbox the keyboard is on, set with Space.
set_checkbox() {
  local name=$1 want=$2
  wait_for 5 "the checkbox '$name' to have the keyboard" text_is nav_focus "$name"
  text_is "checkbox: $name" "$want" || xdotool key --delay 50 space
  wait_for 5 "'$name' to be $want" text_is "checkbox: $name" "$want"
}
fill_field() {  # typed once: the active input must then hold exactly the text
  local name=$1 value=$2
  wait_for 5 "the input '$name' to have the keyboard" text_is active_field "$name"
  type_text "$value"
  local deadline=$((SECONDS + 5))
  until field_holds "$value" || ((SECONDS >= deadline)); do sleep 0.1; done
  field_holds "$value" && return 0
  local got
  got=$(text_of active_field_text)
  got=${got//\\n/$'\n'}
  fail "'$name' holds '$(escaped "$got")' instead of '$(escaped "$value")': $(first_difference "$value" "$got")"
}

# fill_form NAME VALUE [NAME VALUE...]: every input of the form from the first
# name on, in Tab order, each typed once; a checkbox's VALUE is "[x]" or
# "[ ]", set with Space. The window opens with the first name taking the
# keyboard; otherwise it is clicked.
fill_form() {
  local -a fields=("$@")
  local f
  text_is active_field "First name" || click "First name"
  for ((f = 0; f < ${#fields[@]}; f += 2)); do
    case ${fields[f + 1]} in
      "[x]") set_checkbox "${fields[f]}" on ;;
      "[ ]") set_checkbox "${fields[f]}" off ;;
      *) fill_field "${fields[f]}" "${fields[f + 1]}" ;;
    esac
    # The date button is a tab stop between the two, and so is its "Clear"
    # button once a date is chosen.
    if [[ ${fields[f]} == Gender ]]; then
      next_field
      text_is date_of_birth "No date selected" || next_field
    fi
    ((f + 2 < ${#fields[@]})) && next_field
  done
  return 0
}

# start_workspace NAME: a clean $artifacts folder (failure shots of an earlier
# run removed), the scratch folder $work with the window's $rects file, and
# an exit trap that stops the program and the simulator and removes $work.
# Scripts that start more (a bus, a fake BlueZ) keep their own trap.
start_workspace() {
  mkdir -p "$artifacts"
  rm -f "$artifacts"/failure*
  work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-$1.XXXXXX")
  rects=$work/rects.txt
  app_pid="" sim_pid=""
  trap 'stop "$app_pid"; stop "$sim_pid"; rm -rf "$work"' EXIT
}

# use_fresh_config [ADDRESS]: the program's home, configuration, data and
# cache folders inside $work, nothing remembered but ADDRESS as the last
# printer when it is given.
use_fresh_config() {
  export XDG_CONFIG_HOME=$work/config HOME=$work/home XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
  mkdir -p "$XDG_CONFIG_HOME/tovira-qr" "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
  [[ -z ${1:-} ]] || printf '%s' "$1" >"$XDG_CONFIG_HOME/tovira-qr/last-printer.txt"
  export NO_AT_BRIDGE=1 GTK_A11Y=none
}
