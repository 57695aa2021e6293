// The keys of a record file, in the order they are written: the names of the
// record's fields, so the file reads like the record it holds.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "form/child_info.hpp"

namespace tovira {

inline constexpr std::string_view kDateOfBirthKey = "date_of_birth";

struct RecordField {
  std::string_view key;
  std::string ChildInfo::*text;  // null for the date of birth
};

inline constexpr std::array<RecordField, 20> kRecordFields{{
    {"first_name", &ChildInfo::first_name},
    {"middle_name", &ChildInfo::middle_name},
    {"last_name", &ChildInfo::last_name},
    {"nick_name", &ChildInfo::nick_name},
    {"parent_guardian_name", &ChildInfo::parent_guardian_name},
    {"gender", &ChildInfo::gender},
    {kDateOfBirthKey, nullptr},
    {"height_inches", &ChildInfo::height_inches},
    {"weight_pounds", &ChildInfo::weight_pounds},
    {"eyes", &ChildInfo::eyes},
    {"hair", &ChildInfo::hair},
    {"glasses", &ChildInfo::glasses},
    {"race", &ChildInfo::race},
    {"health_notes", &ChildInfo::health_notes},
    {"primary_phone", &ChildInfo::primary_phone},
    {"alternate_phones", &ChildInfo::alternate_phones},
    {"address", &ChildInfo::address},
    {"city", &ChildInfo::city},
    {"state", &ChildInfo::state},
    {"zip", &ChildInfo::zip},
}};

}  // namespace tovira
