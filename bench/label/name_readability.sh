#!/usr/bin/env bash
# How small can a name be printed and still read? Renders two names in each
# of eleven scripts as the printer prints them (label_name_render: printed dots at
# 300 dpi, no enlargement) at text sizes from 10 to 32 dots, reads each back
# with Tesseract in its language, and prints which sizes read back whole,
# and per script the smallest size from which every larger one reads.
# kSmallestReadableNameSize (src/label/include/label/label_plan.hpp) is
# chosen from this table.
#
# usage: bench/label/name_readability.sh [BUILD_DIR]   (default build-test,
#        configured with -DTOVIRA_BUILD_BENCHMARKS=ON; needs the tesseract-ocr
#        language packs of the test group in scripts/packages.txt)
set -euo pipefail
export LC_ALL=C.UTF-8
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-test}
render=$build/bench/label/label_name_render
[[ -x $render ]] || { echo "no $render (build the label_name_render target with TOVIRA_BUILD_BENCHMARKS=ON)" >&2; exit 2; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

sizes=(10 12 14 16 18 20 22 24 26 28 32)
"$render" "$out" "${sizes[@]}" <<'NAMES'
eng	Olivia Johnson
eng	Maximilian Brooks
pol+ces	Łucja Dvořák
pol+ces	Zuzana Kowalska
vie	NGUYỄN Thị Ánh
vie	Trần Văn Đức
jpn	山田 花子
jpn	さくら 佐藤
chi_sim	王小明
chi_sim	欧阳静怡
ara	ليلى حداد
ara	محمد سمير
heb	נועה כהן
heb	דוד לוי
hin	अनन्या शर्मा
hin	राहुल कुमार
tha	สมชาย ใจดี
tha	มานี รักไทย
tel	లక్ష్మి రెడ్డి
tel	రవి కుమార్
mya	အောင် မြင့်
mya	သီတာ ဝင်း
NAMES

languages=$(cut -f1 "$out/manifest.tsv" | sort -u)
for language in $languages; do
  awk -F'\t' -v l="$language" -v d="$out" '$1 == l { print d "/" $3 }' "$out/manifest.tsv" >"$out/$language.list"
done
printf '%s\n' $languages | OMP_THREAD_LIMIT=1 xargs -P 2 -I{} \
  sh -c 'tesseract "$1/$2.list" "$1/$2" -l "$2" --psm 7 >/dev/null 2>&1' _ "$out" {}

printf '%-10s' "size (dots)"; printf '%5s' "${sizes[@]}"; printf '   smallest  name\n'
printf '%-10s' "size (mm)"
for s in "${sizes[@]}"; do printf '%5s' "$(awk -v s="$s" 'BEGIN { printf "%.1f", s * 25.4 / 300 }')"; done
echo
declare -A read_at=()
for language in $languages; do
  mapfile -t -d $'\f' pages <"$out/$language.txt" || true
  mapfile -t rows < <(awk -F'\t' -v l="$language" '$1 == l { print $2 "\t" $4 }' "$out/manifest.tsv")
  i=0 previous=""
  while ((i < ${#rows[@]})); do
    name=${rows[$i]#*$'\t'}
    want=$(printf '%s' "$name" | tr -d ' ')
    line="" smallest=""
    for s in "${sizes[@]}"; do
      got=$(printf '%s' "${pages[$i]:-}" | tr -d ' \n')
      if [[ $got == "$want" ]]; then
        line+=$(printf '%5s' ok)
        read_at[$s]=$((${read_at[$s]:-0} + 1))
        [[ -n $smallest ]] || smallest=$s
      else
        line+=$(printf '%5s' -)
        smallest=""
      fi
      i=$((i + 1))
    done
    printf '%-10s%s   %-8s  %s\n' "$language" "$line" "${smallest:-never}" "$name"
    names=$((${names:-0} + 1))
  done
done
printf '%-10s' "read/$names"
for s in "${sizes[@]}"; do printf '%5s' "${read_at[$s]:-0}"; done
echo
