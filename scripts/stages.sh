# Stage bookkeeping for the test scripts, sourced, not run: each stage's wall
# time and result go to one file, and the table at the end is printed from it.
# Scripts started by a stage (build-windows.sh) add their own rows to the same
# file through $TOVIRA_STAGE_LOG.
#
#   stage NAME COMMAND [ARGS...]   runs the command, records the row, returns its status
#   stage_row NAME SECONDS STATUS  records a row measured elsewhere
#   stage_table                    prints the rows
#
# A failing stage returns its status: the caller decides whether the run goes
# on, but the row stays marked FAILED, and the caller's exit status must say so.

: "${TOVIRA_STAGE_LOG:=$(mktemp "${TMPDIR:-/tmp}/tovira-stages.XXXXXX")}"
export TOVIRA_STAGE_LOG

stage_now() { date +%s.%N; }
stage_since() { awk -v a="$1" -v b="$(stage_now)" 'BEGIN { printf "%.0f", b - a }'; }

stage_row() {  # NAME SECONDS STATUS
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$TOVIRA_STAGE_LOG"
}

stage() {  # NAME COMMAND [ARGS...]
  local name=$1 started status=0
  shift
  started=$(stage_now)
  "$@" || status=$?
  stage_row "$name" "$(stage_since "$started")" "$([[ $status -eq 0 ]] && echo ok || echo FAILED)"
  return $status
}

stage_table() {
  awk -F'\t' '
    function clock(s) { return sprintf("%d:%02d", int(s / 60), s % 60) }
    { rows[NR] = $0 }
    END {
      printf "\n%-44s %8s  %s\n", "stage", "wall", "result"
      for (i = 1; i <= NR; i++) {
        split(rows[i], f, "\t")
        printf "%-44s %8s  %s\n", f[1], clock(f[2]), f[3]
      }
    }' "$TOVIRA_STAGE_LOG"
}
