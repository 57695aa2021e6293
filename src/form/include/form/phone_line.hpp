// A phone line as a parent writes it: a number, perhaps an extension, and a
// note before or after it, e.g. "503-555-0199 (dad, after 5pm)",
// "(grandma, 2nd floor) 503-555-0123", "+1 503 555 0199 ext. 12". The finder
// must get the number the parent wrote, with the note beside it, never the
// note's digits run into the number.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tovira {

struct PhoneLine {
  // The number's ASCII digits, without the extension's.
  std::string digits;
  // A '+' was written right before the number ("+44 20 …", "(+44) 20 …").
  bool international = false;
  // The extension's digits ("12" of "ext. 12", "x12" or "#12"), or empty.
  std::string extension;
  // What was written around the number, trimmed of white space, of the
  // punctuation that joined it to the number (",;:-/|" and dashes) and of
  // brackets that enclosed it whole; the parts before and after the number
  // joined by ", ". Empty when there is none.
  std::string note;
};

// The line read as one number and what surrounds it; none when the line
// holds no ASCII digit. The number is the run of digits and separators
// (white space, "-", ".", "/", "(", ")", "+"), from a digit or a '+' to a
// digit, that holds the most digits (the first of equals). Non-ASCII digits
// are not digits here.
std::optional<PhoneLine> read_phone_line(std::string_view line);

// The number as the finder dials it: 11 digits starting with 1 drop the 1
// and are written as 10; other numbers written with a '+' keep it,
// "+442079460958"; otherwise 7 digits "abc-defg", 10 digits "(abc) def-ghij",
// any other count the bare digits. An extension follows as " ext. 12".
std::string format_phone_number(const PhoneLine& phone);

// The number, then the note after ", ": "(503) 555-0199, dad, after 5pm".
std::string format_phone_line(const PhoneLine& phone);

// Whether a text holds what reads as another phone number: a run of digits
// and separators with at least `min_digits` digits.
bool holds_phone_number(std::string_view text, std::size_t min_digits);

}  // namespace tovira
