// The escapes that keep a field's value on one line of a record, readable in
// a text editor and safe from editors that trim or convert white space.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovira {

// Appends the escaped form of `value` (any bytes) to `out`:
//   "\\" a backslash, "\n" a line feed, "\r" a carriage return, "\t" a tab;
//   "\s" a space, used only in the leading and trailing runs of white space;
//   "\xHH" one byte, for bytes that are not well-formed UTF-8, for control
//   characters (C0, DEL, C1), for U+2028 and U+2029, which some editors take
//   for line breaks, and for other white space in the leading and trailing runs.
// Everything else is written as it is, so the output is always valid UTF-8.
void append_escaped(std::string& out, std::string_view value);

// The value an escaped text stands for, or nothing when it holds a backslash
// that starts none of the escapes above. Every other byte stands for itself.
[[nodiscard]] std::optional<std::string> unescape(std::string_view text);

}  // namespace tovira
