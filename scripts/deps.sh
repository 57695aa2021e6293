#!/usr/bin/env bash
# Installs the Debian packages of the given groups (build, test) that are
# missing. Quiet and quick when everything is present; runs `apt-get update`
# once, only when something has to be installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build)

wanted=()
while read -r group package; do
  [[ -z "$group" || "$group" == \#* ]] && continue
  for g in "${groups[@]}"; do
    [[ "$g" == "$group" ]] && wanted+=("$package")
  done
done < "$here/packages.txt"

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ "$status" == "installed" ]] || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages: ${missing[*]}" >&2
  echo "Install them as root: apt-get install ${missing[*]}" >&2
  exit 1
fi
echo "Installing Debian packages: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "${missing[@]}" >/dev/null
