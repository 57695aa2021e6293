/*
 * Builds the link text in stages: the dated subject and the body are encoded, joined into a tail,
 * and put behind either the family address or the fixed recipient. Both encoders run the same byte
 * loop and differ only in the predicate that says which bytes stay. No state is kept between
 * calls, and only today_local reads the clock.
 */
#include "mailto/mailto.hpp"

#include <ctime>

#include "text/white_space.hpp"

namespace tovira {

std::chrono::year_month_day today_local() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // Fills the caller's own struct instead of a buffer shared between threads.
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, so March 2025 arrives as 125 and 2; the day
  // already starts at 1.
  return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                     std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                     std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

std::string format_short_date(std::chrono::year_month_day date) {
  const int year = static_cast<int>(date.year());
  // % keeps the sign of a negative year, so 100 is added before the second %: 2025 gives 25, -1
  // gives 99.
  const int yy = ((year % 100) + 100) % 100;
  std::string text = std::to_string(static_cast<unsigned>(date.month()));
  text += '/';
  text += std::to_string(static_cast<unsigned>(date.day()));
  text += '/';
  text += static_cast<char>('0' + yy / 10);
  text += static_cast<char>('0' + yy % 10);
  return text;
}

namespace {

// Plain range tests keep the result independent of the locale, and bytes of multi-byte characters
// fail them all.
bool is_unreserved(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

// Every byte `kept` refuses becomes %XX in upper-case hex.
template <class Kept>
std::string percent_encode(std::string_view text, Kept kept) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  // The worst case is three characters for each byte, so the string never regrows in the loop.
  encoded.reserve(text.size() * 3);
  for (const char c : text) {
    if (kept(c)) {
      encoded += c;
      continue;
    }
    // Where char is signed, byte 0xC3 would be negative and index outside kHex; as unsigned it
    // splits into 12 and 3, giving "%C3".
    const auto byte = static_cast<unsigned char>(c);
    encoded += '%';
    encoded += kHex[byte >> 4];
    encoded += kHex[byte & 0x0F];
  }
  return encoded;
}

}  // namespace

std::string encode_component(std::string_view text) { return percent_encode(text, is_unreserved); }

std::string encode_address(std::string_view address) {
  // Of the delimiters an address may hold, those that can neither end it
  // nor split it into two (',' would).
  return percent_encode(address, [](char c) {
    return is_unreserved(c) || c == '@' || c == '!' || c == '$' || c == '\'' || c == '*' || c == '+';
  });
}

std::string build_uri(const ChildInfo& info, std::chrono::year_month_day today) {
  const std::string subject = info.display_name() + " " + format_short_date(today);
  // Each value is encoded before joining, so an "&" or "=" typed by the user cannot pass for a
  // separator.
  const std::string tail = "subject=" + encode_component(subject) + "&body=" + encode_component(info.to_body_text());
  const std::string_view address = trim(info.family_email);
  // Without an address the link stays as every code printed so far has it.
  if (address.empty()) return "mailto:?to=pd&" + tail;
  return "mailto:" + encode_address(address) + "?" + tail;
}

std::string build_uri(const ChildInfo& info) { return build_uri(info, today_local()); }

}  // namespace tovira
