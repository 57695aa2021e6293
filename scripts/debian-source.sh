#!/usr/bin/env bash
# Fetches the orig tarball of a Debian source package, checked against the
# SHA-256 committed in scripts/debian-sources.lock, and prints its path.
#
#   scripts/debian-source.sh NAME
#
# The lock file names the suite and the expected tarball for NAME. Tarballs are
# kept in $TOVIRA_SOURCE_CACHE (default ~/.cache/tovira-qr/debian-sources), so
# a rebuild or a fresh clone on the same machine does not fetch again. Only
# when a tarball is missing does the script add a deb-src entry for the suite
# (reusing the URIs of the machine's configured Debian archive), run
# `apt-get update` once, and download through apt's own helper.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lock="$here/debian-sources.lock"
name=${1:?usage: debian-source.sh NAME}
cache=${TOVIRA_SOURCE_CACHE:-${HOME:-/root}/.cache/tovira-qr/debian-sources}

read -r suite version file sha256 < <(awk -v n="$name" '$1 == n { print $2, $3, $4, $5 }' "$lock") || true
if [[ -z "${sha256:-}" ]]; then
  echo "debian-source: $name is not in $lock" >&2
  exit 1
fi

target="$cache/$file"
verified() { [[ -f "$target" ]] && echo "$sha256  $target" | sha256sum --check --status; }
if verified; then
  echo "$target"
  exit 0
fi

# The deb-src entry reuses the machine's Debian archive: its URIs come from the
# configured sources, so no host name is written into this repository.
archive_uris() {
  local uris=""
  if [[ -f /etc/apt/sources.list.d/debian.sources ]]; then
    uris=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) print $i }' \
      /etc/apt/sources.list.d/debian.sources | sort -u | tr '\n' ' ')
  fi
  if [[ -z "$uris" && -f /etc/apt/sources.list ]]; then
    uris=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /:\/\//) { print $i; break } }' \
      /etc/apt/sources.list | sort -u | tr '\n' ' ')
  fi
  echo "$uris"
}

print_uris() { apt-get source --print-uris -qq "$name/$suite" 2>/dev/null || true; }

line=$(print_uris | grep -F " $file " || true)
if [[ -z "$line" ]]; then
  if [[ "$(id -u)" -ne 0 ]]; then
    echo "debian-source: $name/$suite needs a deb-src entry; run this script as root once" >&2
    exit 1
  fi
  uris=$(archive_uris)
  if [[ -z "$uris" ]]; then
    echo "debian-source: no Debian archive is configured for apt" >&2
    exit 1
  fi
  entry=/etc/apt/sources.list.d/tovira-qr-sources.sources
  suites=$(awk '!/^#/ && NF { print $2 }' "$lock" | sort -u | tr '\n' ' ')
  {
    echo "# Source packages that Tovira QR builds from (scripts/debian-source.sh)."
    echo "Types: deb-src"
    echo "URIs: $uris"
    echo "Suites: $suites"
    echo "Components: main"
    echo "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"
  } > "$entry"
  apt-get update -qq >&2
  line=$(print_uris | grep -F " $file " || true)
fi
if [[ -z "$line" ]]; then
  echo "debian-source: apt lists no $file for $name/$suite" >&2
  exit 1
fi

uri=$(echo "$line" | awk '{ gsub(/\x27/, "", $1); print $1 }')
listed=$(echo "$line" | awk '{ print $4 }')
if [[ "$listed" != "SHA256:$sha256" ]]; then
  echo "debian-source: apt lists $listed for $file, the lock file says SHA256:$sha256" >&2
  exit 1
fi
mkdir -p "$cache"
/usr/lib/apt/apt-helper -o APT::Sandbox::User=root download-file "$uri" "$target.part" "SHA256:$sha256" >&2
mv "$target.part" "$target"
verified || { echo "debian-source: $target does not match its SHA-256" >&2; exit 1; }
echo "$target"
