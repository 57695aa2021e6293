# check DESCRIPTION COMMAND...: runs the command, says "ok" or "FAILED" with
# the description, and counts failures in `failures`, so that one run of a
# Windows test reports every check. Sourced by the test scripts here, with
# the helpers for starting, bounding and stopping programs.
# shellcheck source=../processes.sh
source "$(dirname "${BASH_SOURCE[0]}")/../processes.sh"
failures=0
check() {  # check DESCRIPTION COMMAND...: runs it, reports, counts failures
  local what=$1
  shift
  if "$@"; then echo "ok: $what"; else echo "FAILED: $what" >&2; failures=$((failures + 1)); fi
}
