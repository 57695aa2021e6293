// The file names the save dialogs propose, built from the child's name so
// that the files of two children do not replace each other: "mia-qr.png",
// "mia-sticker.png", "mia-label-50x30.png", "mia-record.txt". Pure.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "label/label.hpp"

namespace tovira {

enum class SavedFile : std::uint8_t { QrCode, Sticker, Label, Record };

// Used when the name gives nothing usable: "tovira-qr.png",
// "tovira-sticker.png", "tovira-m2-label.png", "tovira-record.txt".
inline constexpr std::string_view kFallbackFileStem = "tovira";
// Long enough for any given name; the suffix and extension come on top.
inline constexpr std::size_t kMaxFileStemBytes = 40;

// `name` made safe as the start of a file name on Windows, macOS and Linux,
// or "" when nothing usable is left:
//  - letters of the Latin, Greek and Cyrillic alphabets in lower case (two
//    names differing in case would be one file on Windows and macOS);
//  - each run of white space, dots and the characters that Windows reserves
//    (< > : " / \ | ? *) becomes one '-', so the only dot of the file name is
//    the extension's and no part before it can be a device name (CON, NUL,
//    COM1, ...); no '-' at either end;
//  - control and invisible formatting characters (bidirectional marks, zero
//    width joiners, the byte-order mark) and malformed UTF-8 are dropped;
//  - at most kMaxFileStemBytes bytes, cut between two characters.
// Every other character (accented letters, other scripts, emoji) is kept.
[[nodiscard]] std::string file_name_stem(std::string_view name);

// The proposed name for `file`: the stem of `child_name` (or the fallbacks
// above) with "-qr.png", "-sticker.png", "-label-WxH.png" for `preset`
// (e.g. "-label-50x30.png") or "-record.txt".
[[nodiscard]] std::string proposed_file_name(SavedFile file, std::string_view child_name,
                                             LabelPreset preset = LabelPreset::Mm50x30);

}  // namespace tovira
