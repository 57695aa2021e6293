// The form's state and logic: the one child record being edited, the
// messages of the last validation, and the two header-button resets.
// The window draws it with draw_form_panel.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "form/child_info.hpp"

namespace tovira {

inline constexpr std::string_view kNameMessage = "Enter a first and last name, or a nick name.";
inline constexpr std::string_view kHeightMessage = "Height must be a positive number of inches.";
inline constexpr std::string_view kWeightMessage = "Weight must be a positive number of pounds.";
inline constexpr std::string_view kPrimaryPhoneMessage = "Primary phone number looks invalid.";
inline constexpr std::string_view kPrimaryPhoneTwoNumbersMessage =
    "Primary phone number holds a second number; put it under Alternate phone numbers.";
inline constexpr std::string_view kFamilyEmailMessage =
    "Family e-mail should be one address, such as name@example.com, without spaces.";

// A phone number is plausible with 7 to 15 ASCII digits, both included,
// counted in the number alone (not its extension or note).
inline constexpr std::size_t kMinPhoneDigits = 7;
inline constexpr std::size_t kMaxPhoneDigits = 15;

struct FormState {
  ChildInfo info;                   // all empty, no date, at start
  std::vector<std::string> errors;  // messages of the last validate(), in order

  // Replaces `errors` with the messages for the current record; true when none.
  bool validate();
  // Empties every field, removes the date of birth and the messages.
  void clear();
  // Starts a form for a brother or sister: keeps the parent / guardian name,
  // the phone numbers, the address and the family e-mail exactly as typed and
  // the family's two choices (name order, phone on the label), empties the rest,
  // removes the date of birth and the messages.
  void new_sibling();
};

// The two name parts printed on labels, in the order they print: trimmed
// first and last name (last and first when the family name comes first), or
// the trimmed nick name and "" when first and last are both blank and the
// nick name is not.
std::pair<std::string, std::string> label_name_parts(const ChildInfo& info);

// The name files of this record are proposed under ("mia-qr.png"): the
// trimmed first name, or the trimmed nick name without one; may be empty.
std::string child_name_for_files(const ChildInfo& info);

// The phone line a label prints: the primary number formatted as in the
// e-mail, without its note ("(503) 555-0199"); empty when the record does not
// ask for it or the primary phone holds no number.
std::string label_phone_line(const ChildInfo& info);

}  // namespace tovira
