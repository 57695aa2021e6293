// The message a finder's mail app shows for a mailto: link, read back from
// the link itself (not rebuilt from the record), so the parent checks exactly
// what the code carries.
#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace tovira {

struct FinderMessage {
  // The recipients as a mail app lists them: the addresses before "?" and in
  // every "to" field, decoded and joined by ", "; empty when there are none.
  std::string to;
  std::string subject;                  // decoded; empty when absent
  std::vector<std::string> body_lines;  // decoded body split at line feeds (CR LF too)
};

// Reads a link of the form "mailto:ADDRESSES?field=value&…". Percent escapes
// are decoded as UTF-8 bytes; a decoded text that is not valid UTF-8 shows
// U+FFFD where its bad bytes were. Fields other than to, subject and body are
// ignored, as mail apps ignore the ones they do not know. The error, one
// sentence, when the text is not a mailto: link or holds a broken escape
// ("%4" or "%G1"): "This link is not a mailto: link." /
// "This link holds a broken percent escape."
[[nodiscard]] std::expected<FinderMessage, std::string> read_mailto(std::string_view uri);

// The percent-decoded bytes of a link component; none for a broken escape.
[[nodiscard]] std::expected<std::string, std::string> percent_decode(std::string_view text);

}  // namespace tovira
