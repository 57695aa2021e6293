// The keys of a record file, in the order they are written: the names of the
// record's fields, so the file reads like the record it holds.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "form/child_info.hpp"

namespace tovira {

inline constexpr std::string_view kDateOfBirthKey = "date_of_birth";

// One key of the file and the record field it holds: a text, a yes/no choice,
// or (neither set) the date of birth.
struct RecordField {
  std::string_view key;
  unsigned since;  // the format version that added the key
  std::string ChildInfo::*text = nullptr;
  bool ChildInfo::*flag = nullptr;
};

// Yes/no choices are written as these words, so the file reads as the form does.
inline constexpr std::string_view kYes = "yes";
inline constexpr std::string_view kNo = "no";

inline constexpr std::array<RecordField, 23> kRecordFields{{
    {"first_name", 1, &ChildInfo::first_name},
    {"middle_name", 1, &ChildInfo::middle_name},
    {"last_name", 1, &ChildInfo::last_name},
    {"nick_name", 1, &ChildInfo::nick_name},
    {"parent_guardian_name", 1, &ChildInfo::parent_guardian_name},
    {"gender", 1, &ChildInfo::gender},
    {kDateOfBirthKey, 1},
    {"height_inches", 1, &ChildInfo::height_inches},
    {"weight_pounds", 1, &ChildInfo::weight_pounds},
    {"eyes", 1, &ChildInfo::eyes},
    {"hair", 1, &ChildInfo::hair},
    {"glasses", 1, &ChildInfo::glasses},
    {"race", 1, &ChildInfo::race},
    {"health_notes", 1, &ChildInfo::health_notes},
    {"primary_phone", 1, &ChildInfo::primary_phone},
    {"alternate_phones", 1, &ChildInfo::alternate_phones},
    {"address", 1, &ChildInfo::address},
    {"city", 1, &ChildInfo::city},
    {"state", 1, &ChildInfo::state},
    {"zip", 1, &ChildInfo::zip},
    {"family_email", 2, &ChildInfo::family_email},
    {"family_name_first", 2, nullptr, &ChildInfo::family_name_first},
    {"phone_on_label", 2, nullptr, &ChildInfo::phone_on_label},
}};

}  // namespace tovira
