#!/usr/bin/env bash
# Writes THIRD-PARTY-NOTICES.txt for the Windows programs of a cross build.
#
#   scripts/windows-notices.sh BUILD_DIR > THIRD-PARTY-NOTICES.txt
#   scripts/windows-notices.sh --names BUILD_DIR   # the section names only
#   scripts/windows-notices.sh --lgpl BUILD_DIR    # the linked libraries under
#                                                  # the LGPL, whose tarballs
#                                                  # the sources zip carries
#   scripts/windows-notices.sh --lgpl-to FILE BUILD_DIR > THIRD-PARTY-NOTICES.txt
#                                  # the notices, and those libraries into FILE
#                                  # (reading the linker maps once for both)
#
# The programs are linked statically, so what they contain is what their
# linker maps (BUILD_DIR/link-maps/*.map) say was pulled from static archives.
# packaging/windows/third-party.txt says which library each archive belongs
# to, under which licence, and where its licence text lies: in the library's
# Debian orig tarball (fetched by scripts/debian-source.sh, checked against
# scripts/debian-sources.lock), in an installed Debian package, or in this
# repository. Every text is copied from there, never written here. An archive
# outside the build tree that no entry claims is an error: a library added to
# the build cannot ship without its notice.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
table="$root/packaging/windows/third-party.txt"
lock="$here/debian-sources.lock"

mode=notices
lgpl_file=""
case ${1:-} in
  --names) mode=names; shift ;;
  --lgpl) mode=lgpl; shift ;;
  --lgpl-to) lgpl_file=${2:?--lgpl-to needs a file}; shift 2 ;;
esac
build=$(cd "${1:?usage: windows-notices.sh [--names | --lgpl] BUILD_DIR}" && pwd)
die() { echo "windows-notices: $*" >&2; exit 1; }

shopt -s nullglob
maps=("$build"/link-maps/*.map)
shopt -u nullglob
[[ ${#maps[@]} -gt 0 ]] || die "$build/link-maps has no linker maps; is it a Windows build?"

# The table: NAME SOURCE ARCHIVES LICENCE... TEXTS (LICENCE may hold spaces).
names=()
declare -A source archives licence texts
while read -r name src globs rest; do
  [[ -z $name || $name == \#* ]] && continue
  names+=("$name")
  source[$name]=$src archives[$name]=$globs
  texts[$name]=${rest##* } licence[$name]=${rest% *}
  licence[$name]=${licence[$name]%"${licence[$name]##*[![:space:]]}"}
done <"$table"

# owner ARCHIVE(MEMBER): the entry claiming it, "" for the project's own
# code. A pattern matches the archive's path or, for data compiled into one
# of the project's archives, ARCHIVE:MEMBER.
owner() {
  local archive=${1%(*} member name pattern patterns
  [[ $archive == */* ]] || archive=./$archive
  member=$archive:${1##*(}
  member=${member%)}
  for name in "${names[@]}"; do
    IFS=, read -ra patterns <<<"${archives[$name]}"
    for pattern in "${patterns[@]}"; do
      # shellcheck disable=SC2053  # the pattern is a glob on purpose
      [[ $archive == $pattern || $member == $pattern ]] && { echo "$name"; return; }
    done
  done
  # Relative paths are the build tree's own libraries, as CMake links them.
  [[ $archive == /* && $archive != "$build"/* ]] && return 1
  echo ""
}

declare -A linked_into
for map in "${maps[@]}"; do
  program=$(basename "$map" .map)
  # "Archive member included to satisfy reference by file": ARCHIVE(MEMBER),
  # with "dir/../" taken out of the compiler's own library paths.
  while read -r member; do
    name=$(owner "$member") ||
      die "$program links ${member%(*}, which no entry of packaging/windows/third-party.txt claims"
    [[ -z $name ]] && continue
    case " ${linked_into[$name]:-} " in *" $program "*) ;; *) linked_into[$name]+=" $program" ;; esac
  done < <(grep -oE '^[^[:space:]]+\.a\([^)]*\)' "$map" | sed -E ':a; s#/[^/.][^/]*/\.\./#/#; ta' | LC_ALL=C sort -u)
done

shown=()
for name in "${names[@]}"; do
  [[ -n ${linked_into[$name]:-} ]] && shown+=("$name")
done
if [[ $mode == names ]]; then
  printf '%s\n' "${shown[@]}"
  exit 0
fi
lgpl_names() {
  local name
  for name in "${shown[@]}"; do
    [[ ${licence[$name]} == *LGPL* ]] || continue
    # The sources zip can only carry what the lock file pins.
    [[ ${source[$name]} == lock ]] || die "$name is under the LGPL but not built from a locked Debian tarball"
    echo "$name"
  done
}
if [[ $mode == lgpl ]]; then
  lgpl_names
  exit 0
fi
if [[ -n $lgpl_file ]]; then
  names_under_lgpl=$(lgpl_names) || exit 1
  printf '%s\n' "$names_under_lgpl" >"$lgpl_file"
fi

version=$(sed -n 's/.*kVersion = "\(.*\)";.*/\1/p' "$build/generated/tovira/version.hpp")
[[ -n $version ]] || die "$build is no configured Tovira QR build"
rule=$(printf '%.0s=' {1..76})
lgpl=""
for name in "${shown[@]}"; do
  [[ ${licence[$name]} == *LGPL* ]] && lgpl+="${lgpl:+, }$name"
done

cat <<EOF_HEADER
Third-party software in Tovira QR $version for Windows
$rule

tovira-qr.exe and labelprinter.exe are linked statically: they contain the
libraries and data listed below. Tovira QR itself is under the MIT licence
(LICENSE.txt). Each section names one library, its version and licence, the
programs that contain it, where its exact source is, and the full text of its
licence as found in that source.

Sources, and rebuilding with a modified library
-----------------------------------------------
The complete source of Tovira QR $version and the unchanged source tarballs
of the libraries under the GNU LGPL (${lgpl:-none}) are in
tovira-qr-$version-windows-sources.zip, published beside this package; its
SOURCES.txt says step by step how to relink the programs with a modified
library. In that source, scripts/build-windows.sh builds each library whose
section names an orig tarball from that tarball (pinned by SHA-256 in
scripts/debian-sources.lock, one build recipe each in scripts/windows-deps.sh)
and links both programs with them and with the runtime libraries of Debian's
cross compiler, whose packages are named in their sections. To use a
modified version of a library, change its source or its recipe and run
scripts/build-windows.sh again: it rebuilds that library and relinks the
programs with it.
EOF_HEADER

# lock_field NAME N: field N (2 suite, 3 version, 4 tarball, 5 SHA-256).
lock_field() { awk -v n="$1" -v f="$2" '$1 == n { print $f }' "$lock"; }

for name in "${shown[@]}"; do
  src=${source[$name]}
  tarball=""
  case $src in
    lock)
      v=$(lock_field "$name" 3)
      [[ -n $v ]] || die "$name is not in $lock"
      where="Debian source package $name, version $v (Debian $(lock_field "$name" 2)),
              orig tarball $(lock_field "$name" 4),
              SHA-256 $(lock_field "$name" 5)"
      tarball=$(bash "$here/debian-source.sh" "$name") || die "cannot fetch the source of $name"
      ;;
    deb:*)
      package=${src#deb:}
      read -r v source_package source_version < <(dpkg-query -W -f='${Version} ${source:Package} ${source:Version}\n' "$package") ||
        die "the Debian package $package is not installed"
      where="Debian source package $source_package, version $source_version
              (built as the Debian package $package $v)"
      ;;
    asset:*)
      v=${src#asset:}
      where="this program's source (embedded as data)"
      ;;
    *) die "$name: unknown source $src" ;;
  esac
  contained=${linked_into[$name]}
  printf '\n\n%s\n%s %s\n%s\n' "$rule" "$name" "$v" "$rule"
  printf 'Licence:      %s\n' "${licence[$name]}"
  printf 'Contained in: %s\n' "$(sed 's/^ //; s/ /, /g' <<<"$contained")"
  printf 'Source:       %s\n' "$where"
  IFS=, read -ra files <<<"${texts[$name]}"
  for file in "${files[@]}"; do
    printf '\n--- %s ---\n\n' "$file"
    case $src in
      lock)
        if [[ $file == /* ]]; then
          cat "$file"
        else
          tar -xOf "$tarball" --wildcards --no-wildcards-match-slash "*/$file" ||
            die "$(basename "$tarball") has no $file"
        fi ;;
      asset:*) cat "$root/$file" ;;
      *) cat "$file" ;;
    esac
  done
done
