// The child record the parent fills in, and the pure functions that turn it
// into text. Nothing is normalised while typing; trimming, digit extraction
// and number parsing happen when text is produced.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tovira {

struct ChildInfo {
  std::string first_name;
  std::string middle_name;
  std::string last_name;
  std::string nick_name;
  std::string parent_guardian_name;
  std::string gender;
  std::optional<std::chrono::year_month_day> date_of_birth;
  std::string height_inches;
  std::string weight_pounds;
  std::string eyes;
  std::string hair;
  std::string glasses;
  std::string race;
  std::string health_notes;      // multi-line
  std::string primary_phone;
  std::string alternate_phones;  // one number per line
  std::string address;
  std::string city;
  std::string state;
  std::string zip;
  // Where the finder's e-mail goes ("Family e-mail"); blank leaves the link
  // addressed as before the field existed.
  std::string family_email;
  // The family writes its name first ("NGUYỄN Thị Minh Anh"): labels, the
  // subject and the body's name line put the last name before the others.
  bool family_name_first = false;
  // Print the primary phone number on the label beside the name.
  bool phone_on_label = false;

  // Trimmed "first last" ("last first" when family_name_first), or the
  // trimmed nick name when both are blank.
  std::string display_name() const;
  // The emergency text: lines joined by '\n', no final line feed.
  std::string to_body_text() const;

  friend bool operator==(const ChildInfo&, const ChildInfo&) = default;
};

}  // namespace tovira
