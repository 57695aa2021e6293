/*
 * Writes the header line, then one line for each entry of kRecordFields in table order, with text
 * escaped and the date formatted. A field without a value still gets its key and colon, because
 * decoding refuses a record that lacks one.
 */
#include <string>

#include "record/record_format.hpp"
#include "record_date.hpp"
#include "record_fields.hpp"
#include "value_escape.hpp"

namespace tovira {

RecordResult<std::string> encode_record(const ChildInfo& info) {
  std::string text(kRecordFormatName);
  text += ' ';
  text += std::to_string(kRecordFormatVersion);
  text += '\n';
  for (const RecordField& field : kRecordFields) {
    text += field.key;
    text += ':';
    if (field.text != nullptr) {
      // An empty value leaves no space behind the colon for an editor to trim.
      if (const std::string& value = info.*field.text; !value.empty()) {
        text += ' ';
        append_escaped(text, value);
      }
    } else if (info.date_of_birth) {
      const auto date = format_record_date(*info.date_of_birth);
      if (!date) return std::unexpected(RecordError("The date of birth is not a real calendar date."));
      text += ' ';
      text += *date;
    }
    text += '\n';
  }
  // Measured after escaping, which can make a value four times as long: one malformed byte becomes
  // "\xHH".
  if (text.size() > kMaxRecordBytes) return std::unexpected(RecordError("This record is too large to save."));
  return text;
}

}  // namespace tovira
