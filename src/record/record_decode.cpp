#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "record/record_format.hpp"
#include "record_date.hpp"
#include "record_fields.hpp"
#include "text/utf8.hpp"
#include "value_escape.hpp"

namespace tovira {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::unexpected<RecordError> refuse(std::string message) { return std::unexpected(RecordError(std::move(message))); }

std::unexpected<RecordError> damaged(std::string fault) {
  return refuse("This record is damaged: " + std::move(fault) + ".");
}

std::string on_line(std::size_t number, std::string_view fault) {
  return "line " + std::to_string(number) + " " + std::string(fault);
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const Utf8Step step = decode_utf8_at(text, at);
    if (!step.valid) return false;
    at += step.length;
  }
  return true;
}

// The version that a first line announces: the format's name, one space and
// a version number written without leading zeros. Nothing for any other line.
// Versions too long to count come out as "newer" all the same.
std::optional<unsigned> announced_version(std::string_view line) {
  // The + 2 asks for the space and at least one digit, so digits.front() below has a character to
  // read.
  if (!line.starts_with(kRecordFormatName) || line.size() < kRecordFormatName.size() + 2) return std::nullopt;
  if (line[kRecordFormatName.size()] != ' ') return std::nullopt;
  const std::string_view digits = line.substr(kRecordFormatName.size() + 1);
  if (digits.front() == '0') return std::nullopt;
  unsigned version = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    // Keeps the number from overflowing while the remaining characters are still checked: 1234567
    // stays at 123456, which is above the known version all the same.
    if (version > 100000) continue;  // far beyond any version; stop counting
    version = version * 10 + static_cast<unsigned>(c - '0');
  }
  return version;
}

// The field a key names in a file of `version`; keys added later are unknown there.
std::optional<std::size_t> field_index(std::string_view key, unsigned version) {
  for (std::size_t i = 0; i < kRecordFields.size(); ++i)
    if (kRecordFields[i].key == key && kRecordFields[i].since <= version) return i;
  return std::nullopt;
}

// One line, without its line ending, and whether a line feed ended it.
struct Line {
  std::string_view text;
  bool ended = false;
};

Line next_line(std::string_view& rest) {
  const std::size_t feed = rest.find('\n');
  Line line{rest.substr(0, feed), feed != std::string_view::npos};
  rest.remove_prefix(line.ended ? feed + 1 : rest.size());
  // Editors on Windows may save CR LF; a value never holds a raw CR.
  if (line.ended && line.text.ends_with('\r')) line.text.remove_suffix(1);
  return line;
}

}  // namespace

RecordResult<ChildInfo> decode_record(std::string_view text) {
  if (text.size() > kMaxRecordBytes) return refuse("This file is too large to be a Tovira QR record.");
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());

  std::string_view rest = text;
  const Line header = next_line(rest);
  const std::optional<unsigned> version = announced_version(header.text);
  if (!version) return refuse("This file is not a Tovira QR record.");
  if (*version > kRecordFormatVersion) return refuse("This record was saved by a newer version of Tovira QR.");
  if (!header.ended) return damaged("it ends after its first line");

  ChildInfo info;
  std::array<bool, kRecordFields.size()> seen{};
  for (std::size_t number = 2; !rest.empty(); ++number) {
    const Line line = next_line(rest);
    if (!line.ended) return damaged("it ends in the middle of line " + std::to_string(number));
    if (!is_valid_utf8(line.text)) return damaged(on_line(number, "is not valid UTF-8 text"));

    const std::size_t colon = line.text.find(':');
    if (colon == std::string_view::npos) return damaged(on_line(number, "is not a field"));
    std::string_view value = line.text.substr(colon + 1);
    if (!value.empty() && !value.starts_with(' ')) return damaged(on_line(number, "is not a field"));
    if (!value.empty()) value.remove_prefix(1);

    const std::string_view key = line.text.substr(0, colon);
    const std::optional<std::size_t> index = field_index(key, *version);
    if (!index) return damaged(on_line(number, "holds an unknown field"));
    if (seen[*index]) return damaged(on_line(number, "repeats the field " + std::string(key)));
    seen[*index] = true;

    const RecordField& field = kRecordFields[*index];
    if (field.flag != nullptr) {
      // Left empty by hand, a choice is off.
      if (value != kYes && value != kNo && !value.empty())
        return damaged(on_line(number, "holds neither yes nor no"));
      info.*field.flag = value == kYes;
      continue;
    }
    if (field.text == nullptr) {
      if (value.empty()) continue;
      const auto date = parse_record_date(value);
      if (!date) return damaged(on_line(number, "holds no valid date"));
      info.date_of_birth = *date;
      continue;
    }
    std::optional<std::string> unescaped = unescape(value);
    if (!unescaped) return damaged(on_line(number, "has a bad escape sequence"));
    info.*field.text = std::move(*unescaped);
  }

  // Version 1 files were always written whole; from version 2 on a key left
  // out (by hand, or by a program that knows fewer) reads as empty or off.
  if (*version == 1) {
    for (std::size_t i = 0; i < kRecordFields.size(); ++i)
      if (kRecordFields[i].since == 1 && !seen[i])
        return damaged("the field " + std::string(kRecordFields[i].key) + " is missing");
  }
  return info;
}

}  // namespace tovira
