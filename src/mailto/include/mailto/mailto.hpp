// The mailto: link the QR code carries:
//   mailto:ADDRESS?subject={name m/d/yy}&body={emergency text}
// addressed to the family's e-mail, with the subject and body
// percent-encoded; a record without an e-mail keeps the older form
//   mailto:?to=pd&subject=…&body=…
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "form/child_info.hpp"

namespace tovira {

// The link for the record, dated with today's local date.
std::string build_uri(const ChildInfo& info);
// The same with a given date (the seam tests use).
std::string build_uri(const ChildInfo& info, std::chrono::year_month_day today);

// Today's date in the computer's local time zone.
std::chrono::year_month_day today_local();

// "3/7/25": month and day without leading zeros, the year modulo 100 as two digits.
std::string format_short_date(std::chrono::year_month_day date);

// Every UTF-8 byte except A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex),
// so a space is %20, never '+'.
std::string encode_component(std::string_view text);

// An e-mail address as the part of a mailto: link before "?": unreserved
// characters and "@ ! $ ' * +" stay, every other byte becomes %XX, so a
// "," "?" "#" "%" or "&" can never split or end the address.
std::string encode_address(std::string_view address);

}  // namespace tovira
