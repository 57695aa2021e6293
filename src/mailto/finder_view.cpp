/*
 * Turns a mailto: link into recipients, a subject and body lines. The link is cut at its raw
 * delimiters first and each piece is percent-decoded afterwards, so an escaped & or = inside a
 * value cannot split it. Decoded bytes pass through well_formed before they enter the message, and
 * the first broken escape met ends the reading with an error instead of a partial message.
 */
#include "mailto/finder_view.hpp"

#include "text/ascii.hpp"
#include "text/lines.hpp"
#include "text/utf8.hpp"

namespace tovira {
namespace {

constexpr std::string_view kScheme = "mailto:";
constexpr std::string_view kNotMailto = "This link is not a mailto: link.";
constexpr std::string_view kBrokenEscape = "This link holds a broken percent escape.";

// Malformed UTF-8 is shown, never passed on: a bad byte becomes U+FFFD.
std::string well_formed(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (const char32_t c : Utf8Scalars(bytes)) append_utf8(text, c);
  return text;
}

void add_recipients(std::string& to, std::string_view decoded) {
  // An empty path or to field adds nothing, so no stray comma appears; mailto:a?to=b gives "a, b".
  if (decoded.empty()) return;
  if (!to.empty()) to += ", ";
  to += well_formed(decoded);
}

}  // namespace

std::expected<std::string, std::string> percent_decode(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      bytes += text[i];
      continue;
    }
    // Both digits must be present: "%4" fails here, while "%41" goes on to give 4 * 16 + 1 = 65,
    // the letter A.
    if (i + 2 >= text.size()) return std::unexpected(std::string(kBrokenEscape));
    const std::optional<unsigned> high = hex_digit_value(text[i + 1]);
    const std::optional<unsigned> low = hex_digit_value(text[i + 2]);
    if (!high || !low) return std::unexpected(std::string(kBrokenEscape));
    bytes += static_cast<char>(*high * 16 + *low);
    // Skips the digits, so decoded output is never decoded again: "%2541" becomes "%41".
    i += 2;
  }
  return bytes;
}

std::expected<FinderMessage, std::string> read_mailto(std::string_view uri) {
  if (!starts_with_ignoring_case(uri, kScheme)) return std::unexpected(std::string(kNotMailto));
  std::string_view rest = uri.substr(kScheme.size());
  // A fragment is not part of the message.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  const std::size_t question = rest.find('?');
  const std::string_view path = rest.substr(0, question);
  std::string_view query = question == std::string_view::npos ? std::string_view{} : rest.substr(question + 1);

  FinderMessage message;
  const auto path_bytes = percent_decode(path);
  if (!path_bytes) return std::unexpected(path_bytes.error());
  add_recipients(message.to, *path_bytes);

  std::string body;
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view field = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    // Only the first = separates, so later ones belong to the value; a field without one is a name
    // with an empty value.
    const std::size_t equals = field.find('=');
    const auto name = percent_decode(field.substr(0, equals));
    const auto value = percent_decode(equals == std::string_view::npos ? std::string_view{} : field.substr(equals + 1));
    // This applies to fields that are otherwise ignored, too: a broken escape in an unknown field
    // rejects the whole link.
    if (!name) return std::unexpected(name.error());
    if (!value) return std::unexpected(value.error());
    // Field names are case-insensitive; the first subject and body count.
    const std::string lower = ascii_lowered(*name);
    // Being empty is what marks a subject or body as not yet given, so in "subject=&subject=Hi"
    // the second one is used.
    if (lower == "to")
      add_recipients(message.to, *value);
    else if (lower == "subject" && message.subject.empty())
      message.subject = well_formed(*value);
    else if (lower == "body" && body.empty())
      body = well_formed(*value);
  }
  for (const std::string_view line : split_lines(body)) message.body_lines.emplace_back(line);
  return message;
}

}  // namespace tovira
