/*
 * Escapes a field's value and reads it back. Escaping cuts the value into UTF-8 steps, finds the
 * white space runs at both ends, and only then writes, because a blank's form depends on its
 * position. Unescaping is one pass over the bytes that ignores position, so it also accepts
 * escapes the writer would not choose.
 */
#include "value_escape.hpp"

#include <cstddef>
#include <vector>

#include "text/ascii.hpp"
#include "text/utf8.hpp"
#include "text/white_space.hpp"

namespace tovira {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Byte 0xA0 gives \xA0: the high half, 10, picks A and the low half, 0, picks 0.
void append_byte_escape(std::string& out, unsigned char byte) {
  out += "\\x";
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

void append_bytes_escaped(std::string& out, std::string_view bytes) {
  for (const char byte : bytes) append_byte_escape(out, static_cast<unsigned char>(byte));
}

// Scalars that would break the line, hide in an editor or be rewritten by one.
bool needs_byte_escape(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

void append_scalar(std::string& out, std::string_view bytes, char32_t c, bool at_edge) {
  switch (c) {
    case U'\\': out += "\\\\"; return;
    case U'\n': out += "\\n"; return;
    case U'\r': out += "\\r"; return;
    case U'\t': out += "\\t"; return;
    case U' ': out += at_edge ? "\\s" : " "; return;
    default: break;
  }
  // The whole sequence is escaped byte by byte: U+00A0 at an edge becomes \xC2\xA0, while between
  // words it is copied as it is.
  if (needs_byte_escape(c) || (at_edge && is_white_space(c))) return append_bytes_escaped(out, bytes);
  out += bytes;
}

}  // namespace

void append_escaped(std::string& out, std::string_view value) {
  struct Piece {
    std::string_view bytes;
    Utf8Step step;
  };
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < value.size();) {
    const Utf8Step step = decode_utf8_at(value, at);
    pieces.push_back({value.substr(at, step.length), step});
    at += step.length;
  }
  const auto blank = [](const Piece& p) { return p.step.valid && is_white_space(p.step.scalar); };
  std::size_t first = 0;
  while (first < pieces.size() && blank(pieces[first])) ++first;
  // For a value of blanks alone, first already equals the size, so end stays there and every piece
  // counts as leading.
  std::size_t end = pieces.size();
  while (end > first && blank(pieces[end - 1])) --end;

  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& piece = pieces[i];
    if (!piece.step.valid) {
      append_bytes_escaped(out, piece.bytes);
      continue;
    }
    // For " a b " first is 1 and end is 4, which gives \sa b\s.
    append_scalar(out, piece.bytes, piece.step.scalar, i < first || i >= end);
  }
}

std::optional<std::string> unescape(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != '\\') {
      value += text[at];
      continue;
    }
    if (++at == text.size()) return std::nullopt;
    switch (text[at]) {
      case '\\': value += '\\'; break;
      case 'n': value += '\n'; break;
      case 'r': value += '\r'; break;
      case 't': value += '\t'; break;
      case 's': value += ' '; break;
      case 'x': {
        // The index stands on the x, so three characters must remain: \x4 leaves two and is
        // refused.
        if (text.size() - at < 3) return std::nullopt;
        const auto high = hex_digit_value(text[at + 1]);
        const auto low = hex_digit_value(text[at + 2]);
        if (!high || !low) return std::nullopt;
        value += static_cast<char>((*high << 4) | *low);
        at += 2;
        break;
      }
      default: return std::nullopt;
    }
  }
  return value;
}

}  // namespace tovira
