// Records shared by the format and the file tests.
#pragma once

#include <array>
#include <chrono>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "../form/sample_record.hpp"
#include "form/child_info.hpp"

namespace tovira {

// A failed comparison shows the fields, not the bytes of the object.
inline void PrintTo(const ChildInfo& info, std::ostream* out) {
  *out << "{first_name=" << testing::PrintToString(info.first_name)
       << ", last_name=" << testing::PrintToString(info.last_name) << ", date_of_birth=";
  if (info.date_of_birth)
    *out << static_cast<int>(info.date_of_birth->year()) << '-' << static_cast<unsigned>(info.date_of_birth->month())
         << '-' << static_cast<unsigned>(info.date_of_birth->day());
  else
    *out << "none";
  *out << ", health_notes=" << testing::PrintToString(info.health_notes) << ", ...}";
}

}  // namespace tovira

namespace tovira::record_test {

using tovira::ana_lee;

// Every text field of the record, written out here rather than taken from the
// library, so a field the format forgets shows up as a failed round trip.
inline constexpr std::array<std::string ChildInfo::*, 20> kTextFields{
    &ChildInfo::first_name,
    &ChildInfo::middle_name,
    &ChildInfo::last_name,
    &ChildInfo::nick_name,
    &ChildInfo::parent_guardian_name,
    &ChildInfo::gender,
    &ChildInfo::height_inches,
    &ChildInfo::weight_pounds,
    &ChildInfo::eyes,
    &ChildInfo::hair,
    &ChildInfo::glasses,
    &ChildInfo::race,
    &ChildInfo::health_notes,
    &ChildInfo::primary_phone,
    &ChildInfo::alternate_phones,
    &ChildInfo::address,
    &ChildInfo::city,
    &ChildInfo::state,
    &ChildInfo::zip,
    &ChildInfo::family_email,
};

// ana_lee() as a file holds it.
inline constexpr const char* kAnaLeeText =
    "tovira-qr-record 1\n"
    "first_name: Ana\n"
    "middle_name:\n"
    "last_name: Lee\n"
    "nick_name: Annie\n"
    "parent_guardian_name: Sam Lee\n"
    "gender: Girl\n"
    "date_of_birth: 2018-03-04\n"
    "height_inches: 42\n"
    "weight_pounds: 40.5\n"
    "eyes: brown\n"
    "hair: black\n"
    "glasses: no\n"
    "race:\n"
    "health_notes: Peanut allergy\\nCarries an inhaler\n"
    "primary_phone: 555 123 4567\n"
    "alternate_phones: 555-765-4321\\n\n"
    "address: 12 Oak St\n"
    "city: Springfield\n"
    "state: IL\n"
    "zip: 62701\n";

}  // namespace tovira::record_test
