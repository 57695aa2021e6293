#include <string>

#include "record/record_format.hpp"
#include "record_date.hpp"
#include "record_fields.hpp"
#include "value_escape.hpp"

namespace tovira {

namespace {

// A record that uses nothing added since version 1 is written as version 1,
// byte for byte as before, so older copies of the program still open it.
unsigned version_needed(const ChildInfo& info) {
  for (const RecordField& field : kRecordFields) {
    if (field.since == 1) continue;
    if ((field.text != nullptr && !(info.*field.text).empty()) || (field.flag != nullptr && info.*field.flag))
      return kRecordFormatVersion;
  }
  return 1;
}

}  // namespace

RecordResult<std::string> encode_record(const ChildInfo& info) {
  const unsigned version = version_needed(info);
  std::string text(kRecordFormatName);
  text += ' ';
  text += std::to_string(version);
  text += '\n';
  for (const RecordField& field : kRecordFields) {
    if (field.since > version) continue;
    text += field.key;
    text += ':';
    if (field.flag != nullptr) {
      text += ' ';
      text += info.*field.flag ? kYes : kNo;
    } else if (field.text != nullptr) {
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
  if (text.size() > kMaxRecordBytes) return std::unexpected(RecordError("This record is too large to save."));
  return text;
}

}  // namespace tovira
