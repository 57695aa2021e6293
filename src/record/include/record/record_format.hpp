// A child's record as a small UTF-8 text that a person can read and edit:
// a first line naming the format and its version, then one "key: value"
// line per field. docs/record-format.md describes it in full.
//
// Encoding and decoding are pure and exact: every field, whatever bytes it
// holds, reads back as it was written. Decoding either yields a whole record
// or refuses with one sentence; it never yields part of one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "form/child_info.hpp"
#include "record/record_error.hpp"

namespace tovira {

inline constexpr std::string_view kRecordFormatName = "tovira-qr-record";
// Version 2 added family_email, family_name_first and phone_on_label.
inline constexpr unsigned kRecordFormatVersion = 2;

// No record comes near this; a larger file is something else and is refused
// before it is read whole.
inline constexpr std::size_t kMaxRecordBytes = 256 * 1024;

// The record as text, ending with a line feed: version 1 when the record
// uses nothing version 2 added (the bytes older programs wrote and read),
// otherwise version 2 with every key. Refused when the date of birth
// is not a real calendar date in the years 1 to 9999 ("The date of birth is
// not a real calendar date.") or when the text would exceed kMaxRecordBytes
// ("This record is too large to save."), since neither could be read back.
[[nodiscard]] RecordResult<std::string> encode_record(const ChildInfo& info);

// The record a text holds. Refusals, one sentence each:
//  - "This file is too large to be a Tovira QR record." (over kMaxRecordBytes);
//  - "This file is not a Tovira QR record." when the first line is not the
//    format's name and a version (another format, binary data, empty text);
//  - "This record was saved by a newer version of Tovira QR." for a version
//    above kRecordFormatVersion;
//  - "This record is damaged: ..." naming the line and the fault: invalid
//    UTF-8, a line that is not a field, an unknown or repeated field, a bad
//    escape, a bad date, a yes/no field holding something else, a field
//    missing from a version 1 file, or a last line cut short. In version 2
//    a missing key reads as empty (a choice as off).
[[nodiscard]] RecordResult<ChildInfo> decode_record(std::string_view text);

}  // namespace tovira
