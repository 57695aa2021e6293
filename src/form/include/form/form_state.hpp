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

// A phone number is plausible with 7 to 15 ASCII digits, both included.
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
  // the phone numbers and the address exactly as typed, empties the rest,
  // removes the date of birth and the messages.
  void new_sibling();
};

// The two name parts printed on labels: trimmed first and last name, or the
// trimmed nick name and "" when first and last are both blank and the nick
// name is not.
std::pair<std::string, std::string> label_name_parts(const ChildInfo& info);

}  // namespace tovira
