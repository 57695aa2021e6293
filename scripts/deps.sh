#!/usr/bin/env bash
# Installs the Debian packages of the given groups (build, test) that are
# missing, and for the build group fetches the Debian source tarballs that are
# compiled into the program (scripts/debian-source.sh). Quiet and quick when
# everything is present; runs `apt-get update` only when something has to be
# installed or fetched.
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
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing Debian packages: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Dear ImGui is compiled into the program from Debian's source package (built
# with 32-bit characters); the build unpacks the checked tarball from the cache.
for g in "${groups[@]}"; do
  if [[ "$g" == build ]]; then
    "$here/debian-source.sh" imgui >/dev/null
    break
  fi
done
