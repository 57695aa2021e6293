# shellcheck shell=bash
# Helpers for test scripts that start other programs. Sourced by the
# end-to-end and Wine scripts. Every wait here has a bound in seconds, so a
# helper that hangs fails the test at once, by name, rather than at CTest's
# time limit.

alive() {  # alive PID: the process exists and has not ended (a zombie has)
  local stat
  { read -r stat <"/proc/$1/stat"; } 2>/dev/null || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}

stop() {  # stop PID: TERM, KILL after 5 s if still there, then reap it
  local pid=$1 i
  [[ -n $pid ]] || return 0
  kill "$pid" 2>/dev/null || true
  for ((i = 0; i < 50; i++)); do
    alive "$pid" || break
    sleep 0.1
  done
  alive "$pid" && kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null || true
}

# bounded SECONDS WHAT COMMAND...: runs an outside program (not a shell
# function), stopped after SECONDS with all it started (KILL 5 s later if
# it holds on). Running out of time says "WHAT did not end within SECONDS s"
# on standard error and returns 124; otherwise the program's own status.
bounded() {
  local seconds=$1 what=$2 rc=0
  shift 2
  timeout -k 5 "$seconds" "$@" || rc=$?
  if ((rc == 124 || rc == 137)); then
    echo "FAILED: $what did not end within $seconds s" >&2
    return 124
  fi
  return "$rc"
}

# first_line SECONDS FILE: waits until FILE holds a whole first line and
# prints it; returns 1 after SECONDS without one.
first_line() {
  local deadline=$((SECONDS + $1)) file=$2 line
  while ((SECONDS < deadline)); do
    # read succeeds only once the line's end is there: no half-written line
    if [[ -f $file ]] && IFS= read -r line <"$file"; then
      printf '%s\n' "$line"
      return 0
    fi
    sleep 0.05
  done
  return 1
}
