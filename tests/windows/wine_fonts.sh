#!/usr/bin/env bash
# Installs Noto fonts into the Wine prefix's font folder, where the Windows
# font finder looks, as the Windows tests of label text need: one font per
# script those tests draw or ask for. Javanese stays out on purpose: the
# tests name it as a script no installed font draws.
#
#   wine_fonts.sh WINEPREFIX
#
# Copies only what is missing or changed, so a prefix shared between builds
# is set up once.
set -euo pipefail
prefix=${1:?usage: wine_fonts.sh WINEPREFIX}
fonts="$prefix/drive_c/windows/Fonts"
mkdir -p "$fonts"
wanted=(
  NotoSans-Regular.ttf NotoSansCJK-Regular.ttc NotoColorEmoji.ttf
  NotoSansSymbols-Regular.ttf NotoSansSymbols2-Regular.ttf
  NotoSansArabic-Regular.ttf NotoSansHebrew-Regular.ttf NotoSansDevanagari-Regular.ttf
  NotoSansBengali-Regular.ttf NotoSansTamil-Regular.ttf NotoSansThai-Regular.ttf NotoSansLao-Regular.ttf
  NotoSansGeorgian-Regular.ttf NotoSansArmenian-Regular.ttf NotoSansEthiopic-Regular.ttf
  NotoSansSinhala-Regular.ttf NotoSansKhmer-Regular.ttf
  NotoSansTelugu-Regular.ttf NotoSansGurmukhi-Regular.ttf NotoSansMalayalam-Regular.ttf
  NotoSansMyanmar-Regular.ttf NotoSansGujarati-Regular.ttf
)
for name in "${wanted[@]}"; do
  source=$(find /usr/share/fonts/opentype/noto /usr/share/fonts/truetype/noto -name "$name" -print -quit 2>/dev/null)
  if [[ -z "$source" ]]; then
    echo "wine_fonts: $name is not installed (scripts/deps.sh installs the Noto fonts)" >&2
    exit 1
  fi
  cmp -s "$source" "$fonts/$name" || cp "$source" "$fonts/$name"
done
echo "wine_fonts: ${#wanted[@]} fonts in $fonts"
