#!/usr/bin/env bash
# Runs the tests labelled "nonroot" (permissions, exclusive ports) as user
# nobody: root passes every permission check, so these faults show only for
# an ordinary user. Each GoogleTest program runs once, filtered to its
# labelled tests, in a scratch folder of nobody's. Run by root; run by anyone
# else, the tests simply run as that user.
#
# usage: scripts/test-nonroot.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: $0 BUILD_DIR}")

scratch=$(mktemp -d "${TMPDIR:-/tmp}/tovira-nonroot.XXXXXX")
chmod 0755 "$scratch"

as_user=()
opened=()  # folders given search permission for this run
restore() {
  local dir
  for dir in "${opened[@]}"; do chmod o-x "$dir"; done
  rm -rf "$scratch"
}
trap restore EXIT
if [[ $(id -u) -eq 0 ]]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all --)
  chown nobody:nogroup "$scratch"
  # A clone in root's home is out of nobody's reach: let it pass through the
  # folders above the tree (search only, not listing) while the tests run.
  for tree in "$build" "$(cd "$(dirname "$0")/.." && pwd)"; do
    dir=$tree
    while [[ $dir != / ]]; do
      dir=$(dirname "$dir")
      if [[ $(( 0$(stat -c %a "$dir") & 1 )) -eq 0 ]] && [[ ! " ${opened[*]} " == *" $dir "* ]]; then
        chmod o+x "$dir"
        opened+=("$dir")
      fi
    done
  done
fi

# "program<TAB>filter" per GoogleTest program, from CTest's own test list.
plan=$(ctest --test-dir "$build" -L nonroot --show-only=json-v1 | python3 -c '
import json, sys
filters = {}
for test in json.load(sys.stdin)["tests"]:
    program, *args = test["command"]
    for arg in args:
        if arg.startswith("--gtest_filter="):
            filters.setdefault(program, []).append(arg[len("--gtest_filter="):])
for program, names in filters.items():
    print(program + "\t" + ":".join(names))
')
if [[ -z $plan ]]; then
  echo "no tests labelled nonroot in $build (is it built?)" >&2
  exit 1
fi

status=0
while IFS=$'\t' read -r program filter; do
  if ! "${as_user[@]}" test -x "$program"; then
    echo "nobody cannot run $program: the build tree must be readable by all" >&2
    status=1
    continue
  fi
  echo "== $(basename "$program") as $("${as_user[@]}" id -un)"
  (cd "$scratch" && "${as_user[@]}" env HOME="$scratch" TMPDIR="$scratch" "$program" --gtest_filter="$filter") || status=1
done <<<"$plan"
exit $status
