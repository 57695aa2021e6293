# A private X display for the window's measuring scripts, sourced, not run:
#
#   source bench/gui/xvfb_session.sh NAME
#
# makes a scratch folder $work (removed at exit), starts Xvfb on a free
# display and exports DISPLAY and a fresh XDG_CONFIG_HOME. The caller keeps
# the window's pid in $app_pid: it is stopped at exit before the display.
# text_of KEY and center_of KEY read the window's TOVIRA_WIDGET_RECTS file,
# $rects; $frames is the place for its TOVIRA_FRAME_LOG. frame_summary
# prints the median, p95 and maximum of one column of frame times.
work=$(mktemp -d "${TMPDIR:-/tmp}/tovira-${1:?usage: source xvfb_session.sh NAME}.XXXXXX")
xvfb_pid="" app_pid=""
stop() { [[ -n $1 ]] || return 0; kill "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }
cleanup() { stop "$app_pid"; stop "$xvfb_pid"; rm -rf "$work"; }
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1280x960x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
export XDG_CONFIG_HOME=$work/config NO_AT_BRIDGE=1
rects=$work/rects.txt frames=$work/frames.txt

text_of() { grep -P "^text\t$1\t" "$rects" 2>/dev/null | head -n1 | cut -f3- || true; }
center_of() { grep -P "^rect\t$1\t" "$rects" 2>/dev/null | head -n1 | awk -F'\t' '{ printf "%d %d\n", ($3+$5)/2, ($4+$6)/2 }'; }

# frame_summary FILE COLUMN NAME: FILE holds microseconds, one frame a line.
frame_summary() {
  awk -v c="$2" '{ print $c }' "$1" | sort -n | awk -v name="$3" '
    { v[NR] = $1 }
    END {
      if (NR == 0) { print name ": no frames"; exit }
      p = int(NR * 0.95 + 0.5); if (p < 1) p = 1
      printf "%s over %d frames: median %.2f ms, p95 %.2f ms, max %.2f ms\n", name, NR, v[int((NR + 1) / 2)] / 1000, v[p] / 1000, v[NR] / 1000
    }'
}
