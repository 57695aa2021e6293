#!/usr/bin/env bash
# Reads the names of every script back from the labels the program prints:
# label_ocr_labels writes each line of each name as the printer prints it on
# 50 × 30, 40 × 30 and 50 × 70 mm, and the phone line of every label that
# prints one and of the sticker, and Tesseract reads them as single lines,
# one process per language for all its lines (a list of images, pages apart
# by a form feed), the languages in parallel. Each line must read back
# whole.
#
# usage: label_ocr.sh LABEL_OCR_LABELS OUT_DIR
set -euo pipefail
export LC_ALL=C.UTF-8
make_labels=$1 out=$2
rm -rf "$out" && mkdir -p "$out"
command -v tesseract >/dev/null || { echo "FAILED: tesseract is not installed" >&2; exit 1; }
"$make_labels" "$out"

languages=$(cut -f1 "$out/manifest.tsv" | sort -u)
installed=$(tesseract --list-langs 2>/dev/null | tail -n +2)
for language in $languages; do
  for pack in ${language//+/ }; do
    grep -qx "$pack" <<<"$installed" ||
      { echo "FAILED: Tesseract has no '$pack' language (install tesseract-ocr-${pack//_/-})" >&2; exit 1; }
  done
  awk -F'\t' -v l="$language" -v d="$out" '$1 == l { print d "/" $2 }' "$out/manifest.tsv" >"$out/$language.list"
done
# One Tesseract per language, two at a time; each keeps to one thread.
printf '%s\n' $languages | OMP_THREAD_LIMIT=1 xargs -P 2 -I{} \
  sh -c 'tesseract "$1/$2.list" "$1/$2" -l "$2" --psm 7 >/dev/null 2>"$1/$2.err"' _ "$out" {}

passed=0 failed=0
for language in $languages; do
  mapfile -t files < <(awk -F'\t' -v l="$language" '$1 == l { print $2 }' "$out/manifest.tsv")
  mapfile -t words < <(awk -F'\t' -v l="$language" '$1 == l { print $3 }' "$out/manifest.tsv")
  # Pages come apart at form feeds, in the order of the list.
  mapfile -t -d $'\f' pages <"$out/$language.txt" || true
  for i in "${!files[@]}"; do
    text=$(printf '%s' "${pages[$i]:-}" | tr -d ' \n')
    ok=1
    for word in ${words[$i]}; do [[ $text == *"$word"* ]] || ok=0; done
    if ((ok)); then
      passed=$((passed + 1))
      printf '%-24s read back: %s\n' "${files[$i]}" "$text"
    else
      failed=$((failed + 1))
      printf 'FAILED %-17s read back: %s (expected %s)\n' "${files[$i]}" "$text" "${words[$i]}"
    fi
  done
done
echo "label OCR: $passed passed, $failed failed"
((failed == 0))
