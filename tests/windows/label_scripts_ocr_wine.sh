#!/usr/bin/env bash
# Labels the Windows code composes for a Japanese, an Arabic and a Hebrew
# name, with the fonts of the Wine prefix, read back by OCR in that script.
# The landscape label turns the name a quarter clockwise, so its column is
# cut out, turned back and enlarged before it is read. Labels and crops are
# kept in the artifacts folder.
#
#   label_scripts_ocr_wine.sh WINE_RUN WINEPREFIX MAKE_LABEL_EXE ARTIFACTS
set -euo pipefail
wine_run=$1 prefix=$2 make_label=$3 artifacts=$4
rm -rf "$artifacts" && mkdir -p "$artifacts"
# shellcheck source=checks.sh
source "$(dirname "$0")/checks.sh"
for tool in tesseract convert; do
  command -v $tool >/dev/null || { echo "FAILED: $tool is not installed" >&2; exit 1; }
done

reads_back() {  # reads_back LANGUAGE FIRST LAST
  local language=$1 first=$2 last=$3 label="$artifacts/label-$1.png" crop="$artifacts/name-$1.png" text
  bounded 120 "make_label.exe" "$wine_run" "$prefix" "$make_label" 'Z:'"$label" 'mailto:?body=OCR%20test' \
    "$first" "$last" || return 1
  # The name column is the right 38 % of the 567-dot label.
  convert "$label" -gravity East -crop 38%x100%+0+0 +repage -rotate -90 -filter point -resize 300% \
    -bordercolor white -border 30 "$crop"
  text=$(tesseract "$crop" - -l "$language" --psm 6 2>/dev/null | tr -d ' \n\f')
  echo "$language read back: $text"
  [[ $text == *"$first"* && $text == *"$last"* ]]
}

check "a Japanese name reads back" reads_back jpn "さくら" "山田"
check "an Arabic name reads back" reads_back ara "ليلى" "حداد"
check "a Hebrew name reads back" reads_back heb "נועה" "כהן"
exit $((failures > 0))
