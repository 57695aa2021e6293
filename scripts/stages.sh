# Stage bookkeeping for the test scripts, sourced, not run: each stage's wall
# time, the processor time it used (all cores, user + system) and its result
# go to one file, and the table at the end is printed from it.
# Scripts started by a stage (build-windows.sh) add their own rows to the same
# file through $TOVIRA_STAGE_LOG.
#
#   stage NAME COMMAND [ARGS...]   runs the command in a subshell, records the
#                                  row, returns its status
#   stage_row NAME SECONDS STATUS [CPU SECONDS]
#                                  records a row measured elsewhere
#   stage_table                    prints the rows
#
# A failing stage returns its status: the caller decides whether the run goes
# on, but the row stays marked FAILED, and the caller's exit status must say so.

: "${TOVIRA_STAGE_LOG:=$(mktemp "${TMPDIR:-/tmp}/tovira-stages.XXXXXX")}"
export TOVIRA_STAGE_LOG

stage_now() { date +%s.%N; }
stage_since() { awk -v a="$1" -v b="$(stage_now)" 'BEGIN { printf "%.0f", b - a }'; }

stage_row() {  # NAME SECONDS STATUS [CPU SECONDS]
  printf '%s\t%s\t%s\t%s\n' "$1" "$2" "$3" "${4:-}" >>"$TOVIRA_STAGE_LOG"
}

# Seconds of processor time in the output of `times`: its second line, the
# finished children's "0m12.345s 0m1.234s" (user, system).
stage_cpu_seconds() {
  awk 'NR == 2 {
    total = 0
    for (i = 1; i <= 2; i++) { split($i, p, /[ms]/); total += p[1] * 60 + p[2] }
    printf "%.0f", total
  }' "$1"
}

stage() {  # NAME COMMAND [ARGS...]
  local name=$1 started status=0 cpu_file
  shift
  started=$(stage_now)
  cpu_file=$(mktemp "${TMPDIR:-/tmp}/tovira-stage-cpu.XXXXXX")
  # In a subshell, whose `times` count only this command's processes (and
  # only in that shell itself: a pipe would run it in a fresh one).
  ( set +e; "$@"; result=$?; times >"$cpu_file"; exit $result ) || status=$?
  stage_row "$name" "$(stage_since "$started")" "$([[ $status -eq 0 ]] && echo ok || echo FAILED)" \
    "$(stage_cpu_seconds "$cpu_file")"
  rm -f "$cpu_file"
  return $status
}

stage_table() {
  awk -F'\t' '
    function clock(s) { return sprintf("%d:%02d", int(s / 60), s % 60) }
    { rows[NR] = $0 }
    END {
      printf "\n%-44s %8s %8s  %s\n", "stage", "wall", "cpu", "result"
      for (i = 1; i <= NR; i++) {
        split(rows[i], f, "\t")
        printf "%-44s %8s %8s  %s\n", f[1], clock(f[2]), f[4] == "" ? "" : clock(f[4]), f[3]
      }
    }' "$TOVIRA_STAGE_LOG"
}
